#pragma once
// The 50-byte status datagram an amplifier streams to the metering socket. The registry keeps
// the last one received per slot as raw bytes; the accessors read the fields in place.
//
//   0..15  signal level of channels 0..3, float dB (little-endian IEEE-754)
//  16..31  limiter gain reduction of channels 0..3, float dB
//  32..39  current readings of channels 0..3, unsigned 16-bit, big-endian, raw sensor values
//  40..43  protection of channels 0..3, above 0 = active
//  44..47  temperature sensors, one byte each in degrees C; 6..149 is a reading
//  48      standby, above 0 = standby
//  49      amplifier index given by SetMeterIndex; 255 = record to be ignored

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace amp {

struct StatusRecord {
    static constexpr std::size_t kSize = 50;
    static constexpr std::size_t kLevels = 0;
    static constexpr std::size_t kLimiters = 16;
    static constexpr std::size_t kCurrents = 32;
    static constexpr std::size_t kProtection = 40;
    static constexpr std::size_t kTemperatures = 44;
    static constexpr std::size_t kStandby = 48;
    static constexpr std::size_t kIndex = 49;
    static constexpr std::uint8_t kIgnoredIndex = 255;
    static constexpr float kSilentLevel = -120.0f;

    std::array<std::uint8_t, kSize> bytes{};

    friend bool operator==(const StatusRecord&, const StatusRecord&) = default;

    // Levels -120.0 dB, standby, index 255 (ignored), everything else zero: what a slot shows
    // before any record arrives and throughout demo mode.
    static StatusRecord defaults();

    // The first 50 bytes of a received datagram; nothing when it is shorter.
    static std::optional<StatusRecord> fromDatagram(std::span<const std::uint8_t> datagram);

    // Channel and sensor numbers count from 0.
    float signalLevel(int channel) const { return floatAt(kLevels + 4 * index(channel)); }
    float limiterReduction(int channel) const { return floatAt(kLimiters + 4 * index(channel)); }
    std::uint16_t current(int channel) const;
    bool protection(int channel) const { return bytes[kProtection + index(channel)] > 0; }
    std::uint8_t temperature(int sensor) const { return bytes[kTemperatures + index(sensor)]; }
    bool standby() const { return bytes[kStandby] > 0; }
    std::uint8_t standbyByte() const { return bytes[kStandby]; }
    void setStandbyByte(std::uint8_t value) { bytes[kStandby] = value; }
    std::uint8_t ampIndex() const { return bytes[kIndex]; }

    void setSignalLevel(int channel, float db);
    void setLimiterReduction(int channel, float db);

    // Whether a temperature byte is a reading; other values mean no sensor reading.
    static bool isTemperatureReading(std::uint8_t value) { return value >= 6 && value <= 149; }

private:
    static std::size_t index(int i);
    float floatAt(std::size_t at) const;
    void setFloatAt(std::size_t at, float value);
};

// A float reading from the wire truncated toward zero, for display rules that compare whole
// dB. The floats arrive unchecked, so NaN reads as the lowest value and everything is held in
// -1000..1000, which keeps the conversion to int defined.
int truncateReading(float value);

} // namespace amp
