#pragma once
// The scene file (".scn", 1153 bytes): which amplifier (by MAC text) sits in which slot, where
// each box stands, a comment and the number of amplifiers. It holds no amplifier settings.
//
//   0     32 entries of 28 bytes: 18-byte key (MAC text, zero-terminated), 2 zero bytes,
//         box X and box Y as signed 32-bit little-endian
//   896   256-byte comment, 8-bit text, zero-padded (no terminator when it fills the field)
//   1152  amplifier count

#include "SceneKey.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace amp {

struct SceneEntry {
    static constexpr std::size_t kKeySize = kSceneKeySize;
    // A slot never saved: the unsaved key, at -1, -1.
    SceneKey key = kUnsavedSceneKey;
    std::int32_t x = -1;
    std::int32_t y = -1;
    friend bool operator==(const SceneEntry&, const SceneEntry&) = default;
};

struct Scene {
    static constexpr int kEntries = 32;
    static constexpr std::size_t kEntrySize = 28;
    static constexpr std::size_t kComment = kEntries * kEntrySize; // 896
    static constexpr std::size_t kCommentSize = 256;
    static constexpr std::size_t kCount = kComment + kCommentSize; // 1152
    static constexpr std::size_t kFileSize = kCount + 1;           // 1153

    std::array<SceneEntry, kEntries> entries{};
    std::string comment; // 8-bit text; at most 256 bytes are kept
    std::uint8_t count = 0;
    friend bool operator==(const Scene&, const Scene&) = default;
};

using SceneBytes = std::array<std::uint8_t, Scene::kFileSize>;

// What saving puts into the entry of a slot in use: the MAC text (at most 17 bytes, then a zero
// byte, the rest of the key zero) and the box position, each coordinate truncated toward zero
// (held within the 32-bit range; a coordinate that is not a number becomes 0).
void setSceneEntry(SceneEntry& entry, std::string_view mac8, double x, double y);

SceneBytes encodeScene(const Scene& scene);
// The comment ends at its first zero byte; a count above 32 is taken as 32.
Scene decodeScene(std::span<const std::uint8_t, Scene::kFileSize> bytes);

// Reads a scene file into `scene`. False, and `scene` unchanged, when the file cannot be opened
// or is shorter than the format; bytes past the format are not read.
bool readSceneFile(const std::string& path, Scene& scene);
// Replaces the file with the scene (see replaceFile); false, old file untouched, on failure.
bool writeSceneFile(const std::string& path, const Scene& scene);

inline constexpr const char* kSceneFolder = "Scenes";
inline constexpr const char* kSceneSuffix = "scn";

} // namespace amp
