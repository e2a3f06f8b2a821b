/*
 * Checks and reads the firmware files of the selected sections. sectionFile maps a section to its
 * file name and size limit. checkFirmwareFiles probes each selected file without keeping its bytes
 * and collects the problems, which Preflight::text joins into one message. readSectionFile later
 * reads the bytes under the same limits and turns any refusal into that section's own message, so
 * a file that changed after the check is still refused.
 */
#include "UpgradePreflight.h"

#include "CTFTPClient.h"
#include "FirmwareImages.h"

#include <system_error>

namespace amp {

namespace {

constexpr std::size_t kLibraryLimit = 64 * 1024;

// Empty for Ok; TooLarge names the limit, as in "is larger than 65536 bytes".
std::string problemText(FileRead status, std::size_t limit) {
    switch (status) {
    case FileRead::Ok:
        return {};
    case FileRead::Missing:
        return "was not found";
    case FileRead::NotRegular:
        return "is not a regular file";
    case FileRead::TooLarge:
        return "is larger than " + std::to_string(limit) + " bytes";
    case FileRead::Unreadable:
        return "cannot be read";
    }
    // Reached only for a status outside the listed enumerators.
    return {};
}

} // namespace

// The factory parameters section has no file, so it gives nullopt.
std::optional<SectionFileLimit> sectionFile(Section section) {
    switch (section) {
    case Section::Memories:
        return SectionFileLimit{firmware::kLibrary, kLibraryLimit};
    case Section::Dsp:
        return SectionFileLimit{firmware::kDspImage, DspImageArea::kSize};
    case Section::Mcu:
        return SectionFileLimit{firmware::kMcuImage,
                                static_cast<std::size_t>(CTFTPClient::kMaxFileSize)};
    case Section::FactoryParameters:
        break;
    }
    return std::nullopt;
}

Preflight checkFirmwareFiles(const Sections& sections, const std::filesystem::path& folder) {
    Preflight result;
    result.folder = folder;
    std::error_code ec;
    // The error_code overload means a folder that cannot be queried counts as missing instead of
    // throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        result.folderMissing = true;
        return result;
    }
    // The order of the problems is fixed: memories, then DSP, then MCU. Factory parameters are
    // never probed because they read no file.
    const std::pair<bool, Section> selected[] = {{sections.memories, Section::Memories},
                                                 {sections.dsp, Section::Dsp},
                                                 {sections.mcu, Section::Mcu}};
    for (const auto& [on, section] : selected) {
        if (!on) continue;
        // Each of these three sections has a file, so the optional always holds a value here.
        const SectionFileLimit wanted = *sectionFile(section);
        std::size_t size = 0;
        // A file that probes Ok but has a size of 0 is reported as "is empty".
        const FileRead status = probeFirmwareFile(folder / wanted.name, wanted.limit, size);
        if (status != FileRead::Ok)
            result.problems.push_back({wanted.name, problemText(status, wanted.limit)});
        else if (size == 0)
            result.problems.push_back({wanted.name, "is empty"});
    }
    return result;
}

// A missing folder gives its own message alone. Otherwise problems are joined with "; ", as in "…
// folder F: dsp240.bin is empty; mcu240.hex was not found."
std::string Preflight::text() const {
    if (folderMissing)
        return "Nothing was written: the firmware folder " + folder.string() + " does not exist.";
    if (problems.empty()) return {};
    std::string text = "Nothing was written. In the firmware folder " + folder.string() + ": ";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (i > 0) text += "; ";
        text += problems[i].file + " " + problems[i].problem;
    }
    return text + ".";
}

SectionFile readSectionFile(Section section, const std::filesystem::path& folder) {
    SectionFile result;
    const auto wanted = sectionFile(section);
    // Factory parameters give empty bytes and no error, so ok() is true.
    if (!wanted) return result;
    FirmwareFile file = readFirmwareFile(folder / wanted->name, wanted->limit);
    // Missing, non-regular and unreadable files all share the section's "not found" text.
    const bool absent = file.status == FileRead::Missing || file.status == FileRead::NotRegular ||
                        file.status == FileRead::Unreadable;
    const bool tooLarge = file.status == FileRead::TooLarge;
    const bool empty = file.status == FileRead::Ok && file.bytes.empty();
    switch (section) {
    case Section::Memories:
        if (absent) result.error = "Error Loading Library File";
        if (tooLarge)
            result.error = "Library file is larger than a library (65536 bytes). Nothing was "
                           "written.";
        if (empty) result.error = "Library file is empty. Nothing was written.";
        break;
    case Section::Dsp:
        if (absent) result.error = "Dsp file not found. Please re-install application.";
        if (tooLarge)
            result.error = "Dsp file is larger than the DSP flash (131072 bytes). Nothing was "
                           "written.";
        if (empty) result.error = "Dsp file is empty. Nothing was written.";
        break;
    case Section::Mcu:
        if (absent) result.error = "MCU file not found. Please re-install application.";
        if (tooLarge)
            result.error = "MCU file is larger than a TFTP upload can carry (" +
                           std::to_string(wanted->limit) + " bytes). Nothing was written.";
        if (empty) result.error = "MCU file is empty. Nothing was written.";
        break;
    case Section::FactoryParameters:
        break;
    }
    // Bytes are kept only when no error was set; a refused file leaves bytes empty.
    if (result.ok()) result.bytes = std::move(file.bytes);
    return result;
}

} // namespace amp
