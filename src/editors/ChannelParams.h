#pragma once
// What the response graphs need of a channel, decoded from the memory record into plain
// values: the equaliser bands, the crossover filters and the PEQ bypass byte. Codes are kept
// as the bytes stored, so a record with unexpected values is drawn as it is.

#include "ChannelBlocks.h"
#include "EqBand.h"

#include <array>
#include <cstdint>

namespace amp {

struct EqBandParams {
    std::uint8_t type = 0; // band type code (BandType)
    std::uint16_t frequencyHz = 1000;
    std::int16_t gainTenthsDb = 0;
    std::uint16_t qHundredths = 70;
    friend bool operator==(const EqBandParams&, const EqBandParams&) = default;
};

// Crossover family codes: 0 "Butterworth", 1 "Linkwitz-Riley", 2 "Bessel".
// Slope codes: 0 "6dB", 1 "12dB", 2 "18dB", 3 "24dB", 4 "48dB".
struct CrossoverParams {
    std::uint8_t family = 0;
    std::uint8_t slope = 1;
    std::uint16_t frequencyHz = 1000;
    std::uint8_t enable = 3; // 1 = on, anything else = off
    bool enabled() const { return enable == 1; }
    friend bool operator==(const CrossoverParams&, const CrossoverParams&) = default;
};

struct OutputChannelParams {
    std::array<EqBandParams, kEqBands> bands{};
    CrossoverParams highPass{};
    CrossoverParams lowPass{};
    std::uint8_t peqBypass = 0; // flag byte; any value but 0 greys the curve
    friend bool operator==(const OutputChannelParams&, const OutputChannelParams&) = default;
};

struct InputChannelParams {
    std::array<EqBandParams, kEqBands> bands{};
    std::uint8_t peqBypass = 0;
    friend bool operator==(const InputChannelParams&, const InputChannelParams&) = default;
};

// Read from a record; channel is 0..3.
OutputChannelParams outputChannelParams(const MemoryImage& m, int channel);
InputChannelParams inputChannelParams(const MemoryImage& m, int channel);
std::array<OutputChannelParams, kChannels> outputChannels(const MemoryImage& m);

} // namespace amp
