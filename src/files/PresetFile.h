#pragma once
// The preset file (".prs"): the 150 bytes of one output channel block, byte for byte as the
// memory record holds it, with no header, no checksum and no trailer. A longer file is read by
// its first 150 bytes.

#include "FileIo.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace amp {

inline constexpr std::size_t kPresetSize = 150;

// Reads the block into `block`. A file shorter than a block is refused (TooShort) and `block`
// keeps what it held, so a load never leaves an output half old and half new.
ReadStatus readPresetFile(const std::string& path, std::span<std::uint8_t, kPresetSize> block);
// Replaces the file with the block; false (old file untouched) when that fails.
bool writePresetFile(const std::string& path, std::span<const std::uint8_t, kPresetSize> block);

inline constexpr const char* kPresetFolder = "Presets";
inline constexpr const char* kPresetSuffix = "prs";

} // namespace amp
