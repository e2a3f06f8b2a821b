/*
 * Reads firmware files within a size limit, chooses the folder to take them from, and prepares the
 * images for sending. The MCU image is XOR-scrambled into a file that its PreparedMcuImage owner
 * deletes. The DSP image is padded with 0xFF and bit-reversed into a flash-sized area. The
 * library's first bytes are copied over a memory record. readFirmwareFile and probeFirmwareFile
 * share openRegular's checks, and readWholeFile is readFirmwareFile with a limit that no file
 * reaches.
 */
#include "FirmwareImages.h"

#include "ScrambleKey.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace amp {

void scrambleMcuImage(std::span<std::uint8_t> bytes, std::size_t start) {
    // Starting the key at start mod the key size lets a buffer be scrambled in pieces: bytes 0..99
    // with start 0 and the rest with start 100 give the same result as one call.
    std::size_t k = start % kScrambleKeySize;
    for (std::uint8_t& b : bytes) {
        b ^= static_cast<std::uint8_t>(kScrambleKey[k]);
        k = (k + 1) % kScrambleKeySize;
    }
}

std::filesystem::path chooseFirmwareFolder(const std::filesystem::path& startFolder,
                                           const std::filesystem::path& installedFolder) {
    // The error_code form makes an unreadable folder count as holding nothing instead of throwing.
    auto holdsAny = [](const std::filesystem::path& folder) {
        std::error_code ec;
        for (const char* name : {firmware::kMcuImage, firmware::kDspImage, firmware::kLibrary})
            if (std::filesystem::is_regular_file(folder / name, ec)) return true;
        return false;
    };
    if (!holdsAny(startFolder) && !installedFolder.empty() && holdsAny(installedFolder))
        return installedFolder;
    return startFolder;
}

namespace {

// Opens `path` for reading without blocking and checks that it is a regular file of at most
// `limit` bytes. On Ok, fd is open (the caller closes it) and size is the file's length.
FileRead openRegular(const std::filesystem::path& path, std::size_t limit, int& fd,
                     std::size_t& size) {
    // O_NONBLOCK makes opening a FIFO with no writer return at once, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
    struct stat info {};
    FileRead status = FileRead::Ok;
    if (::fstat(fd, &info) != 0)
        status = FileRead::Unreadable;
    else if (!S_ISREG(info.st_mode))
        status = FileRead::NotRegular;
    else if (static_cast<std::uintmax_t>(info.st_size) > limit)
        status = FileRead::TooLarge;
    if (status != FileRead::Ok) {
        ::close(fd);
        fd = -1;
        return status;
    }
    size = static_cast<std::size_t>(info.st_size);
    return status;
}

} // namespace

FirmwareFile readFirmwareFile(const std::filesystem::path& path, std::size_t limit) {
    FirmwareFile result;
    int fd = -1;
    std::size_t size = 0;
    result.status = openRegular(path, limit, fd, size);
    if (result.status != FileRead::Ok) return result;
    // The file may grow while it is read: read up to one byte past the limit to tell.
    const std::size_t most = limit + 1;
    // The buffer starts one byte past the reported size, so a file that did not grow ends with a
    // read that returns 0. Example: size 1000, limit 4096: 1001 bytes, one read of 1000, then a
    // read of 0.
    result.bytes.resize(std::min(most, size + 1));
    std::size_t got = 0;
    for (;;) {
        if (got == result.bytes.size()) {
            // Once limit + 1 bytes are held, reading stops; a file that grows past its stat size
            // otherwise gets up to 65536 more bytes per round.
            if (got == most) break;
            result.bytes.resize(got + std::min<std::size_t>(most - got, 65536));
        }
        const ssize_t n = ::read(fd, result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.status = FileRead::Unreadable;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // More than limit bytes means the file grew past the limit after fstat.
    if (result.status == FileRead::Ok && got > limit) result.status = FileRead::TooLarge;
    if (result.status == FileRead::Ok)
        result.bytes.resize(got);
    else
        result.bytes.clear();
    return result;
}

FileRead probeFirmwareFile(const std::filesystem::path& path, std::size_t limit,
                           std::size_t& size) {
    int fd = -1;
    size = 0;
    const FileRead status = openRegular(path, limit, fd, size);
    if (fd >= 0) ::close(fd);
    return status;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
    // The limit is max - 1 so that limit + 1 inside readFirmwareFile does not overflow.
    FirmwareFile file = readFirmwareFile(path, std::numeric_limits<std::size_t>::max() - 1);
    if (file.status != FileRead::Ok) return std::nullopt;
    return std::move(file.bytes);
}

bool PreparedMcuImage::create(const std::filesystem::path& path,
                              std::span<const std::uint8_t> image) {
    // The path is recorded before writing, so the destructor also removes a file that was only
    // partly written.
    path_ = path;
    std::vector<std::uint8_t> scrambled(image.begin(), image.end());
    scrambleMcuImage(scrambled);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(scrambled.data()),
              static_cast<std::streamsize>(scrambled.size()));
    // The flush result carries any failure of the write.
    return static_cast<bool>(out.flush());
}

PreparedMcuImage::~PreparedMcuImage() {
    // An object whose create() never ran removes nothing.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

std::uint8_t reverseBits(std::uint8_t b) {
    std::uint8_t r = 0;
    // Bit i moves to bit 7 - i: 0x01 becomes 0x80, and 0x0F becomes 0xF0.
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) r = static_cast<std::uint8_t>(r | (0x80u >> i));
    return r;
}

std::optional<DspImageArea> prepareDspArea(std::span<const std::uint8_t> image) {
    if (image.size() > DspImageArea::kSize) return std::nullopt;
    DspImageArea area;
    // Filling before the copy leaves 0xFF after the image, and reverseBits keeps 0xFF as 0xFF. A
    // 1000-byte image leaves bytes 1000..131071 at 0xFF.
    area.bytes.assign(DspImageArea::kSize, 0xFF);
    std::copy(image.begin(), image.end(), area.bytes.begin());
    std::transform(area.bytes.begin(), area.bytes.end(), area.bytes.begin(), reverseBits);
    return area;
}

void takeFirstLibraryRecord(std::span<const std::uint8_t> library, MemoryImage& record) {
    // A library longer than the record is cut to the record's length.
    const std::size_t n = std::min(library.size(), record.bytes.size());
    std::copy_n(library.begin(), n, record.bytes.begin());
}

} // namespace amp
