#include "MemoryFile.h"

#include "FileIo.h"

#include <filesystem>
#include <fstream>

namespace amp {

MemoryFileRead readMemoryFile(const std::string& path) {
    MemoryFileRead result;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return result;
    std::ifstream in(path, std::ios::binary);
    if (!in) return result;
    // One byte more than a record tells a longer file from an exact one.
    std::array<char, MemoryImage::kSize + 1> buffer{};
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.bad()) return result;
    if (in.gcount() != static_cast<std::streamsize>(MemoryImage::kSize)) {
        result.status = MemoryFileStatus::WrongSize;
        return result;
    }
    for (std::size_t i = 0; i < MemoryImage::kSize; ++i)
        result.image.bytes[i] = static_cast<std::uint8_t>(buffer[i]);
    result.status = MemoryFileStatus::Ok;
    return result;
}

bool writeMemoryFile(const std::string& path, const MemoryImage& image) {
    return replaceFile(path, image.bytes);
}

} // namespace amp
