#pragma once
// The 50-byte status record an amplifier streams to its subscribers: levels that look like a
// programme (or the test generator), limiter activity where a level passes the channel's
// limiter threshold, no protection, temperatures in a normal range, standby and currents.

#include "Amplifier.h"

#include <array>
#include <cstdint>

namespace ampsim {

inline constexpr std::size_t kStatusRecordSize = 50;
using StatusRecord = std::array<std::uint8_t, kStatusRecordSize>;

// `seconds` is the simulator's running time; `ampNumber` makes each amplifier's programme
// differ. The same arguments always give the same record.
StatusRecord makeStatusRecord(const AmpState& state, int ampNumber, double seconds);

// The level (dB) the metering shows for each output before limiting, from the inputs'
// programme, the routing, the input and output gains, mutes and standby. -120 means silence.
std::array<double, 4> outputLevels(const AmpState& state, int ampNumber, double seconds);

} // namespace ampsim
