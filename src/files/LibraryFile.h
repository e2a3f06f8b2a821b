#pragma once
// The library file (".lbr"): the 64 memory records of one amplifier in memory order, record m
// at m x 1024, 65536 bytes with no header, no checksum and no trailer.

#include "FileIo.h"
#include "MemoryBank.h"

#include <string>

namespace amp {

// Reads the first 65536 bytes of the file into `bank`. A shorter file is refused (TooShort)
// and `bank` keeps every record it held, so no amplifier gets a mixture of two libraries.
ReadStatus readLibraryFile(const std::string& path, MemoryBank& bank);
// Replaces the file with the bank; false (old file untouched) when that fails.
bool writeLibraryFile(const std::string& path, const MemoryBank& bank);

inline constexpr const char* kLibraryFolder = "Libraries";
inline constexpr const char* kLibrarySuffix = "lbr";

} // namespace amp
