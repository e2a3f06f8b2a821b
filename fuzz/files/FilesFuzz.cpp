// Feeds arbitrary files to the memory, scene, preset and library readers and the scene decoder,
// and merges decoded scenes with arbitrary announcements into the registry. Checks: a reader
// takes a file whole or not at all and writes nothing outside its target, a decoded scene
// encodes and decodes to itself, and the merge keeps the registry within its 32 slots with
// every placed amplifier at an address it announced.
#include "AmpRegistry.h"
#include "Announcement.h"
#include "Discovery.h"
#include "LibraryFile.h"
#include "MemoryFile.h"
#include "PresetFile.h"
#include "SceneFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace amp;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The readers take paths: each input goes through one scratch file, removed at exit.
struct ScratchFile {
    // The process id keeps fuzzing processes that run side by side from writing over each other's
    // input.
    std::string path = "/tmp/amp-fuzz-files-" + std::to_string(::getpid());
    ~ScratchFile() { std::remove(path.c_str()); }
};

const std::string& scratchFile() {
    // Built on first use and destroyed at program exit, so its destructor removes the file once,
    // after every input has used the same path.
    static const ScratchFile file;
    return file.path;
}

void writeScratch(std::span<const std::uint8_t> bytes) {
    // Truncating matters because the path is reused: a shorter input must not keep the tail of the
    // one before it.
    std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The target sits between two 64-byte fences with their own fill patterns, so a write past either
// end of the target changes a fence and intact() fails.
template <std::size_t N> struct Guarded {
    std::array<std::uint8_t, 64> before{};
    std::array<std::uint8_t, N> target{};
    std::array<std::uint8_t, 64> after{};
    Guarded() {
        before.fill(0xA5);
        after.fill(0x5A);
        // A known fill lets a failed read be checked as having left the target untouched.
        target.fill(0x33);
    }
    bool intact() const {
        return std::all_of(before.begin(), before.end(), [](auto b) { return b == 0xA5; }) &&
               std::all_of(after.begin(), after.end(), [](auto b) { return b == 0x5A; });
    }
};

void memoryFile(std::span<const std::uint8_t> bytes) {
    writeScratch(bytes);
    const MemoryFileRead read = readMemoryFile(scratchFile());
    // Only acceptance is checked here: an accepted file must be exactly one image long and match
    // it byte for byte.
    if (read.status == MemoryFileStatus::Ok) {
        check(bytes.size() == MemoryImage::kSize);
        check(std::equal(bytes.begin(), bytes.end(), read.image.bytes.begin()));
    }
}

void presetFile(std::span<const std::uint8_t> bytes) {
    writeScratch(bytes);
    Guarded<kPresetSize> g;
    const ReadStatus status = readPresetFile(scratchFile(), g.target);
    check(g.intact());
    if (status == ReadStatus::Ok) {
        // A longer file may be accepted, but the target must then equal the file's leading bytes.
        check(bytes.size() >= kPresetSize);
        check(std::equal(g.target.begin(), g.target.end(), bytes.begin()));
    } else {
        check(std::all_of(g.target.begin(), g.target.end(), [](auto b) { return b == 0x33; }));
    }
}

void libraryFile(std::span<const std::uint8_t> bytes) {
    writeScratch(bytes);
    static MemoryBank bank;
    // The bank is refilled with 0x33 for every input, so what an earlier input left in it cannot
    // affect this input's check.
    std::memset(&bank, 0x33, sizeof bank);
    const ReadStatus status = readLibraryFile(scratchFile(), bank);
    const auto held = bank.bytes();
    if (status == ReadStatus::Ok) {
        check(bytes.size() >= MemoryBank::kSize);
        check(std::equal(held.begin(), held.end(), bytes.begin()));
    } else {
        check(std::all_of(held.begin(), held.end(), [](auto b) { return b == 0x33; }));
    }
}

Scene decodePadded(std::span<const std::uint8_t> bytes) {
    SceneBytes padded{};
    // Shorter input is padded with zeros and longer input is cut, so any input decodes; ten bytes
    // give ten bytes followed by zeros.
    std::copy_n(bytes.begin(), std::min(bytes.size(), padded.size()), padded.begin());
    return decodeScene(padded);
}

void sceneRoundTrip(std::span<const std::uint8_t> bytes) {
    const Scene scene = decodePadded(bytes);
    check(scene.count <= Scene::kEntries);
    check(scene.comment.size() <= Scene::kCommentSize);
    check(decodeScene(encodeScene(scene)) == scene);

    writeScratch(bytes);
    Scene read;
    // A marked comment makes any change by a failed read visible when compared with the copy
    // below.
    read.comment = "before";
    const Scene before = read;
    // The file reader must agree with the decoder on the same bytes, and must refuse exactly the
    // files too short to hold a scene.
    if (readSceneFile(scratchFile(), read)) {
        check(bytes.size() >= Scene::kFileSize);
        check(read == scene);
    } else {
        check(bytes.size() < Scene::kFileSize);
        check(read == before);
    }
}

// The scene from the first 1153 bytes, announcements (one per 24-byte chunk) from the rest.
void sceneMerge(std::span<const std::uint8_t> bytes) {
    const Scene scene = decodePadded(bytes);
    static AmpRegistry registry;
    // The registry is kept between inputs and reset each time, so slots from an earlier input
    // cannot satisfy the checks.
    registry.resetToDefaults();
    for (int i = 0; i < Scene::kEntries; ++i)
        registry.slot(i).sceneKey = scene.entries[static_cast<std::size_t>(i)].key;
    registry.setSceneCount(scene.count);
    // Bit 0 of the first scene byte decides whether a scene counts as loaded; an empty input
    // counts as not loaded.
    registry.setSceneLoaded((bytes.empty() ? 0 : bytes[0]) & 1);
    DiscoveryList list;
    // The last chunk may be short: kFileSize plus 30 bytes gives chunks of 24 and 6 bytes.
    for (std::size_t at = Scene::kFileSize; at < bytes.size(); at += 24)
        list.onAnnouncement(bytes.subspan(at, std::min<std::size_t>(24, bytes.size() - at)));
    mergeIntoRegistry(registry, list.entries());
    check(registry.count() >= 0 && registry.count() <= AmpRegistry::kSlots);
    // With a loaded scene, the merge keeps at least as many slots as the scene has entries, capped
    // at 32.
    if (registry.sceneLoaded()) check(registry.count() >= std::min<int>(scene.count, 32));
    for (int i = 0; i < registry.count(); ++i) {
        const AmpSlot& s = registry.slot(i);
        if (!s.present) continue;
        check(isDottedIPv4(s.ipAddress));
        check(std::any_of(list.entries().begin(), list.entries().end(), [&](const auto& e) {
            return e.ip == s.ipAddress && e.mac == s.macAddress;
        }));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    // Byte 0 only selects the reader and is not passed on; for example 9 gives 4, the merge.
    switch (data[0] % 5) {
    case 0:
        memoryFile(rest);
        break;
    case 1:
        presetFile(rest);
        break;
    case 2:
        libraryFile(rest);
        break;
    case 3:
        sceneRoundTrip(rest);
        break;
    default:
        sceneMerge(rest);
        break;
    }
    return 0;
}
