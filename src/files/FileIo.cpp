#include "FileIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace amp {

namespace fs = std::filesystem;

std::optional<std::size_t> readRegularFile(const std::string& path, std::span<std::uint8_t> out) {
    // O_NONBLOCK: opening a pipe for reading otherwise waits until something opens it for
    // writing. Whatever opened is then refused unless it is a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::size_t> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                result = done;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (done == out.size()) result = done;
    }
    ::close(fd);
    return result;
}

ReadStatus readFileStart(const std::string& path, std::span<std::uint8_t> out) {
    std::vector<std::uint8_t> buffer(out.size());
    const auto read = readRegularFile(path, buffer);
    if (!read) return ReadStatus::CannotOpen;
    if (*read != out.size()) return ReadStatus::TooShort;
    std::copy(buffer.begin(), buffer.end(), out.begin());
    return ReadStatus::Ok;
}

namespace {

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr const char* kTemporaryMark = ".tmp-";
constexpr std::time_t kAbandonedAfterSeconds = 600;

// The process id of a save's temporary file name ".NAME.tmp-PID-N"; nothing for other names.
std::optional<long> temporaryWriter(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark < 2) return std::nullopt;
    const std::string rest = name.substr(mark + std::strlen(kTemporaryMark));
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return std::nullopt;
    const auto digits = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(std::string_view(rest).substr(0, dash)) ||
        !digits(std::string_view(rest).substr(dash + 1)) || dash > 9)
        return std::nullopt;
    return std::stol(rest.substr(0, dash));
}

// Removes the temporary files that saves into `folder` left behind when they were cut off (the
// program killed, the machine switched off between the write and the rename). A file whose
// process still runs and that was written to lately may belong to a save in progress.
void removeLeftoverTemporaries(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    const std::time_t now = std::time(nullptr);
    // Stepped without exceptions: a folder that cannot be read further only ends the tidying.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const auto pid = temporaryWriter(entry.path().filename().string());
        if (!pid) continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const bool writerGone =
            *pid <= 0 || (::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH);
        if (writerGone || now - st.st_mtime > kAbandonedAfterSeconds)
            ::unlink(entry.path().c_str());
    }
}

// A new, exclusive file next to the target; its name starts with a dot so that file dialogs
// do not show it while it exists.
int createTemporary(const fs::path& target, fs::path& temporary) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary =
            target.parent_path() / ("." + target.filename().string() + kTemporaryMark +
                                    std::to_string(::getpid()) + "-" + std::to_string(counter++));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::path target(path);
    // Replace what a link points at, not the link.
    if (fs::is_symlink(target, ec)) {
        target = fs::weakly_canonical(target, ec);
        if (ec) return false;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;
    if (target.parent_path().empty()) target = fs::path(".") / target;
    removeLeftoverTemporaries(target.parent_path());

    fs::path temporary;
    const int fd = createTemporary(target, temporary);
    if (fd < 0) return false;
    bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, bytes) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace amp
