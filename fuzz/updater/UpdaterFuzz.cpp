// Feeds datagrams to the updater's link (announcements, replies from the amplifier and from a
// stranger, status datagrams, expiries between them) while waits of every kind start, and checks
// the properties the shell relies on: every wait ends exactly once, a deadline exists exactly
// while a wait runs, and the memory retries stay within their limit.
#include "UpdaterLink.h"

#include <cstdlib>

using namespace amp;

namespace {

int ends(const FlashActions& actions) {
    int n = 0;
    for (const FlashAction& a : actions)
        n += std::holds_alternative<flashaction::Ended>(a);
    return n;
}

FlashActions start(UpdaterLink& link, std::uint8_t what, Millis t) {
    static const std::array<std::uint8_t, 256> page{};
    static const MemoryImage record;
    switch (what % 8) {
    case 0:
        return link.startRequest(ExpectedReply::Identity, t);
    case 1:
        return link.startRequest(ExpectedReply::LockStatus, t);
    case 2:
        return link.startRequest(ExpectedReply::Name, t);
    case 3:
        return link.startCheck(t);
    case 4:
        return link.startFlashAccess(what & 0x80, t);
    case 5:
        return link.startEraseSector(what * 0x1000u, t);
    case 6:
        return link.startWriteFlashPage(what * 0x100u, page, t);
    default:
        return link.startSendMemory(what % 64, record, t);
    }
}

void check(const UpdaterLink& link, int endsSeen, bool started) {
    if (link.waiting() != link.deadline().has_value()) std::abort();
    if (link.memoryRetries() > UpdaterLink::kMaxMemoryTransmissions) std::abort();
    if (endsSeen > 1) std::abort();
    if (started && !link.waiting() && endsSeen != 1) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    UpdaterLink link(data[0] & 1 ? ',' : '.');
    link.startListening();
    const std::span<const std::uint8_t> all(data, size);
    const auto heard = link.onAnnouncement(all.subspan(1), "127.0.0.2");
    if (heard && heard->taken.serial.size() > 8) std::abort();
    if (!link.amplifierFound()) return 0;

    Millis t = 0;
    int endsSeen = 0;
    bool started = false;
    std::span<const std::uint8_t> rest = all.subspan(1);
    while (rest.size() >= 2) {
        const std::uint8_t control = rest[0];
        const std::size_t want = rest[1];
        rest = rest.subspan(2);
        const auto datagram = rest.first(std::min(want, rest.size()));
        rest = rest.subspan(datagram.size());
        t += 50;
        if (!link.waiting()) {
            endsSeen = 0;
            const FlashActions out = start(link, control, t);
            endsSeen += ends(out);
            started = true;
        }
        if (control & 0x20) link.onStatusDatagram(datagram, "127.0.0.2");
        const char* sender = control & 0x40 ? "127.0.0.3" : "127.0.0.2";
        endsSeen += ends(link.onDatagram(datagram, sender, t));
        if (control & 0x10) endsSeen += ends(link.onExpiry(t += 6000));
        check(link, endsSeen, started);
    }
    return 0;
}
