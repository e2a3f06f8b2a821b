/*
 * Builds the rig's per-amplifier records and turns them into a backup folder or a verify report.
 * rigAmps pairs each slot with its read outcome. writeBackup and verifyRig then walk the slots and
 * those records side by side by index, only as far as the shorter of the two, taking each
 * amplifier's memories from the registry's bank of its slot. Library files are named from the MAC
 * on both paths, so verify finds the file that backup wrote for the same amplifier.
 */
#include "RigBackup.h"

#include "AmpRegistry.h"
#include "FileIo.h"
#include "LibraryFile.h"
#include "ScanReport.h"
#include "Text8.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace amp::rig {

// Where outcomes is shorter than slots, the remaining amplifiers keep RigAmp's default read flags.
std::vector<RigAmp> rigAmps(const AmpRegistry& registry, std::span<const int> slots,
                            std::span<const ScanOutcome> outcomes) {
    std::vector<RigAmp> out;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const AmpSlot& s = registry.slot(slots[i]);
        RigAmp a;
        a.mac = s.macAddress;
        a.ip = s.ipAddress;
        a.name8 = s.deviceName;
        a.modelIndex = s.modelIndex;
        a.firmware = s.firmwareText;
        a.currentMemory = s.currentMemory;
        a.lockState = s.lockState;
        if (i < outcomes.size()) {
            a.statusRead = outcomes[i].statusRead;
            a.nameRead = outcomes[i].nameRead;
            a.memoriesRead = outcomes[i].memoriesRead;
        }
        out.push_back(std::move(a));
    }
    return out;
}

namespace {

std::string joined(const std::string& dir, const std::string& name) {
    return (std::filesystem::path(dir) / name).string();
}

// Passes the string's bytes to replaceFile as an unsigned byte view.
bool writeText(const std::string& path, const std::string& text) {
    return replaceFile(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

} // namespace

BackupOutcome writeBackup(const std::string& dir, const AmpRegistry& registry,
                          std::span<const int> slots, std::span<const RigAmp> amps) {
    BackupOutcome out;
    // Each file attempted lands in exactly one of written or writeFailed, in the order attempted.
    const auto record = [&out](const std::string& name, bool ok) {
        (ok ? out.written : out.writeFailed).push_back(name);
    };
    for (std::size_t i = 0; i < amps.size() && i < slots.size(); ++i) {
        // An incomplete amplifier gets no library file and is recorded by its index, but it still
        // appears in the scene and the index below.
        if (!amps[i].complete()) {
            out.unread.push_back(static_cast<int>(i));
            continue;
        }
        const std::string name = libraryFileName(amps[i].mac);
        record(name, writeLibraryFile(joined(dir, name), registry.bank(slots[i])));
    }
    // The scene and the index are attempted even when no amplifier was complete.
    Scene scene = rigScene(amps);
    record(kSceneName, writeSceneFile(joined(dir, kSceneName), scene));
    record(kIndexName, writeText(joined(dir, kIndexName), indexCsv(amps)));
    return out;
}

// Also true for a report with no amplifiers and no stray files.
bool VerifyReport::allEqual() const {
    return filesWithout.empty() &&
           std::all_of(verdicts.begin(), verdicts.end(),
                       [](const AmpVerdict& v) { return v.kind == AmpVerdict::Kind::Equal; });
}

VerifyReport verifyRig(const std::string& dir, const AmpRegistry& registry,
                       std::span<const int> slots, std::span<const RigAmp> amps) {
    VerifyReport report;
    // The report keeps its own copy of the amplifiers so verifyText can label verdict i with
    // amplifier i.
    report.amps.assign(amps.begin(), amps.end());
    std::set<std::string> taken;
    for (std::size_t i = 0; i < amps.size() && i < slots.size(); ++i) {
        AmpVerdict v;
        v.file = libraryFileName(amps[i].mac);
        // Every amplifier's file name is taken, even one not read or without a file, so an
        // existing file for an unread amplifier is not listed as having no amplifier.
        taken.insert(v.file);
        auto bank = std::make_unique<MemoryBank>();
        std::error_code ec;
        const std::string path = joined(dir, v.file);
        // The order decides the verdict: a missing file wins over an incomplete read, and an
        // unreadable file is reported only for a complete amplifier. exists() with an error code
        // returns false on error, which counts as NoFile.
        if (!std::filesystem::exists(path, ec)) {
            v.kind = AmpVerdict::Kind::NoFile;
        } else if (!amps[i].complete()) {
            v.kind = AmpVerdict::Kind::NotRead;
        } else if (readLibraryFile(path, *bank) != ReadStatus::Ok) {
            v.kind = AmpVerdict::Kind::FileUnreadable;
        } else {
            v.differences = compareBanks(*bank, registry.bank(slots[i]));
            v.kind = v.differences.empty() ? AmpVerdict::Kind::Equal : AmpVerdict::Kind::Differs;
        }
        report.verdicts.push_back(std::move(v));
    }
    std::error_code ec;
    std::vector<std::string> files;
    // With the error-code overload, a folder that cannot be opened yields no entries instead of
    // throwing. Only names ending exactly in ".lbr" count, and the list is sorted so reports come
    // out in a fixed order.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".lbr" && !taken.contains(name)) files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    report.filesWithout = std::move(files);
    return report;
}

std::string ampLabel(const RigAmp& amp) {
    std::string label = amp.mac + " at " + amp.ip;
    if (amp.nameRead) label += " \"" + fromText8(amp.name8) + "\"";
    return label;
}

std::string verifyText(const VerifyReport& report) {
    std::string out;
    for (std::size_t i = 0; i < report.verdicts.size(); ++i) {
        const AmpVerdict& v = report.verdicts[i];
        const std::string label = ampLabel(report.amps[i]);
        switch (v.kind) {
        case AmpVerdict::Kind::Equal:
            out += label + ": equal\n";
            break;
        case AmpVerdict::Kind::NotRead:
            out += label + ": not read (" + report.amps[i].result() + ")\n";
            break;
        case AmpVerdict::Kind::NoFile:
            out += label + ": no file " + v.file + "\n";
            break;
        case AmpVerdict::Kind::FileUnreadable:
            out += label + ": " + v.file + " is not a library file\n";
            break;
        case AmpVerdict::Kind::Differs:
            out += label + ": " + std::to_string(v.differences.size()) + " memories differ\n";
            // Each differing field gets its own line, with memories numbered from 1, e.g. memory
            // index 4 prints as "memory 5".
            for (const MemoryDifference& d : v.differences)
                for (const FieldDifference& f : d.fields)
                    out += "  memory " + std::to_string(d.memory + 1) + ": " + f.field + ": file " +
                           f.fileValue + ", amplifier " + f.ampValue + "\n";
            break;
        }
    }
    for (const std::string& file : report.filesWithout)
        out += file + ": no amplifier\n";
    return out;
}

} // namespace amp::rig
