#pragma once
// The 50-byte status record an amplifier streams to its subscribers: levels that look like a
// programme (or the test generator), limiter activity where a level passes the channel's
// limiter threshold, no protection, temperatures in a normal range, standby and currents.

#include "Amplifier.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ampsim {

inline constexpr std::size_t kStatusRecordSize = 50;
using StatusRecord = std::array<std::uint8_t, kStatusRecordSize>;

// `seconds` is the simulator's running time; `ampNumber` makes each amplifier's programme
// differ. The same arguments always give the same record.
StatusRecord makeStatusRecord(const AmpState& state, int ampNumber, double seconds);

// The level (dB) the metering shows for each output before limiting, from the inputs'
// programme, the routing, the input and output gains, mutes and standby. -120 means silence.
std::array<double, 4> outputLevels(const AmpState& state, int ampNumber, double seconds);

// Lights and readings forced into every status record whatever the programme (--fault
// clip=O, limiter=O, protect=O with O an output 1..4 or "all", temperature=C): a clip puts
// the output's level at +3 dB, the limiter reduces it by 6 dB, protection sets its byte, and
// every present sensor reads C degrees.
struct MeterFaults {
    std::array<bool, 4> clip{};
    std::array<bool, 4> limiter{};
    std::array<bool, 4> protect{};
    std::optional<std::uint8_t> temperature;
};

// Takes one metering fault; nothing when `key` is not one (the caller tries its others),
// false with `error` when its value is wrong.
std::optional<bool> applyMeterFault(MeterFaults& faults, const std::string& key,
                                    const std::string& value, std::string& error);
void applyMeterFaults(StatusRecord& record, const MeterFaults& faults);

} // namespace ampsim
