#pragma once
// Parameter changes as events: one event per field per second, with the first and the last
// value sent in that second and how many changes it held. Dragging a fader sends dozens of
// frames a second; the log keeps what the operator did, not every step of it. No clock: times
// come in.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace amp::eventlog {

// The field a ParameterChange command frame sets and the value it sends, from the 64-byte
// frame: field "output level, output 2", value "1E 00 01 01" (the bytes the message defines).
// Nothing for other frames or unknown parameter codes.
struct ParameterField {
    std::string field;
    std::string value;
};
std::optional<ParameterField> parameterField(std::span<const std::uint8_t> frame);

struct CoalescedChange {
    int slot = -1;
    std::string field;
    std::string first;
    std::string last;
    int changes = 0;
    std::int64_t firstMs = 0;
    std::string detail() const; // "output level, output 2: 1E 00 -> 28 00 (5 changes)"
    friend bool operator==(const CoalescedChange&, const CoalescedChange&) = default;
};

class ParameterCoalescer {
public:
    static constexpr std::int64_t kWindowMs = 1000;

    // A change of `field` of `slot` sent at `now`. The field's second starts with its first
    // change and gathers every change until it has passed.
    void change(int slot, const std::string& field, const std::string& value, std::int64_t now);
    // The fields whose second has passed at `now`, oldest first; they are forgotten.
    std::vector<CoalescedChange> due(std::int64_t now);
    // Every field still gathering (at the end of the program).
    std::vector<CoalescedChange> flush();
    bool empty() const { return open_.empty(); }

private:
    std::map<std::pair<int, std::string>, CoalescedChange> open_;
};

} // namespace amp::eventlog
