// Feeds datagrams to the exchange state machine (every exchange kind, replies from the right and
// a wrong sender, expiries in between), to the announcement reader and to the status receive
// rule, and checks the properties the shell relies on.
#include "AmpRegistry.h"
#include "CommandExchange.h"
#include "Discovery.h"
#include "Metering.h"

#include <cstdlib>

using namespace amp;

namespace {

Actions start(CommandExchange& e, std::uint8_t kind, int slot, int memory, Millis t) {
    switch (kind % 6) {
    case 0:
        return e.startRead(slot, memory, t);
    case 1:
        return e.startWrite(slot, memory, t);
    case 2:
        return e.startActivate(slot, memory, t);
    case 3:
        return e.startSave(slot, memory, t);
    case 4:
        return e.startIdentify(slot, t);
    default:
        return e.startMemoryNames(slot, memory & 62, t);
    }
}

void apply(AmpRegistry& r, const CommandExchange& e, const Actions& actions) {
    for (const Action& a : actions) {
        applyStore(r, a);
        if (std::holds_alternative<action::Ended>(a) && e.busy()) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static AmpRegistry registry;
    registry.resetToDefaults();
    registry.slot(1).ipAddress = "127.0.0.2";
    // Half the runs with an amplifier that reported its status (memory changes go out), half
    // with one that did not (they are refused).
    registry.slot(1).statusRead = (data[1] & 0x80) != 0;
    const bool readAtStart = registry.slot(1).statusRead;
    CommandExchange exchange(registry);
    Millis t = 0;
    apply(registry, exchange, start(exchange, data[0], 1, data[1] % 64, t));
    std::span<const std::uint8_t> rest(data + 2, size - 2);
    while (rest.size() >= 2) {
        const std::size_t want = static_cast<std::size_t>(rest[0] | ((rest[1] & 0x07) << 8));
        const bool wrongSender = rest[1] & 0x80;
        const bool expire = rest[1] & 0x40;
        rest = rest.subspan(2);
        const auto datagram = rest.first(std::min(want, rest.size()));
        rest = rest.subspan(datagram.size());
        t += 100;
        apply(registry, exchange,
              exchange.onDatagram(datagram, wrongSender ? "127.0.0.3" : "127.0.0.2", t));
        if (expire) apply(registry, exchange, exchange.onExpiry(t += 20000));
        if (!exchange.busy()) apply(registry, exchange, start(exchange, data[0] + 1, 1, 63, t));
        if (registry.slot(1).currentMemory >= 64 || exchange.crcFailures() >= 4) std::abort();
        // A status that was read stays read; an unread one becomes read only by a status reply.
        if (readAtStart && !registry.slot(1).statusRead) std::abort();
    }

    const std::span<const std::uint8_t> all(data, size);
    if (Announcement::parse(all).mac.size() > 17) std::abort();
    DiscoveryList list;
    for (std::size_t i = 0; i < 40 && i < size; ++i)
        list.onAnnouncement(all.subspan(i));
    if (list.count() > 32) std::abort();
    for (const Announcement& e : list.entries())
        if (!isDottedIPv4(e.ip)) std::abort();
    if (const auto slot = receiveStatus(registry, all); slot && *slot >= 32) std::abort();
    return 0;
}
