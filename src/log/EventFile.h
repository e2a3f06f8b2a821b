#pragma once
// The event log on disk: one append-only JSON Lines file per local day in a folder
// ("Logs/2026-12-13.jsonl"), each line flushed as it is written so that a crash loses nothing
// written before it. A day is held to a size cap: when its file reaches half the cap it becomes
// the day's older part ("2026-12-13.1.jsonl", replacing the one before), so a day keeps its
// newest lines and never takes more than the cap. Days older than the days kept are deleted
// when a new day starts. A file that cannot be written (full disk, read-only folder) gives one
// warning; the log then goes on in memory only, and the next day tries the disk again.

#include "Event.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amp::eventlog {

// The file operations the writer needs, so tests can run it on a fake disk.
class FileSink {
public:
    virtual ~FileSink() = default;
    // Creates the folder (and its parents) when missing; false with the reason otherwise.
    virtual bool makeFolder(const std::string& folder, std::string& error) = 0;
    // Appends `line` and a line feed to the file (created when missing) and flushes it to the
    // operating system; false with the reason when any of it failed.
    virtual bool append(const std::string& path, std::string_view line, std::string& error) = 0;
    // The file's size in bytes; nothing when it does not exist.
    virtual std::optional<std::uint64_t> size(const std::string& path) = 0;
    // Renames `from` to `to`, replacing `to`.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // The names of the files in the folder (not their paths).
    virtual std::vector<std::string> list(const std::string& folder) = 0;
    virtual bool remove(const std::string& path) = 0;
};

// The real disk. The file appended to last stays open between lines.
class DiskSink : public FileSink {
public:
    DiskSink() = default;
    DiskSink(const DiskSink&) = delete;
    DiskSink& operator=(const DiskSink&) = delete;
    ~DiskSink() override;
    bool makeFolder(const std::string& folder, std::string& error) override;
    bool append(const std::string& path, std::string_view line, std::string& error) override;
    std::optional<std::uint64_t> size(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    std::vector<std::string> list(const std::string& folder) override;
    bool remove(const std::string& path) override;

private:
    void close();
    std::FILE* file_ = nullptr;
    std::string openPath_;
};

class EventFileWriter {
public:
    static constexpr std::uint64_t kDefaultDayCap = 50ull * 1024 * 1024;
    static constexpr int kDefaultDaysKept = 30;

    EventFileWriter(FileSink& sink, std::string folder, std::uint64_t dayCap = kDefaultDayCap,
                    int daysKept = kDefaultDaysKept);

    // Writes the event into its day's file. Returns a warning text the first time the disk
    // fails (the caller shows it once and logs it); nothing otherwise.
    std::optional<std::string> write(const Event& e);
    // Whether events currently stay in memory only.
    bool failed() const { return failed_; }

    // "2026-12-13.jsonl" and "2026-12-13.1.jsonl".
    static std::string dayFileName(const std::string& date);
    static std::string olderPartName(const std::string& date);

private:
    void startDay(const std::string& date);
    std::string path(const std::string& name) const { return folder_ + '/' + name; }

    FileSink& sink_;
    std::string folder_;
    std::uint64_t partCap_;
    int daysKept_;
    std::string day_;
    std::uint64_t size_ = 0;
    bool failed_ = false;
};

} // namespace amp::eventlog
