#pragma once
// The firmware files of WRITE and INIT, checked before anything is sent: every selected
// section's file must exist in the firmware folder, be a regular file, hold at least one byte
// and fit its limit, so that a run never erases the DSP flash or resets the amplifier for a
// file it then cannot use. The sections read their file through readSectionFile, with the
// same limits, so a file that changed after the check is still refused with the section's
// own message.

#include "UpgradeSequence.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace amp {

// The file a section reads and the most bytes it may have: init.lbr (a library, 65536 bytes),
// dsp240.bin (the DSP flash, 131072 bytes), mcu240.hex (what a TFTP upload can carry). The
// factory parameters section reads no file.
struct SectionFileLimit {
    const char* name;
    std::size_t limit;
};
std::optional<SectionFileLimit> sectionFile(Section section);

struct FileProblem {
    std::string file;    // "dsp240.bin"
    std::string problem; // "is empty", "was not found", ...
    friend bool operator==(const FileProblem&, const FileProblem&) = default;
};

struct Preflight {
    std::filesystem::path folder;
    bool folderMissing = false; // the folder itself does not exist (or is not a folder)
    std::vector<FileProblem> problems;

    bool ok() const { return !folderMissing && problems.empty(); }
    // One message naming the folder and every file that will not do; empty when ok().
    std::string text() const;
};

// The files of the selected sections (INIT: only mcu selected) in `folder`.
Preflight checkFirmwareFiles(const Sections& sections, const std::filesystem::path& folder);

// A section's file, read for writing: its bytes, or the message the section shows instead
// (its "not found" text for a missing, unreadable or non-regular file, else why it is refused).
struct SectionFile {
    std::vector<std::uint8_t> bytes;
    std::string error;
    bool ok() const { return error.empty(); }
};
SectionFile readSectionFile(Section section, const std::filesystem::path& folder);

} // namespace amp
