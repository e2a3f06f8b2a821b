/*
 * Turns a slot's stored identity into the texts the system window shows and copies, and applies
 * label and preset-name edits to a record and the command frame together.
 */
#include "InfoRules.h"

#include "AmpModel.h"
#include "ChannelBlocks.h"
#include "ChannelCodes.h"
#include "InfoCommands.h"
#include "OutputChannelBlock.h"
#include "Text8.h"

#include <array>
#include <utility>

namespace amp {

// Builds the texts from the slot alone: the model name from the model table, the serial derived
// from the MAC, and each board revision prefixed, so revision "B" shows as "Rev B".
SystemTexts systemTexts(const AmpSlot& slot) {
    const std::string rev = "Rev ";
    return {std::string(modelFor(slot.modelIndex).name),
            slot.firmwareText,
            slot.macAddress,
            serialFromMac(slot.macAddress),
            slot.manufactureDate,
            rev + slot.auxPsuRevision,
            rev + slot.mainPsuRevision,
            rev + slot.amplifierRevision,
            rev + slot.dspRevision};
}

std::string clipboardText(std::string_view ipAddress, const SystemTexts& shown) {
    const std::array<std::pair<const char*, const std::string*>, 9> lines{{
        {"Model: ", &shown.model},
        {"Firmware: ", &shown.firmware},
        {"MAC: ", &shown.mac},
        {"Serial: ", &shown.serial},
        {"Manufactured: ", &shown.date},
        {"AUX PSU: ", &shown.auxPsu},
        {"MAIN PSU: ", &shown.mainPsu},
        {"AMPLIFIER: ", &shown.amplifier},
        {"DSP: ", &shown.dsp},
    }};
    std::string text = "IP: " + std::string(ipAddress) + "\r\n";
    for (const auto& [caption, value] : lines)
        text += caption + *value + "\r\n";
    return text;
}

void applyOutputLabel(MemoryImage& record, CommandFrame& frame, int output, std::string_view utf8) {
    // The edit's text is converted once, so the frame and the record hold the same bytes.
    const std::string text8 = toText8(utf8);
    buildSetOutputLabel(frame, output, text8);
    record.setLabel(output, text8);
}

void applyPresetName(MemoryImage& record, CommandFrame& frame, int output, std::string_view utf8) {
    const std::string text8 = toText8(utf8);
    buildSetPresetName(frame, output, text8);
    // The preset name goes into the output's channel block, not into a separate label field.
    outputChannel(record, output).setPresetName(text8);
}

// Turning the marker to 0 and back to unlocked takes two clicks whatever non-zero value it held
// first.
std::uint8_t toggledPresetLock(std::uint8_t marker) {
    return marker != 0 ? 0 : kPresetUnlocked;
}

} // namespace amp
