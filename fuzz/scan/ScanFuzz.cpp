// Drives the at-once start-up over up to four amplifiers (some sharing one address, one without
// an address) with datagrams from each of them, from a stranger and from a sender that is no
// address, timers and gaps in time, and checks what the shell relies on: every action names one
// of the scanned slots, a reply is stored only into a slot of the amplifier that sent it, no
// two frames reach one address less than the pacing step apart, the scan always ends once
// nothing answers, and the same input gives the same actions.
//
// Input: byte 0 the plan and the number of amplifiers, byte 1 each amplifier's address, then
// steps: an opcode (low two bits: 0-1 a datagram, 2 the timer at its wake time, 3 time passes)
// and, for a datagram, two length bytes and the bytes.
#include "AmpRegistry.h"
#include "FastScan.h"

#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

using namespace amp;

namespace {

constexpr std::array<const char*, 4> kAddresses{"127.0.0.2", "127.0.0.3", "127.0.0.4", ""};

std::optional<int> storeSlot(const Action& a) {
    if (const auto* s = std::get_if<action::StoreRecord>(&a)) return s->slot;
    if (const auto* s = std::get_if<action::StoreIdentity>(&a)) return s->slot;
    if (const auto* s = std::get_if<action::StoreStatus>(&a)) return s->slot;
    if (const auto* s = std::get_if<action::StoreDeviceName>(&a)) return s->slot;
    if (const auto* s = std::get_if<action::StoreMemoryNames>(&a)) return s->slot;
    return std::nullopt;
}

// One scan with its own registry; two run side by side on the same input.
struct Run {
    AmpRegistry& registry;
    FastScan scan;
    std::vector<int> slots;
    std::map<std::string, Millis> lastFrame; // per amplifier

    Run(AmpRegistry& r, std::vector<int> s, FastScan::Plan plan)
        : registry(r), scan(r, s, plan), slots(std::move(s)) {}

    // Applies what the shell applies and checks each action; `sender` is set for a datagram.
    void apply(const ScanActions& actions, Millis now, const char* sender) {
        for (const ScanAction& a : actions) {
            if (a.slot != -1 && std::find(slots.begin(), slots.end(), a.slot) == slots.end())
                std::abort();
            if (const auto slot = storeSlot(a.action)) {
                if (*slot != a.slot) std::abort();
                if (sender && registry.slot(*slot).ipAddress != sender) std::abort();
            }
            if (const auto* send = std::get_if<action::SendCommand>(&a.action)) {
                if (send->slot != a.slot) std::abort();
                // Slots without an address are no one amplifier: each is paced alone.
                std::string to = registry.slot(a.slot).ipAddress;
                if (to.empty()) to = "slot " + std::to_string(a.slot);
                const auto last = lastFrame.find(to);
                if (last != lastFrame.end() && now - last->second < FastScan::kPacing) std::abort();
                lastFrame[to] = now;
                scan.sentAt(a.slot, now);
            }
            applyStore(registry, a.action);
        }
        if (scan.finished() > scan.total()) std::abort();
    }
};

bool same(const ScanActions& a, const ScanActions& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].slot != b[i].slot || !(a[i].action == b[i].action)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static std::array<AmpRegistry, 2> registries;
    const int amps = 1 + (data[0] & 3);
    const FastScan::Plan plan{(data[0] & 4) != 0, (data[0] & 8) != 0};
    std::vector<int> slots;
    // The scan touches only its slots' fields and records: those are reset (a whole reset of
    // the memory banks would cost more than the scan).
    for (auto& r : registries)
        r.setCount(amps);
    for (int i = 0; i < amps; ++i) {
        // Slots in a scattered order, so an action's slot is not its index.
        const int slot = (i * 7 + (data[0] >> 4)) % AmpRegistry::kSlots;
        slots.push_back(slot);
        for (auto& r : registries) {
            r.slot(slot) = AmpSlot::defaults(slot, r.expectedFirmware());
            r.bank(slot) = MemoryBank{};
            r.slot(slot).ipAddress = kAddresses[(data[1] >> (2 * i)) & 3];
        }
    }
    Run a(registries[0], slots, plan), b(registries[1], slots, plan);
    Millis now = 1000;
    const auto both = [&](auto call, const char* sender) {
        const ScanActions x = call(a.scan), y = call(b.scan);
        if (!same(x, y)) std::abort();
        a.apply(x, now, sender);
        b.apply(y, now, sender);
    };
    both([&](FastScan& s) { return s.start(now); }, nullptr);

    std::span<const std::uint8_t> rest(data + 2, size - 2);
    while (!rest.empty()) {
        const std::uint8_t op = rest[0];
        rest = rest.subspan(1);
        switch (op & 3) {
        case 0:
        case 1: {
            if (rest.size() < 2) return 0;
            const std::size_t want = rest[0] | ((rest[1] & 0x07) << 8);
            rest = rest.subspan(2);
            const auto datagram = rest.first(std::min(want, rest.size()));
            rest = rest.subspan(datagram.size());
            const int who = (op >> 2) & 7;
            const char* sender = who < 3    ? kAddresses[static_cast<std::size_t>(who)]
                                 : who == 3 ? "127.0.0.9"
                                 : who == 4 ? "no address"
                                            : kAddresses[0];
            now += op >> 5;
            both([&](FastScan& s) { return s.onDatagram(datagram, sender, now); }, sender);
            break;
        }
        case 2:
            if (const auto wake = a.scan.nextWake()) now = std::max(now, *wake);
            both([&](FastScan& s) { return s.onTimer(now); }, nullptr);
            break;
        default:
            now += (op >> 2) * 13;
            both([&](FastScan& s) { return s.onTimer(now); }, nullptr);
            break;
        }
    }

    // Nothing answers any more: every amplifier times out and the scan ends.
    for (int steps = 0; !a.scan.done(); ++steps) {
        const auto wake = a.scan.nextWake();
        if (!wake || steps > 20000) std::abort();
        now = std::max(now, *wake);
        both([&](FastScan& s) { return s.onTimer(now); }, nullptr);
    }
    if (b.scan.nextWake() && !b.scan.done()) std::abort();
    const auto outcomes = a.scan.outcomes();
    if (outcomes != b.scan.outcomes() || outcomes.size() != slots.size()) std::abort();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const ScanOutcome& o = outcomes[i];
        if (o.slot != slots[i] || o.namePairsMissing < 0 || o.namePairsMissing > 32) std::abort();
        // Names are asked for only after the status arrived, the current memory after them.
        if (!o.statusRead && (o.namePairsMissing != 0 || o.currentMissing)) std::abort();
        if (o.currentMissing && !plan.currentMemory) std::abort();
    }
    return 0;
}
