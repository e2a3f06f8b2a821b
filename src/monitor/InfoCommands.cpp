/*
 * Fills the shared command frame for the two output text commands, which differ only in their
 * command code.
 */
#include "InfoCommands.h"

namespace amp {
namespace {

// The output index takes the first argument byte and the 16-byte text field starts straight after
// it.
constexpr std::size_t kOutput = CommandFrame::kArgs;
constexpr std::size_t kText = CommandFrame::kArgs + 1;
constexpr std::size_t kTextSize = 16;

void buildOutputText(CommandFrame& frame, CommandCode code, int output, std::string_view text8) {
    frame.setCommand(code)
        .setByte(kOutput, static_cast<std::uint8_t>(output))
        .setText(kText, kTextSize, text8);
}

} // namespace

void buildSetOutputLabel(CommandFrame& frame, int output, std::string_view label8) {
    buildOutputText(frame, CommandCode::SetOutputLabel, output, label8);
}

void buildSetPresetName(CommandFrame& frame, int output, std::string_view name8) {
    buildOutputText(frame, CommandCode::SetPresetName, output, name8);
}

} // namespace amp
