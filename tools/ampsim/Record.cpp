/*
 * Builds the default record and applies ParameterChange frames to it by copying fixed byte ranges
 * of the frame into the offsets declared in rec. The global codes (routing with input levels,
 * earth lift, input EQ and input delay) are handled in applyParameterChange. Every other code
 * goes, with its channel, to applyOutputChange, which works inside one 150-byte output block. Each
 * path checks its channel, band or selector before it writes, so a false result leaves the record
 * unchanged.
 */
#include "Record.h"

#include <algorithm>
#include <cstring>

namespace ampsim {
namespace {

constexpr std::uint16_t kEqBandFrequencies[8] = {50, 100, 250, 500, 1000, 2000, 4000, 8000};
constexpr std::uint16_t kDynEqFrequencies[3] = {500, 1000, 4000};
constexpr char kDefaultText[] = "default        "; // "default" and 8 spaces, 15 bytes + NUL

void putDefaultText(Record& r, std::size_t at) {
    // Copies all 16 bytes of kDefaultText, the terminating NUL included, so the whole 16-byte text
    // field is filled.
    std::memcpy(r.data() + at, kDefaultText, 16);
}

void putEqBands(Record& r, std::size_t at) {
    for (std::size_t b = 0; b < 8; ++b) {
        // Bands are 8 bytes apart. Band 3 of an EQ at offset 40 starts at 64, and its frequency,
        // 500, is stored at 66.
        const std::size_t band = at + 8 * b;
        putLe16(r, band + 2, kEqBandFrequencies[b]);
        putLe16(r, band + 4, 70);
    }
}

void putOutputDefaults(Record& r, std::size_t o) {
    using namespace rec;
    r[o + kOutDelayFlag] = 3;
    r[o + 9] = 1; // spare byte whose stored default is 1
    putLe16(r, o + kOutLowPass, 20000);
    r[o + kOutLowPass + 3] = 1;
    r[o + kOutLowPass + 4] = 3;
    putLe16(r, o + kOutHighPass, 20);
    r[o + kOutHighPass + 3] = 1;
    r[o + kOutHighPass + 4] = 3;
    putEqBands(r, o + kOutEq);
    // The u16 field holds -98 as two's complement, which is 0xFF9E.
    putLe16(r, o + kOutLimThreshold, static_cast<std::uint16_t>(-98));
    putLe16(r, o + kOutLimAttack, 300);
    putLe16(r, o + kOutLimRelease, 3000);
    r[o + 92] = 30; // spare byte whose stored default is 30
    r[o + kOutLimEnable] = 1;
    for (std::size_t d = 0; d < 3; ++d) {
        // Dynamic EQ bands are 12 bytes apart. Band 2 of output 0 starts at 320 + 94 + 24 = 438.
        const std::size_t band = o + kOutDynEq + 12 * d;
        putLe16(r, band + 4, 10);
        putLe16(r, band + 6, 10);
        putLe16(r, band + 8, kDynEqFrequencies[d]);
        putLe16(r, band + 10, 500);
    }
    putDefaultText(r, o + kOutPresetName);
    r[o + kOutPresetLock] = 64;
}

void copy(Record& r, std::size_t at, Bytes frame, std::size_t from, std::size_t n) {
    std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(from), n,
                r.begin() + static_cast<std::ptrdiff_t>(at));
}

// An equaliser band message: byte 5 band, bytes 6..12 the band's first seven bytes, byte 13
// the channel's bypass flag, which lives in byte 7 of band 0.
bool applyEqBand(Record& r, std::size_t eqBase, Bytes f) {
    const int band = f[5];
    // The check comes before any write, so a rejected frame leaves the record untouched.
    if (band > 7) return false;
    copy(r, eqBase + 8 * static_cast<std::size_t>(band), f, 6, 7);
    // The flag is written for every band, so a message for band 5 still updates the byte kept in
    // band 0. The 7-byte copy above never reaches byte 7.
    r[eqBase + 7] = f[13];
    return true;
}

bool applyOutputChange(Record& r, int code, std::size_t o, Bytes f) {
    using namespace rec;
    switch (code) {
    case 4:
        return applyEqBand(r, o + kOutEq, f);
    case 5:
        copy(r, o + kOutDelay, f, 5, 5);
        return true;
    case 6: {
        if (f[5] > 1) return false;
        // Selector 0 picks the high-pass filter and 1 the low-pass. The 5 copied bytes are the
        // frequency u16, type, slope and enable.
        copy(r, o + (f[5] == 0 ? kOutHighPass : kOutLowPass), f, 6, 5);
        return true;
    }
    case 7: {
        std::size_t at = 0;
        switch (f[5]) {
        case 0:
            at = kOutLimThreshold;
            break;
        case 5:
            at = kOutLimAttack;
            break;
        case 6:
            at = kOutLimRelease;
            break;
        default:
            return false;
        }
        // Every limiter message also carries the enable byte at frame offset 8, so each one
        // rewrites it.
        copy(r, o + at, f, 6, 2);
        r[o + kOutLimEnable] = f[8];
        return true;
    }
    case 8:
        copy(r, o + kOutLevel, f, 5, 2);
        r[o + kOutPolarity] = f[7];
        return true;
    case 13:
        r[o + kOutDynEqBypass] = f[5];
        return true;
    case 15:
        if (f[5] > 2) return false;
        copy(r, o + kOutDynEq + 12 * static_cast<std::size_t>(f[5]), f, 6, 12);
        return true;
    case 16:
        r[o + kOutImpedance] = f[5];
        return true;
    default:
        return false;
    }
}

} // namespace

Record defaultRecord() {
    Record r{};
    r[0] = 0xBA;
    r[1] = 0xAB;
    putLe32(r, rec::kRouting, 0x00008421);
    putDefaultText(r, rec::kName);
    // There are four inputs and four outputs. Output c's block starts at 320 + 150c and its label
    // at 920 + 16c, for example 770 and 952 for c = 2.
    for (int c = 0; c < 4; ++c) {
        putEqBands(r, rec::inputEq(c));
        r[rec::inputDelay(c) + 4] = 3;
        putOutputDefaults(r, rec::output(c));
        putDefaultText(r, rec::kLabels + 16 * static_cast<std::size_t>(c));
    }
    return r;
}

bool applyParameterChange(Record& r, Bytes f) {
    const int code = f[3];
    const int channel = f[4];
    switch (code) {
    case 1:
        copy(r, rec::kRouting, f, 5, 4);
        // These 8 bytes are four s16 input levels of 2 bytes each.
        copy(r, rec::kInputLevels, f, 9, 8);
        return true;
    case 9:
        // For this code byte 4 is the value itself, not a channel, which is why it has no channel
        // check.
        r[rec::kEarthLift] = f[4];
        return true;
    case 14:
        if (channel > 3) return false;
        return applyEqBand(r, rec::inputEq(channel), f);
    case 17:
        if (channel > 3) return false;
        copy(r, rec::inputDelay(channel), f, 5, 5);
        return true;
    default:
        // Every other code is treated as an output parameter. The channel is checked here so that
        // applyOutputChange can index output blocks without checking.
        if (channel > 3) return false;
        return applyOutputChange(r, code, rec::output(channel), f);
    }
}

} // namespace ampsim
