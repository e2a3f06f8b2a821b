/*
 * Converts a scene to and from its fixed-size byte image and reads or writes that image as a whole
 * file. Entry i starts at i times kEntrySize: its key bytes, then x and y as 32-bit values at
 * offsets 20 and 24; the comment and the entry count sit at their own offsets. decodeScene()
 * limits what it takes: the comment ends at its first zero byte and the count is capped at
 * kEntries.
 */
#include "SceneFile.h"

#include "Bytes.h"
#include "FileIo.h"

#include <algorithm>
#include <climits>

namespace amp {

namespace {
std::int32_t truncatedCoordinate(double v) {
    // NaN is the only value unequal to itself and becomes 0; others are clamped into the int32
    // range, then truncated toward zero by the cast, e.g. 12.9 gives 12, -3.7 gives -3, 1e12 gives
    // INT32_MAX.
    if (!(v == v)) return 0;
    constexpr double lo = static_cast<double>(INT32_MIN);
    constexpr double hi = static_cast<double>(INT32_MAX);
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}
} // namespace

void setSceneEntry(SceneEntry& entry, std::string_view mac8, double x, double y) {
    entry.key.fill(0);
    // At most kKeySize - 1 characters are copied, so the key's last byte stays zero after fill().
    const std::size_t n = std::min(mac8.size(), SceneEntry::kKeySize - 1);
    std::copy_n(mac8.begin(), n, entry.key.begin());
    entry.x = truncatedCoordinate(x);
    entry.y = truncatedCoordinate(y);
}

SceneBytes encodeScene(const Scene& scene) {
    SceneBytes bytes{};
    for (std::size_t i = 0; i < scene.entries.size(); ++i) {
        const SceneEntry& e = scene.entries[i];
        const std::size_t at = i * Scene::kEntrySize;
        std::copy(e.key.begin(), e.key.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        putU32(bytes, at + 20, static_cast<std::uint32_t>(e.x));
        putU32(bytes, at + 24, static_cast<std::uint32_t>(e.y));
    }
    // A longer comment is cut at kCommentSize; a shorter one leaves the rest zero from the
    // value-initialised buffer.
    const std::size_t n = std::min(scene.comment.size(), Scene::kCommentSize);
    std::copy_n(scene.comment.begin(), n, bytes.begin() + Scene::kComment);
    bytes[Scene::kCount] = scene.count;
    return bytes;
}

Scene decodeScene(std::span<const std::uint8_t, Scene::kFileSize> bytes) {
    Scene scene;
    for (std::size_t i = 0; i < scene.entries.size(); ++i) {
        SceneEntry& e = scene.entries[i];
        const std::size_t at = i * Scene::kEntrySize;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), SceneEntry::kKeySize,
                    e.key.begin());
        e.x = static_cast<std::int32_t>(getU32(bytes, at + 20));
        e.y = static_cast<std::int32_t>(getU32(bytes, at + 24));
    }
    const auto comment = bytes.subspan(Scene::kComment, Scene::kCommentSize);
    const auto end = std::find(comment.begin(), comment.end(), std::uint8_t{0});
    scene.comment.assign(comment.begin(), end);
    // A stored count above kEntries is taken as kEntries.
    scene.count = std::min<std::uint8_t>(bytes[Scene::kCount], Scene::kEntries);
    return scene;
}

bool readSceneFile(const std::string& path, Scene& scene) {
    SceneBytes bytes{};
    // An empty or cut-off file (a save that did not finish, a copy that broke off) is not a
    // scene: taking it would place boxes and amplifiers from whatever the slots held before.
    if (readRegularFile(path, bytes) != bytes.size()) return false;
    // Only a full-length read reaches here, so every byte decoded comes from this file.
    scene = decodeScene(bytes);
    return true;
}

bool writeSceneFile(const std::string& path, const Scene& scene) {
    return replaceFile(path, encodeScene(scene));
}

} // namespace amp
