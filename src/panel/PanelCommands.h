#pragma once
// Builders of the panel's own commands. Like every builder, each writes the frame's head and
// the argument bytes its command defines, and nothing else.

#include "CommandFrame.h"

#include <array>
#include <cstdint>

namespace amp {

// SetLock: byte 3 the new lock state (64 locks, 255 unlocks), bytes 4..11 the slot's 8
// password bytes exactly as stored.
void buildSetLockWithStoredPassword(CommandFrame& frame, std::uint8_t lockState,
                                    const std::array<std::uint8_t, 8>& password);

} // namespace amp
