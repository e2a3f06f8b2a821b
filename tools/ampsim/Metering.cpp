/*
 * Produces the status records an amplifier streams. Each output's level comes from a synthetic
 * programme or the test generator, passed through the current memory's input gains, routing, mutes
 * and output gain. The limiter, currents and temperatures are then derived from those levels, with
 * no randomness, so equal arguments give equal bytes. applyMeterFault parses the forced-reading
 * options, and applyMeterFaults overwrites a finished record with them.
 */
#include "Metering.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ampsim {
namespace {

constexpr double kSilence = -120.0;
constexpr double kTwoPi = 6.283185307179586;
constexpr std::uint16_t kZeroCurrent = 595; // raw current reading at no load

// A deterministic value in [-1, 1) from three integers.
double hashNoise(int a, int b, long c) {
    std::uint64_t x = static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint64_t>(b) * 0xC2B2AE3D27D4EB4Full ^
                      static_cast<std::uint64_t>(c) * 0x165667B19E3779F9ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    // x >> 11 keeps 53 bits, so dividing by 2^52 gives [0, 2), and subtracting 1 gives [-1, 1).
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

// Music-like input level in dB: a slow swell, a faster phrase, beats that decay, and noise.
// It stays roughly between -34 and -6 dB, so the default limiter (11.2 dBu) acts on peaks.
double programmeLevel(int amp, int input, double t) {
    const double phase = amp * 1.7 + input * 0.9;
    double level = -24.0 + 5.0 * std::sin(kTwoPi * t / 6.1 + phase) +
                   3.0 * std::sin(kTwoPi * t / 1.7 + 2.0 * phase);
    // beat climbs from 0 to 1 about 2.1 times a second; 8 * exp(-6 * beat) adds 8 dB at each beat
    // start, falling to about 0.02 dB just before the next.
    const double beat = std::fmod(t * 2.1 + phase, 1.0);
    level += 8.0 * std::exp(-6.0 * beat);
    return level + 1.5 * hashNoise(amp, input, static_cast<long>(t * 10.0));
}

double inputLevel(const AmpState& s, int amp, int input, double t) {
    const TestGenerator& g = s.generator;
    if (!g.on) return programmeLevel(amp, input, t);
    // Sine (signal 2) is steady; the noise signals wobble by up to 0.3 dB, drawn from a stream
    // offset by 8 so it differs from the programme noise of the same input.
    const double jitter =
        g.signal == 2 ? 0.0 : 0.3 * hashNoise(amp, input + 8, static_cast<long>(t * 10.0));
    return g.level / 10.0 + jitter;
}

double tenths(const Record& r, std::size_t at) {
    return static_cast<std::int16_t>(le16(r, at)) / 10.0;
}

void putFloat(StatusRecord& out, std::size_t at, double value) {
    const auto f = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    putLe32(out, at, bits);
}

} // namespace

std::array<double, 4> outputLevels(const AmpState& s, int amp, double t) {
    std::array<double, 4> out;
    out.fill(kSilence);
    if (s.standby) return out;
    const Record& r = s.current();
    // Bit 4 * i + o routes input i to output o (both 0-based): input 1 to output 2 is bit 6. An
    // output fed by several inputs shows the loudest of them.
    const std::uint32_t routing = le32(r, rec::kRouting);
    std::array<double, 4> in;
    for (int i = 0; i < 4; ++i)
        in[static_cast<std::size_t>(i)] =
            inputLevel(s, amp, i, t) +
            tenths(r, rec::kInputLevels + 2 * static_cast<std::size_t>(i));
    // Outputs beyond channelCount stay at -120, so model codes other than 7 fill only outputs 0
    // and 1.
    for (int o = 0; o < s.channelCount(); ++o) {
        if (s.muted[static_cast<std::size_t>(o)]) continue;
        double level = kSilence;
        for (int i = 0; i < 4; ++i)
            if (routing >> (4 * i + o) & 1)
                level = std::max(level, in[static_cast<std::size_t>(i)]);
        if (level > kSilence) level += tenths(r, rec::output(o) + rec::kOutLevel);
        out[static_cast<std::size_t>(o)] = std::clamp(level, kSilence, 30.0);
    }
    return out;
}

StatusRecord makeStatusRecord(const AmpState& s, int amp, double t) {
    StatusRecord rec{};
    const Record& r = s.current();
    const auto levels = outputLevels(s, amp, t);
    double load = 0.0;
    for (std::size_t c = 0; c < 4; ++c) {
        double level = levels[c];
        double reduction = 0.0;
        const std::size_t block = rec::output(static_cast<int>(c));
        if (level > kSilence && r[block + rec::kOutLimEnable] == 1) {
            // Levels read in dBu as dB + 22; the threshold is stored as tenths of (dBu - 21).
            const double thresholdDbu = tenths(r, block + rec::kOutLimThreshold) + 21.0;
            // Example: a stored threshold of 0 gives 21 dBu; a level of 1 dB reads 23 dBu, giving
            // 2 dB of reduction and a reported -1 dB. Levels at or below -1 dB get none.
            reduction = std::max(0.0, level + 22.0 - thresholdDbu);
            level -= reduction;
        }
        putFloat(rec, 4 * c, level);
        putFloat(rec, 16 + 4 * c, reduction);
        const double amplitude = level > kSilence ? std::pow(10.0, level / 20.0) : 0.0;
        load += amplitude;
        // Current rises from kZeroCurrent by 316 per unit of linear amplitude: 0 dB gives 911 and
        // -20 dB gives 627 (595 + 32). It is written big-endian, unlike the floats.
        putBe16(rec, 32 + 2 * c,
                static_cast<std::uint16_t>(kZeroCurrent + std::lround(316.0 * amplitude)));
        rec[40 + c] = 0; // protection off
    }
    for (int k = 1; k <= 4; ++k) {
        if (!s.sensors[static_cast<std::size_t>(k - 1)]) continue; // 0: no reading
        const double drift = 2.5 * std::sin(kTwoPi * t / 90.0 + amp + k) +
                             0.5 * hashNoise(amp, k, static_cast<long>(t / 5.0));
        // load sums the four linear amplitudes after limiting, so loud outputs warm every sensor;
        // in standby the base is 31 degrees.
        const double celsius = (s.standby ? 31.0 : 38.0 + 4.0 * load) + drift;
        // Sensor 1 is byte 47 and sensor 4 is byte 44; the clamp keeps a present sensor off 0, the
        // value that marks an absent one.
        rec[static_cast<std::size_t>(44 + 4 - k)] =
            static_cast<std::uint8_t>(std::clamp(std::lround(celsius), 6L, 149L));
    }
    rec[48] = s.standby ? 1 : 0;
    rec[49] = s.meterIndex;
    return rec;
}

std::optional<bool> applyMeterFault(MeterFaults& f, const std::string& key, const std::string& v,
                                    std::string& error) {
    if (key == "temperature") {
        int c = -1;
        // At most three digits, so stoi cannot throw; anything else leaves c at -1 and fails the
        // range check.
        if (v.size() >= 1 && v.size() <= 3 && v.find_first_not_of("0123456789") == v.npos)
            c = std::stoi(v);
        if (c < 6 || c > 149) {
            error = "temperature must be 6..149";
            return false;
        }
        f.temperature = static_cast<std::uint8_t>(c);
        return true;
    }
    std::array<bool, 4>* lights = key == "clip"      ? &f.clip
                                  : key == "limiter" ? &f.limiter
                                  : key == "protect" ? &f.protect
                                                     : nullptr;
    if (lights == nullptr) return std::nullopt;
    if (v == "all") {
        lights->fill(true);
        return true;
    }
    if (v.size() != 1 || v[0] < '1' || v[0] > '4') {
        error = key + " takes an output 1..4 or all";
        return false;
    }
    (*lights)[static_cast<std::size_t>(v[0] - '1')] = true;
    return true;
}

void applyMeterFaults(StatusRecord& rec, const MeterFaults& f) {
    for (std::size_t c = 0; c < 4; ++c) {
        if (f.clip[c]) putFloat(rec, 4 * c, 3.0);
        if (f.limiter[c]) putFloat(rec, 16 + 4 * c, 6.0);
        if (f.protect[c]) rec[40 + c] = 1;
    }
    // Only nonzero bytes are overwritten, so absent sensors keep reading 0.
    if (f.temperature) {
        for (std::size_t k = 0; k < 4; ++k)
            if (rec[44 + k] != 0) rec[44 + k] = *f.temperature;
    }
}

} // namespace ampsim
