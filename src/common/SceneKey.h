#pragma once
// The key that ties a scene file's entry to an amplifier: its MAC text (17 characters) and a
// line feed, 18 bytes. Slots and scene entries start with the key of a slot never saved.

#include <array>
#include <cstddef>
#include <cstdint>

namespace amp {

inline constexpr std::size_t kSceneKeySize = 18;
using SceneKey = std::array<std::uint8_t, kSceneKeySize>;

// "00.00.00.00.00.00" and a line feed.
inline constexpr SceneKey kUnsavedSceneKey{'0', '0', '.', '0', '0', '.', '0', '0', '.',
                                           '0', '0', '.', '0', '0', '.', '0', '0', '\n'};

} // namespace amp
