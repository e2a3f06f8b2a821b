#pragma once
// The two in-application clipboards of the channel editors. The EQ clipboard holds eight
// equaliser bands (an output's or an input's; the PEQ bypass rides in byte 7 of band 0). The
// channel clipboard holds a channel strip: input n's bands, output n's bands and output n's
// settings (block offsets 0..21 and 86..93), not the input's delay and level nor the output's
// dynamic equaliser, preset name, impedance, lock marker and dynamic-EQ bypass. Pasting writes
// the record and names the messages that carry the pasted settings, in sending order.

#include "ChannelMessage.h"
#include "MemoryImage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace amp {

inline constexpr std::size_t kEqBytes = 64; // eight 8-byte bands

struct EqClipboard {
    // Eight bypassed bands at 50 ... 8000 Hz with Q 0.70 until something is copied.
    EqClipboard();
    std::array<std::uint8_t, kEqBytes> bands{};
    friend bool operator==(const EqClipboard&, const EqClipboard&) = default;
};

void copyOutputEq(EqClipboard& clip, const MemoryImage& record, int output);
void copyInputEq(EqClipboard& clip, const MemoryImage& record, int input);
// Each writes the bands and returns the eight band messages in band order.
std::vector<ChannelMessage> pasteOutputEq(const EqClipboard& clip, MemoryImage& record, int output);
std::vector<ChannelMessage> pasteInputEq(const EqClipboard& clip, MemoryImage& record, int input);

struct ChannelClipboard {
    static constexpr std::size_t kLowSettings = 22; // block offsets 0..21
    static constexpr std::size_t kLimiterFrom = 86; // block offsets 86..93
    static constexpr std::size_t kLimiterBytes = 8;

    int source = -1; // the channel last cloned; -1: empty
    std::array<std::uint8_t, kEqBytes> inputBands{};
    std::array<std::uint8_t, kEqBytes> outputBands{};
    std::array<std::uint8_t, kLowSettings> outputSettings{};
    std::array<std::uint8_t, kLimiterBytes> limiter{};
    bool empty() const { return source < 0; }
    friend bool operator==(const ChannelClipboard&, const ChannelClipboard&) = default;
};

void cloneChannel(ChannelClipboard& clip, const MemoryImage& record, int channel);
// Writes the clipboard into channel n and returns its 23 messages: SetOutputLevel,
// SetOutputDelay, SetCrossover low-pass then high-pass, SetLimiter threshold, attack, release,
// SetOutputEqBand 0..7, SetInputEqBand 0..7. Nothing (and no change) when the clipboard is
// empty or channel is not one of the amplifier's `channels` (two-channel models have no 3, 4).
std::vector<ChannelMessage> pasteChannel(const ChannelClipboard& clip, MemoryImage& record,
                                         int channel, int channels);

// Both clipboards, kept by the main window for the whole run.
struct EditorClipboards {
    EqClipboard eq;
    ChannelClipboard channel;
};

} // namespace amp
