/*
 * Names every byte of a memory record and reports, memory by memory, which named fields differ
 * between a library file and an amplifier. buildFields lays the channel blocks' known offsets into
 * a FieldTable. The table's finish() fills each unclaimed byte with a one-byte field and sorts by
 * offset. recordFields builds that table once and shares it. compareRecords walks it with memcmp
 * and renders both sides through valueText, and compareBanks repeats this for each memory of the
 * bank.
 */
#include "RigCompare.h"

#include "Bytes.h"
#include "ChannelBlocks.h"
#include "DynEqBand.h"
#include "EqBand.h"
#include "InputDelayEntry.h"
#include "OutputChannelBlock.h"
#include "Text8.h"

#include <algorithm>
#include <cstring>

namespace amp::rig {

namespace {

using Kind = RecordField::Kind;

class FieldTable {
public:
    void add(std::string name, std::size_t offset, std::size_t size, Kind kind) {
        fields_.push_back({std::move(name), offset, size, kind});
    }
    // Each band takes EqBand::kSize bytes from `at`; e.g. band 3 starts at at + 2 * kSize. Its
    // bypass byte is named the EQ's bypass in band 1 and a spare in the others.
    void eq(const std::string& prefix, std::size_t at, int bands) {
        for (int b = 0; b < bands; ++b) {
            const std::string band = prefix + " EQ band " + std::to_string(b + 1) + " ";
            const std::size_t o = at + static_cast<std::size_t>(b) * EqBand::kSize;
            add(band + "gain", o + EqBand::kGain, 2, Kind::S16);
            add(band + "frequency", o + EqBand::kFrequency, 2, Kind::U16);
            add(band + "Q", o + EqBand::kQ, 2, Kind::U16);
            add(band + "type", o + EqBand::kType, 1, Kind::U8);
            add(b == 0 ? prefix + " EQ bypass" : band + "spare", o + EqBand::kBypass, 1, Kind::U8);
        }
    }
    // Whatever no field claims becomes one-byte "byte N" fields, so every byte is compared.
    std::vector<RecordField> finish() {
        // Each field's offset plus size must stay within MemoryImage::kSize, since those bytes
        // index this vector unchecked.
        std::vector<bool> named(MemoryImage::kSize, false);
        for (const RecordField& f : fields_)
            for (std::size_t i = 0; i < f.size; ++i)
                named[f.offset + i] = true;
        for (std::size_t i = 0; i < named.size(); ++i)
            if (!named[i]) add("byte " + std::to_string(i), i, 1, Kind::U8);
        // Named and filler fields end up in offset order, which is also the order in which
        // differences are reported.
        std::sort(fields_.begin(), fields_.end(),
                  [](const RecordField& a, const RecordField& b) { return a.offset < b.offset; });
        return std::move(fields_);
    }

private:
    std::vector<RecordField> fields_;
};

std::vector<RecordField> buildFields() {
    using M = MemoryImage;
    using O = OutputChannelBlock;
    FieldTable t;
    t.add("signature", M::kSignature, 2, Kind::U16);
    t.add("routing", M::kRouting, 4, Kind::U32);
    t.add("earth lift", M::kEarthLift, 1, Kind::U8);
    t.add("name", M::kName, M::kNameSize, Kind::Text);
    // Every channel adds the same layout at its own stride: input EQ, delay and level, the output
    // label, then its output block at kOutput + n * kOutputSize. Names count channels from 1.
    for (int c = 0; c < kChannels; ++c) {
        const auto n = static_cast<std::size_t>(c);
        const std::string input = "input " + std::to_string(c + 1);
        const std::string output = "output " + std::to_string(c + 1);
        t.eq(input, M::kInputEq + n * M::kInputEqSize, 8);
        const std::size_t delay = M::kInputDelay + n * M::kInputDelaySize;
        t.add(input + " delay", delay + InputDelayEntry::kDelay, 4, Kind::U32);
        t.add(input + " delay flag", delay + InputDelayEntry::kFlag, 1, Kind::U8);
        t.add(input + " level", M::kInputLevels + n * 2, 2, Kind::S16);
        t.add(output + " label", M::kLabels + n * M::kLabelSize, M::kLabelSize, Kind::Text);

        const std::size_t o = M::kOutput + n * M::kOutputSize;
        t.add(output + " delay", o + O::kDelay, 4, Kind::U32);
        t.add(output + " delay flag", o + O::kDelayFlag, 1, Kind::U8);
        t.add(output + " level", o + O::kLevel, 2, Kind::S16);
        t.add(output + " polarity", o + O::kPolarity, 1, Kind::U8);
        // The low-pass and high-pass filters share one layout, offset by each filter's start
        // within the output block.
        for (const auto& [name, at] :
             {std::pair{"low-pass", O::kLowPass}, {"high-pass", O::kHighPass}}) {
            const std::string filter = output + " " + name + " ";
            t.add(filter + "frequency", o + at + O::kFilterFrequency, 2, Kind::U16);
            t.add(filter + "type", o + at + O::kFilterType, 1, Kind::U8);
            t.add(filter + "slope", o + at + O::kFilterSlope, 1, Kind::U8);
            t.add(filter + "enable", o + at + O::kFilterEnable, 1, Kind::U8);
        }
        t.eq(output, o + O::kEq, 8);
        t.add(output + " limiter threshold", o + O::kLimiterThreshold, 2, Kind::S16);
        t.add(output + " limiter attack", o + O::kLimiterAttack, 2, Kind::U16);
        t.add(output + " limiter release", o + O::kLimiterRelease, 2, Kind::U16);
        t.add(output + " limiter enable", o + O::kLimiterEnable, 1, Kind::U8);
        for (int b = 0; b < 3; ++b) {
            const std::string band = output + " dynamic EQ band " + std::to_string(b + 1) + " ";
            const std::size_t d = o + O::kDynEq + static_cast<std::size_t>(b) * DynEqBand::kSize;
            t.add(band + "high level", d + DynEqBand::kHighLevel, 2, Kind::S16);
            t.add(band + "low level", d + DynEqBand::kLowLevel, 2, Kind::S16);
            t.add(band + "high threshold", d + DynEqBand::kHighThreshold, 2, Kind::S16);
            t.add(band + "low threshold", d + DynEqBand::kLowThreshold, 2, Kind::S16);
            t.add(band + "frequency", d + DynEqBand::kFrequency, 2, Kind::U16);
            t.add(band + "Q", d + DynEqBand::kQ, 2, Kind::U16);
        }
        t.add(output + " preset name", o + O::kPresetName, O::kPresetNameSize, Kind::Text);
        t.add(output + " impedance", o + O::kImpedance, 1, Kind::U8);
        t.add(output + " preset lock", o + O::kPresetLock, 1, Kind::U8);
        t.add(output + " dynamic EQ bypass", o + O::kDynEqBypass, 1, Kind::U8);
    }
    return t.finish();
}

// Numbers are read through getU16, getS16 and getU32 at the field's offset, so S16 fields print
// negative values as such. Text stops at the first NUL or at the field's size, whichever comes
// first, and is shown quoted after fromText8 converts it.
std::string valueText(const RecordField& f, std::span<const std::uint8_t> record) {
    switch (f.kind) {
    case Kind::U8:
        return std::to_string(record[f.offset]);
    case Kind::U16:
        return std::to_string(getU16(record, f.offset));
    case Kind::S16:
        return std::to_string(getS16(record, f.offset));
    case Kind::U32:
        return std::to_string(getU32(record, f.offset));
    case Kind::Text: {
        const auto* begin = reinterpret_cast<const char*>(record.data() + f.offset);
        const std::size_t length = strnlen(begin, f.size);
        return "\"" + fromText8(std::string_view(begin, length)) + "\"";
    }
    }
    return {};
}

} // namespace

const std::vector<RecordField>& recordFields() {
    // Built on first use and kept for the program's life; a function-local static is initialised
    // once, even with concurrent callers.
    static const std::vector<RecordField> fields = buildFields();
    return fields;
}

std::vector<FieldDifference> compareRecords(const MemoryImage& file, const MemoryImage& amp) {
    std::vector<FieldDifference> out;
    // Identical records return at once without walking the field list.
    if (file.bytes == amp.bytes) return out;
    for (const RecordField& f : recordFields()) {
        // Each field is compared as raw bytes over its whole size; e.g. a U16 changed from 1000 to
        // 1200 gives one difference showing "1000" and "1200".
        if (std::memcmp(file.bytes.data() + f.offset, amp.bytes.data() + f.offset, f.size) == 0)
            continue;
        out.push_back({f.name, valueText(f, file.span()), valueText(f, amp.span())});
    }
    return out;
}

std::vector<MemoryDifference> compareBanks(const MemoryBank& file, const MemoryBank& amp) {
    std::vector<MemoryDifference> out;
    // Memories with no differing field are left out, and MemoryDifference::memory keeps the index
    // from 0.
    for (int m = 0; m < MemoryBank::kRecords; ++m) {
        auto fields = compareRecords(file.record(m), amp.record(m));
        if (!fields.empty()) out.push_back({m, std::move(fields)});
    }
    return out;
}

} // namespace amp::rig
