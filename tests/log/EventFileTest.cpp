// The day files: rotation under the size cap, pruning of old days as days pass (a fake clock is
// just the events' times), and a disk that fails: one warning, and the log goes on.
#include "EventFile.h"

#include "EventFilter.h"
#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace amp::eventlog {
namespace {

// A disk in memory that can be made to fail.
class FakeSink : public FileSink {
public:
    std::map<std::string, std::string> files;
    bool full = false;
    int appends = 0;

    bool makeFolder(const std::string&, std::string&) override { return true; }
    bool append(const std::string& path, std::string_view line, std::string& error) override {
        ++appends;
        if (full) {
            error = "No space left on device";
            return false;
        }
        files[path] += std::string(line) + '\n';
        return true;
    }
    std::optional<std::uint64_t> size(const std::string& path) override {
        const auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second.size();
    }
    bool rename(const std::string& from, const std::string& to) override {
        files[to] = files[from];
        files.erase(from);
        return true;
    }
    std::vector<std::string> list(const std::string& folder) override {
        std::vector<std::string> names;
        for (const auto& [path, text] : files)
            if (path.starts_with(folder + '/')) names.push_back(path.substr(folder.size() + 1));
        return names;
    }
    bool remove(const std::string& path) override { return files.erase(path) == 1; }
};

constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kNoon = 1'797'172'224'000; // 2026-12-13, 14:30 UTC

Event at(std::int64_t ms, std::string detail = "x") {
    Event e;
    e.epochMs = ms;
    e.utcOffsetMinutes = 60;
    e.kind = "clip";
    e.detail = std::move(detail);
    return e;
}

std::vector<Event> read(const std::string& text) {
    std::istringstream in(text);
    return readEvents(in).events;
}

TEST(EventFileWriter, RotatesWithinTheDayCapKeepingTheNewestLines) {
    FakeSink disk;
    const std::size_t line = toJsonLine(at(kNoon, "000")).size() + 1;
    EventFileWriter w(disk, "Logs", 2 * (3 * line)); // three lines per part
    for (int i = 0; i < 8; ++i) {
        char n[4];
        std::snprintf(n, sizeof n, "%03d", i);
        EXPECT_FALSE(w.write(at(kNoon + i, n)));
    }
    ASSERT_EQ(disk.files.size(), 2u);
    const auto older = read(disk.files["Logs/2026-12-13.1.jsonl"]);
    const auto current = read(disk.files["Logs/2026-12-13.jsonl"]);
    ASSERT_EQ(older.size(), 3u);
    ASSERT_EQ(current.size(), 2u);
    EXPECT_EQ(older.front().detail, "003");
    EXPECT_EQ(current.back().detail, "007");
    EXPECT_LE(disk.files["Logs/2026-12-13.1.jsonl"].size() +
                  disk.files["Logs/2026-12-13.jsonl"].size(),
              6 * line);
}

TEST(EventFileWriter, NewDayStartsItsOwnFileAndPrunesDaysBeyondTheKeep) {
    FakeSink disk;
    disk.files["Logs/2026-11-01.jsonl"] = "{}\n";
    disk.files["Logs/2026-11-01.1.jsonl"] = "{}\n";
    disk.files["Logs/notes.txt"] = "mine\n"; // not the log's: left alone
    EventFileWriter w(disk, "Logs", EventFileWriter::kDefaultDayCap, 30);
    w.write(at(kNoon)); // 2026-12-13: Nov 1 is 42 days back
    EXPECT_FALSE(disk.files.contains("Logs/2026-11-01.jsonl"));
    EXPECT_FALSE(disk.files.contains("Logs/2026-11-01.1.jsonl"));
    EXPECT_TRUE(disk.files.contains("Logs/notes.txt"));

    // A clock running through midnight (local +01:00) and on for 31 days.
    w.write(at(kNoon + 8 * 3'600'000 + 29 * 60'000)); // 23:59 local, same day
    w.write(at(kNoon + 8 * 3'600'000 + 31 * 60'000)); // 00:01 local, next day
    EXPECT_EQ(read(disk.files["Logs/2026-12-13.jsonl"]).size(), 2u);
    EXPECT_EQ(read(disk.files["Logs/2026-12-14.jsonl"]).size(), 1u);
    w.write(at(kNoon + 30 * kDay));
    EXPECT_TRUE(disk.files.contains("Logs/2026-12-13.jsonl")); // 30 days back: kept
    w.write(at(kNoon + 31 * kDay));
    EXPECT_FALSE(disk.files.contains("Logs/2026-12-13.jsonl"));
    EXPECT_TRUE(disk.files.contains("Logs/2026-12-14.jsonl"));
}

TEST(EventFileWriter, FullDiskWarnsOnceAndTriesAgainTheNextDay) {
    FakeSink disk;
    EventFileWriter w(disk, "Logs");
    EXPECT_FALSE(w.write(at(kNoon)));
    disk.full = true;
    const auto warning = w.write(at(kNoon + 1));
    ASSERT_TRUE(warning);
    EXPECT_NE(warning->find("No space left on device"), std::string::npos);
    EXPECT_NE(warning->find("in memory"), std::string::npos);
    EXPECT_TRUE(w.failed());
    const int tried = disk.appends;
    EXPECT_FALSE(w.write(at(kNoon + 2)));
    EXPECT_EQ(disk.appends, tried); // no write attempt per event while it is failing
    disk.full = false;
    EXPECT_FALSE(w.write(at(kNoon + kDay)));
    EXPECT_FALSE(w.failed());
    EXPECT_EQ(read(disk.files["Logs/2026-12-14.jsonl"]).size(), 1u);
    EXPECT_EQ(read(disk.files["Logs/2026-12-13.jsonl"]).size(), 1u);
}

TEST(EventFileWriter, RealDiskWritesFlushedLinesAndFailsOnAnUnusableFolder) {
    test::TempDir dir;
    DiskSink disk;
    EventFileWriter w(disk, dir.file("Logs"));
    EXPECT_FALSE(w.write(at(kNoon, "first")));
    // Flushed per line: readable at once, while the writer keeps the file open.
    std::ifstream in(dir.file("Logs/2026-12-13.jsonl"));
    const auto events = readEvents(in).events;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].detail, "first");

    // A file where the folder should be: the folder cannot be made (as root, too).
    std::ofstream(dir.file("blocked")) << "x";
    DiskSink disk2;
    EventFileWriter blocked(disk2, dir.file("blocked/Logs"));
    const auto warning = blocked.write(at(kNoon));
    ASSERT_TRUE(warning);
    EXPECT_NE(warning->find("blocked/Logs"), std::string::npos);
    EXPECT_FALSE(blocked.write(at(kNoon + 1)));
}

} // namespace
} // namespace amp::eventlog
