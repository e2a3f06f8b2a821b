#include "FastScan.h"

#include "AmpRegistry.h"
#include "Ipv4Text.h"
#include "MemoryBank.h"

#include <algorithm>

namespace amp {

FastScan::FastScan(const AmpRegistry& registry, std::vector<int> slots, Plan plan)
    : registry_(registry), plan_(plan) {
    amps_.reserve(slots.size());
    for (const int slot : slots) {
        Amp& amp = amps_.emplace_back();
        amp.slot = slot;
        amp.outcome.slot = slot;
        amp.outcome.ip = registry.slot(slot).ipAddress;
        amp.address = parseIpv4(amp.outcome.ip);
        amp.number = static_cast<int>(amps_.size());
        if (serial() && amps_.size() > 1) {
            // One after the other: through one exchange, each when the one before is read.
            amp.after = amps_.size() - 2;
            amp.exchange = amps_.front().exchange;
            continue;
        }
        for (std::size_t i = amps_.size() - 1; amp.address && i-- > 0;) {
            if (amps_[i].address != amp.address) continue;
            amp.after = i; // the latest slot before this one at the same address
            amp.exchange = amps_[i].exchange;
            break;
        }
        if (!amp.exchange) amp.exchange = std::make_shared<CommandExchange>(registry);
    }
}

FastScan::~FastScan() = default;

Millis FastScan::sendTime(const Amp& amp, Millis now) {
    return amp.lastSent ? std::max(now, *amp.lastSent + kPacing) : now;
}

std::string FastScan::serialProgress(const Amp& amp, int pairs) const {
    return "amplifier " + std::to_string(amp.number) + " of " + std::to_string(total()) +
           ", names " + std::to_string(pairs) + "/32";
}

std::string FastScan::progress() const {
    if (serial()) {
        for (const Amp& amp : amps_)
            if (amp.active()) return serialProgress(amp, amp.memory / 2);
        return {};
    }
    std::string text =
        "amplifiers read: " + std::to_string(finished_) + " of " + std::to_string(total());
    if (plan_.memories) {
        int behind = MemoryBank::kRecords;
        for (const Amp& amp : amps_)
            if (amp.step != Step::Done) behind = std::min(behind, amp.outcome.memoriesRead);
        text +=
            ", memories " + std::to_string(behind) + " of " + std::to_string(MemoryBank::kRecords);
    }
    return text;
}

std::optional<Millis> FastScan::lastSent() const {
    std::optional<Millis> last;
    for (const Amp& amp : amps_)
        if (amp.lastSent && (!last || *amp.lastSent > *last)) last = amp.lastSent;
    return last;
}

std::vector<ScanOutcome> FastScan::outcomes() const {
    std::vector<ScanOutcome> out;
    for (const Amp& amp : amps_)
        out.push_back(amp.outcome);
    return out;
}

ScanActions FastScan::start(Millis now) {
    ScanActions out;
    if (!serial()) out.push_back({-1, action::Progress{progress()}});
    for (Amp& amp : amps_) {
        if (amp.after) continue; // starts when the slot before it at its address is read
        if (plan_.meteringOffFirst) {
            amp.outbox.push_back(action::SendCommand{
                amp.slot, FrameKind::Command, static_cast<std::uint8_t>(CommandCode::SetMetering),
                std::uint8_t{0}});
            flush(amp, now, out);
        }
        startAmp(amp, now, out);
    }
    return out;
}

void FastScan::startAmp(Amp& amp, Millis now, ScanActions& out) {
    amp.started = true;
    if (serial()) out.push_back({-1, action::Progress{serialProgress(amp, 0)}});
    take(amp, amp.exchange->startIdentify(amp.slot, sendTime(amp, now)), now, out);
}

ScanActions FastScan::onDatagram(std::span<const std::uint8_t> datagram, std::string_view sender,
                                 Millis now) {
    ScanActions out;
    const auto from = parseIpv4(sender);
    if (!from) return out;
    const auto amp = std::find_if(amps_.begin(), amps_.end(), [&](const Amp& a) {
        return a.address == from && a.active() && a.exchange->busy();
    });
    // What arrives before the amplifier's request has left answers an earlier one (a
    // duplicate, a late reply): dropped, as the serial exchanges drop what is queued before
    // each request.
    if (amp == amps_.end() || !amp->outbox.empty()) return out;
    // The exchange holds its next request until the pause after this reply and the previous
    // request is over, so that request's time-out runs from its sending.
    take(*amp, amp->exchange->onDatagram(datagram, sender, now), now, out);
    return out;
}

ScanActions FastScan::onTimer(Millis now) {
    ScanActions out;
    for (Amp& amp : amps_) {
        if (!amp.active()) continue;
        const auto deadline = amp.exchange->expiry();
        if (deadline && *deadline <= now)
            take(amp, amp.exchange->onExpiry(sendTime(amp, now)), now, out);
        else
            flush(amp, now, out);
    }
    return out;
}

std::optional<Millis> FastScan::nextWake() const {
    std::optional<Millis> wake;
    const auto earlier = [&](Millis t) { wake = wake ? std::min(*wake, t) : t; };
    for (const Amp& amp : amps_) {
        if (!amp.outbox.empty()) earlier(amp.lastSent ? *amp.lastSent + kPacing : 0);
        if (!amp.active()) continue;
        if (const auto deadline = amp.exchange->expiry()) earlier(*deadline);
    }
    return wake;
}

void FastScan::sentAt(int slot, Millis t) {
    for (Amp& amp : amps_) {
        if (amp.slot != slot || !amp.lastSent || *amp.lastSent >= t) continue;
        amp.lastSent = t;
        if (amp.lastWasRequest) amp.exchange->requestLeftAt(t);
    }
}

void FastScan::take(Amp& amp, const Actions& actions, Millis now, ScanActions& out) {
    std::optional<bool> ended;
    for (const Action& a : actions) {
        if (const auto* send = std::get_if<action::SendCommand>(&a)) {
            amp.outbox.push_back(*send);
        } else if (const auto* end = std::get_if<action::Ended>(&a)) {
            ended = end->success;
        } else if (std::holds_alternative<action::DropPending>(a) ||
                   std::holds_alternative<action::StartTimeout>(a) ||
                   std::holds_alternative<action::StopTimeout>(a) ||
                   std::holds_alternative<action::Progress>(a)) {
            // Deadlines are read from the exchange, what is dropped is dropped right before
            // each request leaves (flush), and the progress counts amplifiers.
        } else {
            out.push_back({amp.slot, a});
        }
    }
    flush(amp, now, out);
    if (ended) next(amp, *ended, now, out);
}

void FastScan::next(Amp& amp, bool success, Millis now, ScanActions& out) {
    CommandExchange& exchange = *amp.exchange;
    // The next exchange starts as of the time its request may leave.
    const Millis at = sendTime(amp, now);
    switch (amp.step) {
    case Step::Identify:
        amp.outcome.nameRead = success;
        amp.outcome.statusRead = registry_.slot(amp.slot).statusRead;
        if (amp.outcome.statusRead && plan_.memories) {
            amp.step = Step::Memories;
            amp.memory = 0;
            take(amp, exchange.startRead(amp.slot, amp.memory, at, true), now, out);
            return;
        }
        if (amp.outcome.statusRead) {
            amp.step = Step::MemoryNames;
            amp.memory = 0;
            take(amp, exchange.startMemoryNames(amp.slot, amp.memory, at), now, out);
            return;
        }
        break;
    case Step::MemoryNames:
        if (!success) ++amp.outcome.namePairsMissing;
        amp.memory += 2;
        if (serial()) out.push_back({-1, action::Progress{serialProgress(amp, amp.memory / 2)}});
        if (amp.memory < MemoryBank::kRecords) {
            take(amp, exchange.startMemoryNames(amp.slot, amp.memory, at), now, out);
            return;
        }
        if (plan_.currentMemory) {
            amp.step = Step::CurrentMemory;
            // Quiet: a failure is told in the scan's one message, not in a dialog of its own.
            take(amp,
                 exchange.startRead(amp.slot, registry_.slot(amp.slot).currentMemory, at, true),
                 now, out);
            return;
        }
        break;
    case Step::Memories:
        if (!success) break; // the rest would leave a gap: not asked for
        amp.outcome.memoriesRead = ++amp.memory;
        if (amp.memory < MemoryBank::kRecords) {
            // The progress counts memories too: told after each one.
            out.push_back({-1, action::Progress{progress()}});
            take(amp, exchange.startRead(amp.slot, amp.memory, at, true), now, out);
            return;
        }
        break;
    case Step::CurrentMemory:
        amp.outcome.currentMissing = !success;
        break;
    case Step::Done:
        break;
    }
    amp.step = Step::Done;
    ++finished_;
    if (!serial()) out.push_back({amp.slot, action::Progress{progress()}});
    // The next slot at the same address goes on where this one left: same pause, same
    // exchange (so the same wait for replies still owed).
    const auto self = static_cast<std::size_t>(&amp - amps_.data());
    for (Amp& later : amps_) {
        if (later.after != self) continue;
        later.lastSent = amp.lastSent;
        startAmp(later, now, out);
    }
}

void FastScan::flush(Amp& amp, Millis now, ScanActions& out) {
    // One request per pause. (The reads send only requests: no memory data follows them.)
    if (amp.outbox.empty() || (amp.lastSent && now - *amp.lastSent < kPacing)) return;
    out.push_back({amp.slot, action::DropPending{}});
    out.push_back({amp.slot, amp.outbox.front()});
    amp.outbox.erase(amp.outbox.begin());
    amp.lastSent = now;
    // Every frame but the metering switch (sent before the exchange starts) is the exchange's
    // request: one that waited for its pause times out from now, not from when it was asked.
    amp.lastWasRequest = amp.exchange->busy();
    if (amp.lastWasRequest) amp.exchange->requestLeftAt(now);
}

} // namespace amp
