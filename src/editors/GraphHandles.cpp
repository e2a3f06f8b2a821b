/*
 * Places the handles of one channel's equaliser bands and crossover filters on the response graph,
 * and turns drags, wheel notches, arrow steps and double-clicks on them into edits of a
 * MemoryImage. The graph_axis functions convert hertz and dB to pixels and back: handleSpots reads
 * the record forward through them, and the edit functions read pixel positions back through them.
 * Each edit runs through edited, which rejects handles the target lacks, runs the change and
 * returns the band's or filter's message only when the record changed.
 */
#include "GraphHandles.h"

#include "ChannelBlocks.h"
#include "ChannelCodes.h"
#include "Encoding.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace amp {

namespace {

// 20 Hz sits at x = 22 and each decade adds 226 pixels, so 200 Hz is at 248; 0 dB sits at y = 154,
// so +6 dB is at 154 - 43.8 = 110.2.
constexpr double kFirstX = 22.0;
constexpr double kLowestHz = 20.0;
constexpr double kPixelsPerDecade = 226.0;
constexpr double kZeroDbY = 154.0;
constexpr double kPixelsPerDb = 7.3;

// Field limits in stored units: gain in tenths (-24.0..+15.0 dB) and Q in hundredths
// (0.01..20.00).
constexpr long kMinHz = 10;
constexpr long kMaxHz = 24000;
constexpr long kMinGain = -240; // tenths of dB, as the gain field accepts
constexpr long kMaxGain = 150;
constexpr long kMinQ = 1; // hundredths
constexpr long kMaxQ = 2000;

constexpr double kSemitone = 1.0594630943592953; // 2^(1/12)
constexpr double kQNotch = 1.1;
constexpr long kGainStep = 5; // half a dB

// Clamping before the narrowing cast keeps the value in the field's range, so it cannot wrap in
// the 16-bit type; gainOf and qOf do the same.
std::uint16_t frequencyOf(long hz) {
    return static_cast<std::uint16_t>(std::clamp(hz, kMinHz, kMaxHz));
}

std::int16_t gainOf(long tenths) {
    return static_cast<std::int16_t>(std::clamp(tenths, kMinGain, kMaxGain));
}

std::uint16_t qOf(long hundredths) {
    return static_cast<std::uint16_t>(std::clamp(hundredths, kMinQ, kMaxQ));
}

bool validTarget(EqTarget t) {
    return isChannel(t.channel);
}

bool validBand(HandleId id) {
    return id.kind != HandleKind::Band || (id.band >= 0 && id.band < kEqBands);
}

bool qEditable(std::uint8_t type) {
    // As the Q field: only the shelves have none.
    return type != static_cast<std::uint8_t>(BandType::LowShelf) &&
           type != static_cast<std::uint8_t>(BandType::HighShelf);
}

EqBand bandOf(MemoryImage& record, EqTarget t, int band) {
    return t.side == EqSide::Output ? outputChannel(record, t.channel).band(band)
                                    : inputEq(record, t.channel).band(band);
}

ConstEqBand bandOf(const MemoryImage& record, EqTarget t, int band) {
    return t.side == EqSide::Output ? outputChannel(record, t.channel).band(band)
                                    : inputEq(record, t.channel).band(band);
}

CrossoverFilter filterOf(HandleId id) {
    return id.kind == HandleKind::HighPass ? CrossoverFilter::HighPass : CrossoverFilter::LowPass;
}

// A filter's message carries its CrossoverFilter value where a band message carries the band
// index.
ChannelMessage messageOf(EqTarget t, HandleId id) {
    if (id.kind != HandleKind::Band)
        return {ParameterCode::SetCrossover, t.channel, static_cast<int>(filterOf(id))};
    return {t.side == EqSide::Output ? ParameterCode::SetOutputEqBand
                                     : ParameterCode::SetInputEqBand,
            t.channel, id.band};
}

// Whether the handle exists: bands always, filters only on an output.
bool usable(EqTarget t, HandleId id) {
    return validTarget(t) && validBand(id) &&
           (id.kind == HandleKind::Band || t.side == EqSide::Output);
}

// Runs an edit and reports the message when a byte changed.
template <typename Edit>
std::optional<ChannelMessage> edited(MemoryImage& record, EqTarget t, HandleId id, Edit&& edit) {
    // This guard lets the edit lambdas assume a valid channel, an in-range band and, for a filter,
    // an output side.
    if (!usable(t, id)) return std::nullopt;
    // Comparing against a full copy catches any byte the edit touched; an edit clamped to the
    // value already stored yields no message.
    const MemoryImage before = record;
    edit();
    if (record == before) return std::nullopt;
    return messageOf(t, id);
}

// Coarse: 1000 Hz up gives lround(1059.46) = 1059 and down gives lround(943.87) = 944. The result
// is unclamped; callers pass it through frequencyOf.
long steppedFrequency(std::uint16_t hz, int direction, bool fine) {
    if (fine) return long(hz) + direction;
    const long next = std::lround(hz * std::pow(kSemitone, direction));
    // At the low end a semitone rounds to the same hertz: move by one at least.
    return next == hz ? long(hz) + direction : next;
}

} // namespace

namespace graph_axis {

double xOfFrequency(double hz) {
    return kFirstX + std::log10(hz / kLowestHz) * kPixelsPerDecade;
}

double frequencyAtX(double x) {
    return kLowestHz * std::pow(10.0, (x - kFirstX) / kPixelsPerDecade);
}

double yOfGain(double db) {
    return kZeroDbY - kPixelsPerDb * db;
}

double gainAtY(double y) {
    return (kZeroDbY - y) / kPixelsPerDb;
}

} // namespace graph_axis

// Any index outside 0..kEqBands-1 gets the crossover handle colour.
std::uint32_t bandColour(int band) {
    static constexpr std::array<std::uint32_t, kEqBands> kColours{
        0xFFFF6B6B, 0xFFFFA94D, 0xFFFFD43B, 0xFF69DB7C,
        0xFF38D9A9, 0xFF4DABF7, 0xFF9775FA, 0xFFF783AC};
    return band >= 0 && band < kEqBands ? kColours[std::size_t(band)] : kCrossoverHandleColour;
}

// Spot i is band i; the high-pass and then the low-pass spot follow when shown. A band whose type
// takes no gain sits on the 0 dB line.
std::vector<HandleSpot> handleSpots(const MemoryImage& record, EqTarget t, bool showCrossover) {
    std::vector<HandleSpot> spots;
    if (!validTarget(t)) return spots;
    for (int i = 0; i < kEqBands; ++i) {
        const ConstEqBand band = bandOf(record, t, i);
        const std::uint8_t type = band.type();
        HandleSpot s;
        s.id = {HandleKind::Band, i};
        s.x = graph_axis::xOfFrequency(band.frequency());
        s.movesGain = bandUsesGain(type);
        s.y = graph_axis::yOfGain(s.movesGain ? band.gain() * 0.1 : 0.0);
        s.active = type != static_cast<std::uint8_t>(BandType::Bypass);
        s.takesQ = qEditable(type);
        spots.push_back(s);
    }
    if (t.side == EqSide::Output && showCrossover) {
        const ConstOutputChannelBlock block = outputChannel(record, t.channel);
        for (const HandleKind k : {HandleKind::HighPass, HandleKind::LowPass}) {
            HandleSpot s;
            // Filter spots keep movesGain and takesQ false: a drag ignores their y and the wheel
            // ignores them.
            s.id = {k, 0};
            const CrossoverFilter f = filterOf(s.id);
            s.x = graph_axis::xOfFrequency(block.filterFrequency(f));
            s.y = graph_axis::yOfGain(kCrossoverHandleDb);
            s.active = block.filterEnabled(f);
            spots.push_back(s);
        }
    }
    return spots;
}

std::optional<ChannelMessage> dragHandle(MemoryImage& record, EqTarget t, HandleId id, double x,
                                         double y) {
    const double hz = graph_axis::frequencyAtX(x);
    // An infinite or NaN frequency from an extreme x becomes the top limit; capping before lround
    // keeps the rounding within long, and frequencyOf raises anything under 10 Hz.
    const long wholeHz = std::isfinite(hz) ? std::lround(std::min(hz, double(kMaxHz))) : kMaxHz;
    return edited(record, t, id, [&] {
        if (id.kind != HandleKind::Band) {
            outputChannel(record, t.channel).setFilterFrequency(filterOf(id), frequencyOf(wholeHz));
            return;
        }
        EqBand band = bandOf(record, t, id.band);
        band.setFrequency(frequencyOf(wholeHz));
        const double db = graph_axis::gainAtY(y);
        // dB is clamped to ±100 before scaling, then gainOf narrows it: y = 0 gives 21.1 dB, 211
        // tenths, stored as 150.
        if (bandUsesGain(band.type()) && std::isfinite(db))
            band.setGain(gainOf(std::lround(std::clamp(db, -100.0, 100.0) * 10.0)));
    });
}

std::optional<ChannelMessage> wheelHandle(MemoryImage& record, EqTarget t, HandleId id, int notches,
                                          bool fine) {
    // Filters have no Q, and zero notches would otherwise step the Q down by one.
    if (id.kind != HandleKind::Band || notches == 0) return std::nullopt;
    return edited(record, t, id, [&] {
        EqBand band = bandOf(record, t, id.band);
        if (!qEditable(band.type())) return;
        const long q = band.q();
        // Q 100 up one notch gives 110 and down gives lround(90.9) = 91; if rounding leaves Q
        // unchanged, as 4 up (4.4), it moves by one instead, and Q 1 down clamps back to 1 and
        // reports nothing.
        long next = fine ? q + notches : std::lround(q * std::pow(kQNotch, notches));
        if (next == q) next = q + (notches > 0 ? 1 : -1);
        band.setQ(qOf(next));
    });
}

std::optional<ChannelMessage> stepHandle(MemoryImage& record, EqTarget t, HandleId id,
                                         HandleStep step, bool fine) {
    return edited(record, t, id, [&] {
        // Filters ignore up and down, as do bands whose type takes no gain.
        const int direction = step == HandleStep::Right || step == HandleStep::Up ? 1 : -1;
        const bool sideways = step == HandleStep::Left || step == HandleStep::Right;
        if (id.kind != HandleKind::Band) {
            if (!sideways) return;
            OutputChannelBlock block = outputChannel(record, t.channel);
            const CrossoverFilter f = filterOf(id);
            block.setFilterFrequency(
                f, frequencyOf(steppedFrequency(block.filterFrequency(f), direction, fine)));
            return;
        }
        EqBand band = bandOf(record, t, id.band);
        if (sideways) {
            band.setFrequency(frequencyOf(steppedFrequency(band.frequency(), direction, fine)));
        } else if (bandUsesGain(band.type())) {
            // One press moves 5 tenths (0.5 dB), or 1 tenth when fine.
            band.setGain(gainOf(band.gain() + direction * (fine ? 1 : kGainStep)));
        }
    });
}

std::optional<ChannelMessage> toggleHandle(MemoryImage& record, EqTarget t, HandleId id,
                                           std::uint8_t restoreType) {
    return edited(record, t, id, [&] {
        if (id.kind != HandleKind::Band) {
            OutputChannelBlock block = outputChannel(record, t.channel);
            const CrossoverFilter f = filterOf(id);
            block.setFilterEnabled(f, !block.filterEnabled(f));
            return;
        }
        EqBand band = bandOf(record, t, id.band);
        const auto bypass = static_cast<std::uint8_t>(BandType::Bypass);
        if (band.type() != bypass) {
            band.setType(bypass);
            return;
        }
        // A restoreType that is bypass itself or lies past the type texts falls back to PEQ.
        const bool known = restoreType != bypass && restoreType < kBandTypeTexts.size();
        band.setType(known ? restoreType : static_cast<std::uint8_t>(BandType::Peq));
    });
}

} // namespace amp
