#pragma once
// Builders of the system window's text commands. Each writes the frame head, the output and the
// whole 16-byte text field (the 8-bit text cut to 16 bytes, zeros after it), and nothing else.

#include "CommandFrame.h"

#include <string_view>

namespace amp {

// Byte 2 = 43, byte 3 the output 0..3, bytes 4..19 the label.
void buildSetOutputLabel(CommandFrame& frame, int output, std::string_view label8);
// Byte 2 = 29, byte 3 the output 0..3, bytes 4..19 the preset name.
void buildSetPresetName(CommandFrame& frame, int output, std::string_view name8);

} // namespace amp
