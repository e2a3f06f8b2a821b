/*
 * Turns ParameterChange command frames into a field name and a hex value text, and gathers
 * repeated changes of one slot's field into one record per one-second window. parameterField looks
 * the frame's parameter code (byte 3) up in a fixed layout table. The coalescer keys its open
 * records by slot and field: change() opens a record or extends it, and due() and flush() hand
 * records out in the order they were opened, then forget them.
 */
#include "ParameterCoalescer.h"

#include "CommandFrame.h"

#include <algorithm>
#include <array>

namespace amp::eventlog {

namespace {

// What each parameter code's frame defines after its channel byte (4): the bytes that tell
// which part of the channel is set (a band, a filter, a limiter value) and the value bytes.
struct Layout {
    std::uint8_t code;
    const char* name;
    bool channel;     // byte 4 names an input or output
    bool input;       // ...an input (else an output)
    int which;        // byte 5 selects a band/filter/value: 1, else 0
    std::size_t from; // first value byte
    std::size_t to;   // last value byte
};

// The from and to values are inclusive byte indexes into the frame. For example, output delay
// (code 5) yields bytes 5 to 9, which are five hex pairs.
constexpr std::array kLayouts{
    Layout{1, "input levels", false, true, 0, 5, 16},
    Layout{4, "output EQ band", true, false, 1, 6, 13},
    Layout{5, "output delay", true, false, 0, 5, 9},
    Layout{6, "crossover filter", true, false, 1, 6, 10},
    Layout{7, "limiter value", true, false, 1, 6, 8},
    Layout{8, "output level", true, false, 0, 5, 8},
    Layout{9, "earth lift", false, false, 0, 4, 4},
    Layout{10, "power peak limiter value", false, false, 1, 6, 7},
    Layout{13, "dynamic EQ bypass", true, false, 0, 5, 5},
    Layout{14, "input EQ band", true, true, 1, 6, 13},
    Layout{15, "dynamic EQ band", true, false, 1, 6, 17},
    Layout{16, "impedance", true, false, 0, 5, 5},
    Layout{17, "input delay", true, true, 0, 5, 9},
    Layout{18, "power RMS limiter value", false, false, 1, 6, 7},
};

// Writes upper-case hex pairs separated by single spaces, so {0x1E, 0x00} gives "1E 00". Empty
// input gives an empty string.
std::string hexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

} // namespace

std::optional<ParameterField> parameterField(std::span<const std::uint8_t> frame) {
    // Short frames are rejected before any byte is read, so every layout range below is read only
    // from a full-size frame.
    if (frame.size() < CommandFrame::kSize) return std::nullopt;
    if (frame[CommandFrame::kKind] != static_cast<std::uint8_t>(FrameKind::Command) ||
        frame[CommandFrame::kCode] != static_cast<std::uint8_t>(CommandCode::ParameterChange))
        return std::nullopt;
    // Takes the first layout whose code equals byte 3. An unknown code yields nothing.
    const auto it = std::find_if(kLayouts.begin(), kLayouts.end(),
                                 [&](const Layout& l) { return l.code == frame[3]; });
    if (it == kLayouts.end()) return std::nullopt;
    ParameterField f;
    f.field = it->name;
    // Byte 4 is the zero-based channel, shown one-based: byte 4 = 1 on an output layout gives ",
    // output 2".
    if (it->channel)
        f.field += std::string(it->input ? ", input " : ", output ") + std::to_string(frame[4] + 1);
    // Byte 5 is appended as it is, with no shift to one-based.
    if (it->which != 0) f.field += " #" + std::to_string(frame[5]);
    // Takes to - from + 1 bytes, so earth lift (4..4) gives a single hex pair.
    f.value = hexBytes(frame.subspan(it->from, it->to - it->from + 1));
    return f;
}

// A single change shows only the first value, for example "earth lift: 01". More changes add the
// last value and the count.
std::string CoalescedChange::detail() const {
    std::string out = field + ": " + first;
    if (changes > 1) out += " -> " + last + " (" + std::to_string(changes) + " changes)";
    return out;
}

void ParameterCoalescer::change(int slot, const std::string& field, const std::string& value,
                                std::int64_t now) {
    // try_emplace creates an entry only for a new (slot, field) key. fresh marks the start of a
    // window, so firstMs stays the time of the first change and later changes only move last and
    // the count.
    auto [it, fresh] = open_.try_emplace({slot, field});
    CoalescedChange& c = it->second;
    if (fresh) {
        c.slot = slot;
        c.field = field;
        c.first = value;
        c.firstMs = now;
    }
    c.last = value;
    ++c.changes;
}

std::vector<CoalescedChange> ParameterCoalescer::due(std::int64_t now) {
    std::vector<CoalescedChange> out;
    for (auto it = open_.begin(); it != open_.end();) {
        // The window counts from the first change, not the latest. With firstMs 500, the record is
        // due at now 1500 even if changes are still arriving.
        if (now - it->second.firstMs >= kWindowMs) {
            out.push_back(std::move(it->second));
            it = open_.erase(it);
        } else {
            ++it;
        }
    }
    // The map is ordered by slot, then field, so this sort restores time order. Being stable, it
    // keeps map order for equal times.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.firstMs < b.firstMs; });
    return out;
}

std::vector<CoalescedChange> ParameterCoalescer::flush() {
    std::vector<CoalescedChange> out;
    for (auto& [key, change] : open_)
        out.push_back(std::move(change));
    // The moved-from entries are dropped, so empty() is true afterwards.
    open_.clear();
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.firstMs < b.firstMs; });
    return out;
}

} // namespace amp::eventlog
