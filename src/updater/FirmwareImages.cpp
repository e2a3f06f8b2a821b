#include "FirmwareImages.h"

#include "ScrambleKey.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace amp {

void scrambleMcuImage(std::span<std::uint8_t> bytes, std::size_t start) {
    std::size_t k = start % kScrambleKeySize;
    for (std::uint8_t& b : bytes) {
        b ^= static_cast<std::uint8_t>(kScrambleKey[k]);
        k = (k + 1) % kScrambleKeySize;
    }
}

std::filesystem::path chooseFirmwareFolder(const std::filesystem::path& startFolder,
                                           const std::filesystem::path& installedFolder) {
    auto holdsAny = [](const std::filesystem::path& folder) {
        std::error_code ec;
        for (const char* name : {firmware::kMcuImage, firmware::kDspImage, firmware::kLibrary})
            if (std::filesystem::is_regular_file(folder / name, ec)) return true;
        return false;
    };
    if (!holdsAny(startFolder) && !installedFolder.empty() && holdsAny(installedFolder))
        return installedFolder;
    return startFolder;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool PreparedMcuImage::create(const std::filesystem::path& path,
                              std::span<const std::uint8_t> image) {
    path_ = path;
    std::vector<std::uint8_t> scrambled(image.begin(), image.end());
    scrambleMcuImage(scrambled);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(scrambled.data()),
              static_cast<std::streamsize>(scrambled.size()));
    return static_cast<bool>(out.flush());
}

PreparedMcuImage::~PreparedMcuImage() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

std::uint8_t reverseBits(std::uint8_t b) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) r = static_cast<std::uint8_t>(r | (0x80u >> i));
    return r;
}

std::optional<DspImageArea> prepareDspArea(std::span<const std::uint8_t> image) {
    if (image.size() > DspImageArea::kSize) return std::nullopt;
    DspImageArea area;
    area.bytes.assign(DspImageArea::kSize, 0xFF);
    std::copy(image.begin(), image.end(), area.bytes.begin());
    std::transform(area.bytes.begin(), area.bytes.end(), area.bytes.begin(), reverseBits);
    return area;
}

void takeFirstLibraryRecord(std::span<const std::uint8_t> library, MemoryImage& record) {
    const std::size_t n = std::min(library.size(), record.bytes.size());
    std::copy_n(library.begin(), n, record.bytes.begin());
}

} // namespace amp
