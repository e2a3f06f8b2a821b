// Writes the input as one section's firmware file (or leaves the file out) and reads it the
// ways WRITE does: the check before anything is sent, the section's own read, the DSP flash
// area, the first library record and the prepared (scrambled) MCU image. Checks that the
// check and the read agree, that a file is taken whole exactly when it is not empty and fits
// its limit, that the DSP area is the image bit-reversed and padded, that scrambling in pieces
// equals scrambling at once and undoes itself, and that the prepared file holds the scrambled
// image and is gone with its owner.
//
// Input: byte 0 the section (bits 0..1), whether the file exists (bit 2) and how many 8 KiB of
// zeros follow the rest for the library and the DSP image (bits 3..7, so their limits are
// crossed); the rest is the file's start.
#include "FirmwareImages.h"
#include "UpgradePreflight.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace amp;

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        // In memory where the system offers it: the files are written on every run.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        std::string name = base / "fuzz-firmware-XXXXXX";
        if (!::mkdtemp(name.data())) std::abort();
        return std::filesystem::path(name);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    constexpr Section kSections[] = {Section::Memories, Section::Dsp, Section::Mcu,
                                     Section::FactoryParameters};
    const Section section = kSections[data[0] & 3];
    const bool exists = data[0] & 4;
    std::vector<std::uint8_t> file(data + 1, data + size);
    // Zeros past the limits that a fuzzed input cannot reach (the MCU image's is far beyond).
    if (section == Section::Memories || section == Section::Dsp)
        file.resize(file.size() + (data[0] >> 3) * 8192u, 0);

    for (const char* name : {firmware::kLibrary, firmware::kDspImage, firmware::kMcuImage})
        std::filesystem::remove(folder() / name);
    const auto wanted = sectionFile(section);
    if (wanted && exists) {
        std::ofstream out(folder() / wanted->name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
        if (!out.flush()) std::abort();
    }

    Sections only{section == Section::Memories, section == Section::FactoryParameters,
                  section == Section::Dsp, section == Section::Mcu};
    const Preflight check = checkFirmwareFiles(only, folder());
    const SectionFile read = readSectionFile(section, folder());
    if (!wanted) {
        if (!check.ok() || !read.ok() || !read.bytes.empty()) std::abort();
        return 0;
    }
    const bool good = exists && !file.empty() && file.size() <= wanted->limit;
    if (check.ok() != good || read.ok() != good || check.text().empty() == !good) std::abort();
    if (good && read.bytes != file) std::abort();
    if (!good && !read.bytes.empty()) std::abort();
    if (!exists) return 0;

    const std::span<const std::uint8_t> image(file);
    if (section == Section::Dsp) {
        const auto area = prepareDspArea(image);
        if (area.has_value() != (file.size() <= DspImageArea::kSize)) std::abort();
        if (area) {
            static const std::vector<std::uint8_t> erased(DspImageArea::kSize, 0xFF);
            if (area->bytes.size() != DspImageArea::kSize ||
                !std::equal(area->bytes.begin() + static_cast<std::ptrdiff_t>(file.size()),
                            area->bytes.end(), erased.begin()))
                std::abort();
            for (std::size_t i = 0; i < file.size(); ++i)
                if (reverseBits(area->bytes[i]) != file[i]) std::abort();
        }
        return 0;
    }

    if (section == Section::Memories) {
        MemoryImage record;
        record.bytes.fill(0xA5);
        takeFirstLibraryRecord(image, record);
        for (std::size_t i = 0; i < record.bytes.size(); ++i)
            if (record.bytes[i] != (i < file.size() ? file[i] : 0xA5)) std::abort();
        return 0;
    }
    if (section != Section::Mcu) return 0;

    // Scrambled at once, and in two pieces split where the input says.
    std::vector<std::uint8_t> whole = file, pieces = file;
    scrambleMcuImage(whole);
    const std::size_t split = size > 1 ? data[1] * 7u % (file.size() + 1) : 0;
    scrambleMcuImage(std::span(pieces).first(split));
    scrambleMcuImage(std::span(pieces).subspan(split), split);
    if (whole != pieces) std::abort();
    {
        PreparedMcuImage prepared;
        if (!prepared.create(folder() / firmware::kPreparedMcuImage, image)) std::abort();
        const FirmwareFile back = readFirmwareFile(prepared.path(), file.size());
        if (back.status != FileRead::Ok || back.bytes != whole) std::abort();
    }
    if (std::filesystem::exists(folder() / firmware::kPreparedMcuImage)) std::abort();
    scrambleMcuImage(whole);
    if (whole != file) std::abort();
    return 0;
}
