#pragma once
// The firmware images and the memory library as the updater reads and prepares them, without
// Qt and without the network: the file names in the working folder, the MCU image scrambling
// and its prepared file, the DSP image area and the first record of the initial library.

#include "MemoryImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace amp {

// File names, in the working folder recorded at start-up.
namespace firmware {
inline constexpr const char* kMcuImage = "mcu240.hex";
inline constexpr const char* kPreparedMcuImage = "346.$$$";
inline constexpr const char* kDspImage = "dsp240.bin";
inline constexpr const char* kLibrary = "init.lbr";
} // namespace firmware

// The folder WRITE and INIT read the firmware files from: the folder the program started in
// when it holds any of them, otherwise the installed firmware folder when that holds any,
// otherwise the start folder (where the missing files are then reported).
std::filesystem::path chooseFirmwareFolder(const std::filesystem::path& startFolder,
                                           const std::filesystem::path& installedFolder);

// XORs byte i with key character (start + i) mod 168. Its own inverse.
void scrambleMcuImage(std::span<std::uint8_t> bytes, std::size_t start = 0);

// What reading a firmware file gave.
enum class FileRead : std::uint8_t {
    Ok,         // bytes holds the whole file
    Missing,    // no such file
    NotRegular, // a folder, a pipe, a device...: never read
    TooLarge,   // longer than the limit
    Unreadable  // it exists but could not be opened or read
};

struct FirmwareFile {
    FileRead status = FileRead::Missing;
    std::vector<std::uint8_t> bytes; // the file when status is Ok
};

// A regular file of at most `limit` bytes. The file is opened without blocking (a named pipe
// or a device cannot hold the caller up) and at most limit + 1 bytes are ever read, so a huge
// or endless file costs no more memory than a file at the limit.
FirmwareFile readFirmwareFile(const std::filesystem::path& path, std::size_t limit);
// The same checks without reading: Ok with the file's length in `size`, or what is wrong.
FileRead probeFirmwareFile(const std::filesystem::path& path, std::size_t limit, std::size_t& size);

// The whole regular file, or nothing when it is missing, not a regular file or unreadable.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path);

// The scrambled MCU image as a file for the TFTP client, which reads its source from a file.
// The file exists from create() until the object is destroyed, whatever happens in between.
class PreparedMcuImage {
public:
    // Writes the scrambled `image` to `path`, truncating any old file. false when the file could
    // not be written (the TFTP start then fails to open it, as it would).
    bool create(const std::filesystem::path& path, std::span<const std::uint8_t> image);
    ~PreparedMcuImage();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// bit 7 <-> bit 0, bit 6 <-> bit 1, ...
std::uint8_t reverseBits(std::uint8_t b);

// The DSP flash content: 131072 bytes (512 pages of 256), the image file in its start, 0xFF
// after it, every byte bit-reversed.
struct DspImageArea {
    static constexpr std::size_t kSize = 131072;
    static constexpr std::size_t kPageSize = 256;
    static constexpr std::size_t kPages = kSize / kPageSize;

    std::vector<std::uint8_t> bytes; // kSize bytes

    std::span<const std::uint8_t, kPageSize> page(std::size_t p) const {
        return std::span<const std::uint8_t, kPageSize>(bytes.data() + p * kPageSize, kPageSize);
    }
};

// The area of an image file's bytes; nothing when the image is longer than the area (it would
// not fit the DSP flash: it is refused before anything is sent).
std::optional<DspImageArea> prepareDspArea(std::span<const std::uint8_t> image);

// The record the memories section writes into every memory: the library file's first 1024
// bytes over `record`; a shorter file leaves the rest of `record` as it was.
void takeFirstLibraryRecord(std::span<const std::uint8_t> library, MemoryImage& record);

} // namespace amp
