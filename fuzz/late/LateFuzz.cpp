// Runs the discovery of a session from its listening window on: announcements heard in the
// window and merged into the registry (with or without a scene), announcements heard later,
// the reads they lead to ending with or without an answer, the offers accepted or declined,
// and addresses typed to ADD. Checks what the main window relies on: the registry never holds
// more than 32 amplifiers, only datagrams with an IPv4 address are handed on as late
// announcements (a refusal logged once), every slot handed out is free (or the scene slot waiting
// for that MAC), a MAC is read and offered at most once in a run, an address that stayed silent or
// was declined is not read again, and a typed address is judged by its value without its blanks.
//
// Input: byte 0 the scene (bit 0 loaded, bits 1..5 its slot count), then steps of an opcode
// (low three bits) and, for an announcement or a typed address, a length byte and the bytes.
#include "AmpRegistry.h"
#include "Discovery.h"
#include "Ipv4Text.h"
#include "LateAmplifiers.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>

using namespace amp;

namespace {

bool present(const AmpRegistry& r, int slot) {
    return slot < r.count() && r.slot(slot).present;
}

// The slot an amplifier may be placed in: the next free one or a scene slot not heard.
void checkPlace(const AmpRegistry& r, LateKind kind, int slot) {
    if (kind == LateKind::New && (slot != r.count() || slot >= AmpRegistry::kSlots)) std::abort();
    if (kind == LateKind::Returning &&
        (slot < 0 || slot >= std::min<int>(r.sceneCount(), r.count()) || present(r, slot)))
        std::abort();
}

std::string trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static AmpRegistry registry;
    // Discovery touches the slots, not the memory banks: only the slots are reset (a whole
    // reset would cost more than the run).
    for (int i = 0; i < AmpRegistry::kSlots; ++i)
        registry.slot(i) = AmpSlot::defaults(i, registry.expectedFirmware());
    registry.setCount(0);
    registry.setSceneLoaded(false);
    registry.setSceneCount(0);
    if (data[0] & 1) {
        registry.setSceneLoaded(true);
        registry.setSceneCount(static_cast<std::uint8_t>(data[0] >> 1));
        // Scene keys 0A.53.49.4D.00.00 .. 0A.53.49.4D.00.1F
        for (int i = 0; i < AmpRegistry::kSlots; ++i) {
            const std::string key = "0A.53.49.4D.00." + std::string(1, "01"[i / 16]) +
                                    std::string(1, "0123456789ABCDEF"[i % 16]);
            std::copy(key.begin(), key.end(), registry.slot(i).sceneKey.begin());
        }
    }
    DiscoveryList window;
    LateAmplifiers late;
    LateDatagrams datagrams;
    std::set<std::string> macsRead, macsOffered;
    std::set<std::uint32_t> addressesDone;
    std::optional<Announcement> reading;
    bool toldFull = false;

    std::span<const std::uint8_t> rest(data + 1, size - 1);
    const auto take = [&]() {
        const std::size_t n = rest.empty() ? 0 : std::min<std::size_t>(rest[0], rest.size() - 1);
        const auto bytes = rest.subspan(rest.empty() ? 0 : 1, n);
        rest = rest.subspan(rest.empty() ? 0 : 1 + n);
        return bytes;
    };
    while (!rest.empty()) {
        const std::uint8_t op = rest[0];
        rest = rest.subspan(1);
        switch (op & 7) {
        case 0:
        case 1: {
            const auto datagram = take();
            if (window.isOpen()) {
                window.onAnnouncement(datagram);
                if (window.count() > 32) std::abort();
                break;
            }
            const LateDatagrams::Heard passed = datagrams.hear(datagram);
            if (passed.announcement.has_value() != isDottedIPv4(Announcement::parse(datagram).ip))
                std::abort();
            if (!passed.logLine.empty() && datagrams.refused() != 1) std::abort();
            // The rules hear every announcement, refused ones too, as they must stay sound
            // whatever reaches them.
            const int countBefore = registry.count();
            const LateHeard heard = late.hear(registry, Announcement::parse(datagram));
            const LateAnnouncement& l = heard.late;
            if (l.slot < -1 || l.slot >= AmpRegistry::kSlots) std::abort();
            if (l.kind == LateKind::New && l.slot != countBefore) std::abort();
            if (l.kind == LateKind::Moved)
                for (int i = 0; i < registry.count(); ++i)
                    if (present(registry, i) && registry.slot(i).macAddress == l.announcement.mac &&
                        registry.slot(i).ipAddress != l.announcement.ip)
                        std::abort();
            if (l.kind == LateKind::Learned &&
                (registry.slot(l.slot).macAddress != l.announcement.mac ||
                 parseIpv4(registry.slot(l.slot).ipAddress) != parseIpv4(l.announcement.ip)))
                std::abort();
            if (heard.step == LateStep::Queued && l.kind != LateKind::New &&
                l.kind != LateKind::Returning)
                std::abort();
            if (heard.step == LateStep::TellFull && std::exchange(toldFull, true)) std::abort();
            if (late.queued() > LateAmplifiers::kQueueLimit) std::abort();
            break;
        }
        case 2:
            if (window.isOpen()) {
                window.close();
                mergeIntoRegistry(registry, window.entries());
                if (!registry.sceneLoaded())
                    for (int i = 0; i < window.count(); ++i)
                        if (registry.slot(i).macAddress != window.entries()[i].mac) std::abort();
            }
            break;
        case 3: {
            const bool wasReading = late.reading();
            const auto read = late.nextRead(registry);
            if (!read) break;
            if (wasReading) std::abort();
            const auto address = parseIpv4(read->announcement.ip);
            if (!address || addressesDone.count(*address) != 0) std::abort();
            if (!macsRead.insert(read->announcement.mac).second) std::abort();
            const LateAnnouncement now = classifyLate(registry, read->announcement);
            if (now.slot != read->slot) std::abort();
            checkPlace(registry, now.kind, read->slot);
            reading = read->announcement;
            break;
        }
        case 4: {
            if (late.reading() != reading.has_value()) std::abort();
            if (!reading) break;
            if (op & 8) {
                AmpSlot identity;
                identity.deviceName = "Stage left";
                late.readEnded(identity);
            } else {
                // The silent amplifier's address is not read again in this run.
                late.readEnded(std::nullopt);
                addressesDone.insert(*parseIpv4(reading->ip));
            }
            reading.reset();
            break;
        }
        case 5:
            for (const LateOffer& offer : late.takeOffers()) {
                if (!macsOffered.insert(offer.announcement.mac).second) std::abort();
                const LateAnnouncement now = classifyLate(registry, offer.announcement);
                const bool mayAdd = now.kind == LateKind::New || now.kind == LateKind::Returning;
                if (mayAdd && (op & 8)) {
                    checkPlace(registry, now.kind, now.slot);
                    placeOffer(registry, now.slot, offer);
                    if (registry.slot(now.slot).macAddress != offer.announcement.mac ||
                        !present(registry, now.slot))
                        std::abort();
                } else {
                    late.declined(offer);
                    addressesDone.insert(parseIpv4(offer.announcement.ip).value_or(0));
                }
            }
            break;
        default: {
            const auto bytes = take();
            const std::string_view typed(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            const AddressVerdict v = checkAddressToAdd(registry, typed);
            if (v.address != trimmed(typed)) std::abort();
            if ((v.check == AddressCheck::Invalid) == isDottedIPv4(v.address)) std::abort();
            switch (v.check) {
            case AddressCheck::Invalid:
            case AddressCheck::Full:
                if (v.slot != -1) std::abort();
                if (v.check == AddressCheck::Full && registry.count() < AmpRegistry::kSlots)
                    std::abort();
                break;
            case AddressCheck::Present:
            case AddressCheck::NotRead:
                if (!present(registry, v.slot) ||
                    parseIpv4(registry.slot(v.slot).ipAddress) != parseIpv4(v.address) ||
                    registry.slot(v.slot).statusRead != (v.check == AddressCheck::Present))
                    std::abort();
                break;
            case AddressCheck::Free:
                if (v.slot != registry.count() || v.slot >= AmpRegistry::kSlots) std::abort();
                for (int i = 0; i < registry.count(); ++i)
                    if (present(registry, i) &&
                        parseIpv4(registry.slot(i).ipAddress) == parseIpv4(v.address))
                        std::abort();
                if (op & 8) {
                    // ADD: the slot holds the address until the amplifier tells its MAC.
                    AmpSlot& s = registry.slot(v.slot);
                    s.ipAddress = v.address;
                    s.macAddress.clear();
                    s.present = true;
                    s.statusRead = (op & 16) != 0;
                    registry.setCount(v.slot + 1);
                }
                break;
            }
            break;
        }
        }
        if (registry.count() > AmpRegistry::kSlots) std::abort();
    }
    return 0;
}
