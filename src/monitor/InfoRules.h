#pragma once
// What the system window shows and changes, decided without any window: the identity texts,
// the clipboard text, the output labels and preset names, and the preset lock marker.

#include "AmpSlot.h"
#include "CommandFrame.h"
#include "MemoryImage.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace amp {

// The identity values the window shows for a slot, as 8-bit texts.
struct SystemTexts {
    std::string model;
    std::string firmware;
    std::string mac;
    std::string serial;
    std::string date;
    std::string auxPsu; // "Rev " + revision, as the three below
    std::string mainPsu;
    std::string amplifier;
    std::string dsp;
    friend bool operator==(const SystemTexts&, const SystemTexts&) = default;
};
SystemTexts systemTexts(const AmpSlot& slot);

// The ten clipboard lines, "IP: ..." first, then each caption with the text shown, each line
// ended by CR LF.
std::string clipboardText(std::string_view ipAddress, const SystemTexts& shown);

// Enter in a label edit of output o: the label (UTF-8 from the edit) goes into the record's
// label field and into a SetOutputLabel frame, as 8-bit text cut to 16 bytes.
void applyOutputLabel(MemoryImage& record, CommandFrame& frame, int output, std::string_view utf8);
// The same for the output's preset name and SetPresetName.
void applyPresetName(MemoryImage& record, CommandFrame& frame, int output, std::string_view utf8);

// A click on a lock image in factory mode: any non-zero marker becomes 0 (still locked), 0
// becomes 64 (unlocked).
std::uint8_t toggledPresetLock(std::uint8_t marker);

} // namespace amp
