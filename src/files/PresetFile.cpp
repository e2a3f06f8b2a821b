/*
 * Hands a preset block straight to the shared helpers: a prefix read in, a whole-file replace out.
 */
#include "PresetFile.h"

namespace amp {

ReadStatus readPresetFile(const std::string& path, std::span<std::uint8_t, kPresetSize> block) {
    return readFileStart(path, block);
}

bool writePresetFile(const std::string& path, std::span<const std::uint8_t, kPresetSize> block) {
    return replaceFile(path, block);
}

} // namespace amp
