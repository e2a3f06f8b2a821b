/*
 * Turns announcements heard after start-up into reads and offers. LateDatagrams::hear refuses
 * non-IPv4 senders; LateAmplifiers::hear lets the registry classify each announcement, then queues
 * those that may be added. nextRead takes one at a time and classifies it again, and readEnded
 * turns an answer into an offer or a silence into a barred address. takeOffers hands the offers
 * over once nothing waits, and declined bars both the MAC and the address. MACs and addresses,
 * once marked done, stay done for the life of the object.
 */
#include "LateAmplifiers.h"

#include "AmpRegistry.h"
#include "Ipv4Text.h"
#include "Text8.h"

#include <algorithm>
#include <utility>

namespace amp {

namespace {

std::uint32_t addressOf(const Announcement& a) {
    // An unparsable address maps to 0, so all such announcements count as one address.
    return parseIpv4(a.ip).value_or(0);
}

std::string macIp(const Announcement& a) {
    return fromText8(a.mac + " " + a.ip);
}

bool mayBeAdded(LateKind kind) {
    return kind == LateKind::New || kind == LateKind::Returning;
}

} // namespace

LateDatagrams::Heard LateDatagrams::hear(std::span<const std::uint8_t> datagram) {
    Heard out;
    Announcement a = Announcement::parse(datagram);
    if (!isDottedIPv4(a.ip)) {
        // The counter grows on every refusal, but only the first one yields a log line.
        if (refused_++ == 0) out.logLine = "2 refused late announcement: not an IPv4 address";
        return out;
    }
    out.announcement = std::move(a);
    return out;
}

std::string LateAmplifiers::logOnce(std::string line) {
    // An empty line stays empty, and a line already written returns empty, so the caller writes
    // nothing.
    if (line.empty() || !logged_.insert(line).second) return {};
    return line;
}

bool LateAmplifiers::addressPending(std::uint32_t address) const {
    const auto same = [&](const Announcement& a) { return addressOf(a) == address; };
    // An address counts as pending while it is being read, queued or waiting in an offer, which
    // keeps one read per address at a time.
    return (reading_ && same(*reading_)) || std::any_of(queue_.begin(), queue_.end(), same) ||
           std::any_of(offers_.begin(), offers_.end(),
                       [&](const LateOffer& o) { return same(o.announcement); });
}

LateHeard LateAmplifiers::hear(AmpRegistry& registry, const Announcement& announcement) {
    LateHeard out;
    out.late = mergeLateAnnouncement(registry, announcement);
    const Announcement& a = out.late.announcement;
    switch (out.late.kind) {
    case LateKind::Moved:
    case LateKind::Learned:
        // Events, not repeats: each is written.
        out.logLine = out.late.logLine;
        return out;
    case LateKind::Known:
        return out;
    case LateKind::Refused:
    case LateKind::Taken:
        out.logLine = logOnce(out.late.logLine);
        return out;
    case LateKind::Full:
        out.logLine = logOnce(out.late.logLine);
        if (!toldFull_) {
            toldFull_ = true;
            out.step = LateStep::TellFull;
        }
        return out;
    case LateKind::New:
    case LateKind::Returning:
        break;
    }
    // A MAC already read, offered or declined leads to nothing more, not even a log line.
    if (macsDone_.count(a.mac) != 0) return out;
    const std::uint32_t address = addressOf(a);
    const auto sameMac = [&](const Announcement& q) { return q.mac == a.mac; };
    // A repeat announcement of a queued MAC, or a second MAC at an address already in play, is not
    // queued again.
    if (std::any_of(queue_.begin(), queue_.end(), sameMac) || addressPending(address)) return out;
    if (addressesDone_.count(address) != 0) {
        // Whatever answers there was declined or nothing answered: not read again.
        macsDone_.insert(a.mac);
        out.logLine = "2 late amplifier not offered, its address was tried before: " + macIp(a);
        return out;
    }
    // The ninth waiting announcement is dropped; its line names the MAC and IP, so it is logged
    // once per amplifier text.
    if (queue_.size() >= kQueueLimit) {
        out.step = LateStep::Dropped;
        out.logLine = logOnce("2 late amplifier not read, " + std::to_string(kQueueLimit) +
                              " reads waiting: " + macIp(a));
        return out;
    }
    queue_.push_back(a);
    out.step = LateStep::Queued;
    out.logLine = logOnce(out.late.logLine);
    return out;
}

std::optional<LateRead> LateAmplifiers::nextRead(const AmpRegistry& registry) {
    if (reading_) return std::nullopt;
    while (!queue_.empty()) {
        Announcement a = std::move(queue_.front());
        queue_.pop_front();
        // The registry may have changed since the announcement was queued, so it is classified
        // again before reading.
        const LateAnnouncement now = classifyLate(registry, a);
        if (!mayBeAdded(now.kind)) continue; // added meanwhile, its address taken, or full
        // The MAC is marked done before the read, so even a failed read is not retried for that
        // MAC.
        macsDone_.insert(a.mac);
        reading_ = a;
        return LateRead{std::move(a), now.slot};
    }
    return std::nullopt;
}

std::string LateAmplifiers::readEnded(const std::optional<AmpSlot>& identity) {
    if (!reading_) return {};
    Announcement a = std::move(*reading_);
    reading_.reset();
    if (!identity) {
        // Only the address is barred here; the MAC was already marked in nextRead.
        addressesDone_.insert(addressOf(a));
        return "2 late amplifier did not answer: " + macIp(a);
    }
    std::string line =
        "2 late amplifier answered: " + fromText8(identity->deviceName) + " " + macIp(a);
    // The offer waits in offers_ until offersDue() holds, so answers heard together come out in
    // one batch.
    offers_.push_back(LateOffer{std::move(a), *identity});
    return line;
}

std::vector<LateOffer> LateAmplifiers::takeOffers() {
    // Returns nothing while a read is running or queued, even if offers exist.
    if (!offersDue()) return {};
    return std::exchange(offers_, {});
}

void LateAmplifiers::declined(const LateOffer& offer) {
    macsDone_.insert(offer.announcement.mac);
    addressesDone_.insert(addressOf(offer.announcement));
}

void placeOffer(AmpRegistry& registry, int slot, const LateOffer& offer) {
    AmpSlot& s = registry.slot(slot);
    // The identity as read is kept, with the announcement's MAC and IP written over it and the
    // slot's existing scene key and box position copied in.
    AmpSlot read = offer.identity;
    read.macAddress = offer.announcement.mac;
    read.ipAddress = offer.announcement.ip;
    read.present = true;
    read.sceneKey = s.sceneKey;
    read.boxX = s.boxX;
    read.boxY = s.boxY;
    s = std::move(read);
    // The count only ever grows, to slot + 1.
    if (slot >= registry.count()) registry.setCount(slot + 1);
}

} // namespace amp
