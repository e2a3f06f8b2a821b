#pragma once
// What a rig backup folder holds, without I/O: one library file per amplifier named by its
// MAC, the scene "rig.scn" placing the amplifiers in discovery order, and "index.csv" with one
// line per amplifier (mac, ip, name, model, firmware, current memory, lock, result). The index
// is read back by restore (which memory to activate) and verify (which amplifiers to expect).

#include "SceneFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace amp::rig {

inline constexpr const char* kSceneName = "rig.scn";
inline constexpr const char* kIndexName = "index.csv";

// One amplifier of a rig as it was read.
struct RigAmp {
    std::string mac; // as announced
    std::string ip;
    std::string name8; // device name, 8-bit text
    std::uint8_t modelIndex = 0;
    std::string firmware;
    int currentMemory = 0;
    std::uint8_t lockState = 0;
    bool statusRead = false;
    bool nameRead = false;
    int memoriesRead = 0; // in order from memory 0

    // Everything was read: only then does it get a library file.
    bool complete() const;
    // "ok", or what was missing ("no answer", "name not read", "memory 13 not read").
    std::string result() const;
};

// The library file's name: the MAC text with ".lbr" appended. Characters that could leave the
// folder or hide the file (anything but letters, digits, '.', '-' and '_', and a leading '.')
// become '_': a MAC text is whatever 17 characters an amplifier announces.
std::string libraryFileName(std::string_view mac);

// "backup-YYYYMMDD-HHMMSS".
std::string backupFolderName(int year, int month, int day, int hour, int minute, int second);

// index.csv: a header line, then one line per amplifier in order; UTF-8, fields holding a
// comma, quote or line break are quoted.
std::string indexCsv(std::span<const RigAmp> amps);

struct IndexRow {
    std::string mac, ip, name, model, firmware;
    int currentMemory = -1; // from 0 (the file counts from 1); -1 when the field is empty
    std::string lock, result;
    friend bool operator==(const IndexRow&, const IndexRow&) = default;
};
// The rows of an index.csv; nothing (and `error` says why) when it is not one.
std::optional<std::vector<IndexRow>> parseIndexCsv(std::string_view text, std::string& error);

// Every amplifier in its slot in discovery order, boxes left where the program puts them.
Scene rigScene(std::span<const RigAmp> amps);

} // namespace amp::rig
