#pragma once
// The memory file (".mem"): exactly the 1024 bytes of one memory record, with no header, no
// checksum and no trailer.

#include "MemoryImage.h"

#include <string>

namespace amp {

enum class MemoryFileStatus {
    Ok,
    CannotOpen, // the file could not be opened or read
    WrongSize,  // not 1024 bytes: not a memory file, or a truncated one; nothing is taken from it
};

struct MemoryFileRead {
    MemoryFileStatus status = MemoryFileStatus::CannotOpen;
    MemoryImage image; // the file's record when status is Ok
};

// Reads a memory file. A file of any other length is refused as a whole, so a truncated or
// foreign file never leaves a half-replaced record behind.
MemoryFileRead readMemoryFile(const std::string& path);

// Replaces the file with the record (see replaceFile). False when the file could not be
// written; the old file is then untouched.
bool writeMemoryFile(const std::string& path, const MemoryImage& image);

// The file dialogs' settings: the folder below the working folder, the extension and filter.
inline constexpr const char* kMemoryFolder = "Memories";
inline constexpr const char* kMemorySuffix = "mem";

} // namespace amp
