/*
 * Writes events as JSON lines into one file per local day, in a folder reached through a FileSink.
 * DiskSink keeps a single append handle and closes it before renaming or removing that file.
 * EventFileWriter holds the current day and its size. On a new day it makes the folder, deletes
 * files older than daysKept, and picks up the size of any existing day file. When a part would
 * pass half the day cap, it is renamed to the day's older part. A failure is reported once and
 * then writes stop quietly until the date changes.
 */
#include "EventFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace amp::eventlog {

namespace fs = std::filesystem;

DiskSink::~DiskSink() {
    close();
}

void DiskSink::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    // Clearing the path makes the next append reopen the file.
    openPath_.clear();
}

bool DiskSink::makeFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

bool DiskSink::append(const std::string& path, std::string_view line, std::string& error) {
    if (file_ == nullptr || openPath_ != path) {
        close();
        // Opens in binary append mode, so each line goes to the end of whatever the file already
        // holds.
        file_ = std::fopen(path.c_str(), "ab");
        if (file_ == nullptr) {
            error = std::strerror(errno);
            return false;
        }
        openPath_ = path;
    }
    const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                    std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
    if (!ok) {
        error = std::strerror(errno);
        // A failed write may leave part of a line buffered: the next attempt opens afresh.
        close();
    }
    return ok;
}

std::optional<std::uint64_t> DiskSink::size(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return n;
}

bool DiskSink::rename(const std::string& from, const std::string& to) {
    // The handle is closed first so it does not keep writing into the file under its new name. An
    // existing target is replaced, which drops a day's previous older part.
    if (openPath_ == from || openPath_ == to) close();
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

std::vector<std::string> DiskSink::list(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder or a listing error ends the loop and returns the names gathered so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

bool DiskSink::remove(const std::string& path) {
    if (openPath_ == path) close();
    std::error_code ec;
    return fs::remove(path, ec);
}

namespace {

// The day number (days since 1970-01-01) of a file name that starts "YYYY-MM-DD" and is one of
// the log's own files; nothing for any other file.
std::optional<std::int64_t> dayOfLogFile(const std::string& name) {
    // At least the ten date characters plus ".jsonl". The tail must be exactly ".jsonl" or
    // ".1.jsonl", so other files in the folder are never touched.
    if (name.size() < 16) return std::nullopt;
    const std::string rest = name.substr(10);
    if (rest != ".jsonl" && rest != ".1.jsonl") return std::nullopt;
    const auto t = parseTime(name.substr(0, 10) + "T00:00:00Z");
    if (!t) return std::nullopt;
    return t->epochMs / 86'400'000;
}

} // namespace

EventFileWriter::EventFileWriter(FileSink& sink, std::string folder, std::uint64_t dayCap,
                                 int daysKept)
    : sink_(sink), folder_(std::move(folder)), partCap_(dayCap / 2), daysKept_(daysKept) {}

std::string EventFileWriter::dayFileName(const std::string& date) {
    return date + ".jsonl";
}

std::string EventFileWriter::olderPartName(const std::string& date) {
    return date + ".1.jsonl";
}

void EventFileWriter::startDay(const std::string& date) {
    day_ = date;
    failed_ = false;
    const auto today = dayOfLogFile(dayFileName(date));
    for (const std::string& name : sink_.list(folder_)) {
        const auto day = dayOfLogFile(name);
        // Removes only files more than daysKept_ days old: with 7 kept, a file 8 days old goes and
        // one 7 days old stays.
        if (day && today && *today - *day > daysKept_) sink_.remove(path(name));
    }
    // Starts from the existing file's size, so a restart on the same day continues the count.
    size_ = sink_.size(path(dayFileName(date))).value_or(0);
}

std::optional<std::string> EventFileWriter::write(const Event& e) {
    // The file follows the event's own local date, so a change of date moves writing to a new
    // file.
    const std::string date = localDateText(e.epochMs, e.utcOffsetMinutes);
    std::string error;
    if (date != day_) {
        if (!sink_.makeFolder(folder_, error)) {
            // Recording the date keeps the folder from being retried until the date changes. Only
            // the first failure returns a message.
            day_ = date;
            const bool first = !failed_;
            failed_ = true;
            if (first)
                return "The event log cannot be written to " + folder_ + " (" + error +
                       "); events are kept in memory only.";
            return std::nullopt;
        }
        startDay(date);
    }
    if (failed_) return std::nullopt;
    const std::string line = toJsonLine(e);
    const std::string current = path(dayFileName(date));
    // The size check is skipped for an empty part, so a line longer than the cap is still written.
    if (size_ > 0 && size_ + line.size() + 1 > partCap_) {
        sink_.rename(current, path(olderPartName(date)));
        size_ = 0;
    }
    if (!sink_.append(current, line, error)) {
        // After a failed append, later writes are dropped without a message until the date
        // changes.
        failed_ = true;
        return "The event log cannot be written to " + current + " (" + error +
               "); events are kept in memory only.";
    }
    size_ += line.size() + 1;
    return std::nullopt;
}

} // namespace amp::eventlog
