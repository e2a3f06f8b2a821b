#include "MemoryFile.h"

#include "FileIo.h"

#include <algorithm>
#include <array>

namespace amp {

MemoryFileRead readMemoryFile(const std::string& path) {
    MemoryFileRead result;
    // One byte more than a record tells a longer file from an exact one.
    std::array<std::uint8_t, MemoryImage::kSize + 1> buffer{};
    const auto read = readRegularFile(path, buffer);
    if (!read) return result;
    if (*read != MemoryImage::kSize) {
        result.status = MemoryFileStatus::WrongSize;
        return result;
    }
    std::copy_n(buffer.begin(), MemoryImage::kSize, result.image.bytes.begin());
    result.status = MemoryFileStatus::Ok;
    return result;
}

bool writeMemoryFile(const std::string& path, const MemoryImage& image) {
    return replaceFile(path, image.bytes);
}

} // namespace amp
