#pragma once
// Backup and verify of a rig once its amplifiers are read (the reads themselves are the link's:
// every memory of every amplifier at once). Writes and reads the backup folder (see RigFiles);
// every file is written whole or not at all.

#include "RigCompare.h"
#include "RigFiles.h"

#include <span>
#include <string>
#include <vector>

namespace amp {
class AmpRegistry;
struct ScanOutcome;
} // namespace amp

namespace amp::rig {

// The amplifiers of `slots` as the registry and the reads' outcomes (one per slot, same order)
// left them.
std::vector<RigAmp> rigAmps(const AmpRegistry& registry, std::span<const int> slots,
                            std::span<const ScanOutcome> outcomes);

struct BackupOutcome {
    std::vector<std::string> written;     // file names, in the order written
    std::vector<std::string> writeFailed; // file names that could not be written
    std::vector<int> unread;              // indexes into the amplifiers: no library file
    bool complete() const { return writeFailed.empty() && unread.empty(); }
};

// Writes into `dir` (which must exist) the library of every complete amplifier (from the
// registry's bank of its slot), rig.scn and index.csv.
BackupOutcome writeBackup(const std::string& dir, const AmpRegistry& registry,
                          std::span<const int> slots, std::span<const RigAmp> amps);

struct AmpVerdict {
    enum class Kind { Equal, Differs, NotRead, NoFile, FileUnreadable };
    Kind kind = Kind::Equal;
    std::string file; // the library file's name
    std::vector<MemoryDifference> differences;
};

struct VerifyReport {
    std::vector<RigAmp> amps;
    std::vector<AmpVerdict> verdicts;      // one per amplifier
    std::vector<std::string> filesWithout; // library files in the folder no amplifier matched
    bool allEqual() const;
};

// Compares each complete amplifier's memories (the registry's bank of its slot) with its MAC's
// library file in `dir`, and lists the library files no amplifier took.
VerifyReport verifyRig(const std::string& dir, const AmpRegistry& registry,
                       std::span<const int> slots, std::span<const RigAmp> amps);

// One amplifier's name in reports: MAC, address and device name.
std::string ampLabel(const RigAmp& amp);
// The report as text: per amplifier "equal" or one line per differing field (memory from 1,
// field, file value, amplifier value), then what had no file and no amplifier.
std::string verifyText(const VerifyReport& report);

} // namespace amp::rig
