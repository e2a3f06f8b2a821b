/*
 * Runs one operation across a group of amplifiers as a per-amplifier state machine driven by the
 * caller. The constructor sorts the chosen slots into skipped, refused and taking part. start(),
 * onDatagram() and onTimer() then feed each amplifier's CommandExchange and return GroupActions
 * for the caller to send or store; stores go through applyGroupStore. Settings operations go
 * Settings, Confirm, Done; recalls go Read, Activate, then optionally Check, then Done. Frames to
 * one amplifier are spaced kPacing apart, counted from lastSent, which sentAt() moves when a frame
 * left late.
 */
#include "GroupOps.h"

#include "AmpModel.h"
#include "AmpRegistry.h"
#include "Commands.h"
#include "Ipv4Text.h"
#include "PanelCommands.h"
#include "Text8.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace amp::ops {

namespace {

bool lockOp(GroupOp op) {
    return op == GroupOp::Lock || op == GroupOp::Unlock;
}

std::uint8_t wantedLock(GroupOp op) {
    return op == GroupOp::Lock ? kLockLocked : kLockUnlocked;
}

std::string trimmed(std::string_view text) {
    // Trailing spaces and NUL bytes are cut, so "Main" padded with them gives "Main", and an
    // all-blank name gives an empty string.
    const auto end = text.find_last_not_of(std::string_view(" \0", 2));
    return std::string(end == std::string_view::npos ? std::string_view()
                                                     : text.substr(0, end + 1));
}

std::string twoDigits(int n) {
    char text[16];
    // Callers pass one-based numbers, so memory index 4 prints as "05".
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// Appends a store: the step is put in place, not moved from a temporary variant.
template <typename Store> void store(GroupActions& out, int slot, const Store& value) {
    GroupAction& added = out.emplace_back();
    added.slot = slot;
    added.step.emplace<Store>(value);
}

// 1 "Stage left"
std::string amplifierText(const AmpRegistry& registry, int slot) {
    // Slot 0 named "Stage left" gives 1 "Stage left", with the stored name's trailing padding
    // removed.
    return std::to_string(slot + 1) + " \"" + trimmed(fromText8(registry.slot(slot).deviceName)) +
           "\"";
}

} // namespace

std::string groupOpText(const GroupRequest& request) {
    switch (request.op) {
    case GroupOp::Mute:
        return "Mute all outputs";
    case GroupOp::Unmute:
        return "Unmute all outputs";
    case GroupOp::Standby:
        return "Standby";
    case GroupOp::On:
        return "On";
    case GroupOp::Recall:
        // A named recall is worded by its name; otherwise by number, so memory 4 reads "Recall
        // memory 05".
        if (!request.name.empty()) return "Recall \"" + fromText8(request.name) + "\"";
        return "Recall memory " + twoDigits(request.memory + 1);
    case GroupOp::Lock:
        return "Lock";
    case GroupOp::Unlock:
        return "Unlock";
    case GroupOp::Rename:
        return "Rename to \"" + fromText8(request.name) + "\"";
    case GroupOp::RenameMemory:
        return "Rename memory " + twoDigits(request.memory + 1) + " to \"" +
               fromText8(request.name) + "\"";
    }
    // Reached only for a value outside the enumerators, and gives an empty text.
    return {};
}

namespace {

struct GroupStoreVisitor {
    AmpRegistry& registry;
    // Plain actions go to applyStore; a SendFrame is not a store, so it reports false and changes
    // nothing.
    bool operator()(const Action& a) const { return applyStore(registry, a); }
    bool operator()(const SendFrame&) const { return false; }
    bool operator()(const StoreMutes& a) const {
        // Every mute flag of the slot takes the same value, including outputs a 2-channel model
        // lacks.
        registry.slot(a.slot).mutes.fill(a.muted);
        return true;
    }
    bool operator()(const StoreStandby& a) const {
        registry.slot(a.slot).status.setStandbyByte(a.value);
        return true;
    }
    bool operator()(const StoreCurrentMemory& a) const {
        registry.slot(a.slot).currentMemory = static_cast<std::uint8_t>(a.memory);
        return true;
    }
    bool operator()(const StoreMemoryName& a) const {
        registry.record(a.slot, a.memory).setName(a.name8);
        return true;
    }
    bool operator()(const StoreLock& a) const {
        AmpSlot& slot = registry.slot(a.slot);
        slot.lockState = a.lockState;
        slot.password = a.password;
        return true;
    }
};

} // namespace

bool applyGroupStore(AmpRegistry& registry, const GroupAction& action) {
    return std::visit(GroupStoreVisitor{registry}, action.step);
}

// For each slot in order, finds the first of its records whose trimmed name equals the trimmed
// wanted name. One slot without such a record makes the whole result empty. Slots {2, 5} holding
// the name in memories 3 and 0 give {3, 0}.
std::optional<std::vector<int>> memoriesNamed(const AmpRegistry& registry,
                                              std::span<const int> slots, std::string_view name8) {
    const std::string wanted = trimmed(name8);
    std::vector<int> found;
    for (const int slot : slots) {
        int memory = 0;
        while (memory < MemoryBank::kRecords &&
               trimmed(registry.record(slot, memory).name()) != wanted)
            ++memory;
        if (memory == MemoryBank::kRecords) return std::nullopt;
        found.push_back(memory);
    }
    return found;
}

std::optional<std::string> GroupRun::skipReason(int slot, const std::set<int>& offline) const {
    // Checks run in a fixed order, so only one reason is given. Absence comes first, then not read
    // or offline (both ignored in demo mode), then the lock: Unlock needs a locked amplifier,
    // every other operation an unlocked one.
    if (slot < 0 || slot >= registry_.count() || !registry_.slot(slot).present) return "not found";
    const AmpSlot& s = registry_.slot(slot);
    if (!registry_.demo() && !s.statusRead) return "not read";
    if (!registry_.demo() && offline.contains(slot)) return "offline";
    if (request_.op == GroupOp::Unlock) {
        if (!s.locked()) return "not locked";
    } else if (s.locked()) {
        return "locked";
    }
    return std::nullopt;
}

GroupRun::GroupRun(const AmpRegistry& registry, std::vector<int> slots, GroupRequest request,
                   const std::set<int>& offline)
    : registry_(registry), request_(std::move(request)) {
    amps_.reserve(slots.size());
    std::vector<int> taking; // the slots not skipped
    for (const int slot : slots) {
        Amp& amp = amps_.emplace_back();
        amp.slot = slot;
        amp.outcome.slot = slot;
        amp.memory = request_.memory;
        // A skipped amplifier keeps its place in amps_, so every requested slot gets an outcome,
        // but it is not added to taking.
        if (auto reason = skipReason(slot, offline)) {
            amp.outcome = {slot, GroupResult::Skipped, std::move(*reason)};
            continue;
        }
        amp.address = parseIpv4(registry.slot(slot).ipAddress);
        // Only earlier amplifiers still taking part are compared; end() - 1 is the one just added.
        // The first with an address keeps it and later ones are skipped, except in demo mode.
        const auto same = std::find_if(amps_.begin(), amps_.end() - 1, [&](const Amp& other) {
            return other.stage != Stage::Done && other.address == amp.address;
        });
        if (!registry.demo() && same != amps_.end() - 1) {
            amp.outcome = {slot, GroupResult::Skipped,
                           "same address as amplifier " + std::to_string(same->slot + 1)};
            continue;
        }
        amp.stage = Stage::Settings;
        taking.push_back(slot);
    }
    const auto refuse = [&](Amp& amp, std::string reason) {
        amp.stage = Stage::Done;
        amp.outcome = {amp.slot, GroupResult::Refused, std::move(reason)};
    };
    // A short password refuses every amplifier of a Lock before anything is sent.
    if (request_.op == GroupOp::Lock && request_.password.size() < kPasswordLength) {
        for (Amp& amp : amps_)
            if (amp.stage != Stage::Done) refuse(amp, "password shorter than 8 characters");
    }
    if (request_.op == GroupOp::Recall && !request_.name.empty()) {
        const auto found = memoriesNamed(registry, taking, request_.name);
        for (Amp& amp : amps_) {
            if (amp.stage == Stage::Done) continue;
            if (found) {
                // found follows the order of taking, which is the order of the amplifiers not
                // skipped, so the amplifier's position in taking indexes it.
                const auto at = std::find(taking.begin(), taking.end(), amp.slot) - taking.begin();
                amp.memory = (*found)[static_cast<std::size_t>(at)];
            } else {
                const int single = amp.slot;
                // When the group as a whole fails, each amplifier is checked alone to tell one
                // lacking the name from one whose neighbours lack it.
                const bool has = memoriesNamed(registry, {&single, 1}, request_.name).has_value();
                refuse(amp, has ? "not every amplifier has that memory" : "no memory of that name");
            }
        }
    }
    if (request_.op == GroupOp::Unlock) {
        for (Amp& amp : amps_)
            if (amp.stage != Stage::Done &&
                !passwordMatches(registry.slot(amp.slot).password, request_.password))
                refuse(amp, "wrong password");
    }
    // Only amplifiers still taking part get an exchange; a recall starts by reading the memory,
    // every other operation with its settings frames.
    for (Amp& amp : amps_) {
        if (amp.stage == Stage::Done) continue;
        amp.exchange = std::make_unique<CommandExchange>(registry);
        if (request_.op == GroupOp::Recall) amp.stage = Stage::Read;
    }
}

GroupRun::~GroupRun() = default;

Millis GroupRun::sendTime(const Amp& amp, Millis now) {
    // The earliest time a frame may leave: now, unless the last frame left less than kPacing ago,
    // in which case lastSent + kPacing.
    return amp.lastSent ? std::max(now, *amp.lastSent + kPacing) : now;
}

std::vector<GroupStep> GroupRun::settingFrames(const Amp& amp) const {
    std::vector<GroupStep> frames;
    // Each builder fills a fresh CommandFrame, marks it as a command and queues it as a SendFrame
    // for this amplifier.
    const auto add = [&](const auto& build) {
        CommandFrame frame;
        build(frame);
        frame.setKind(FrameKind::Command);
        frames.emplace_back(SendFrame{amp.slot, frame});
    };
    const AmpSlot& s = registry_.slot(amp.slot);
    switch (request_.op) {
    case GroupOp::Mute:
    case GroupOp::Unmute:
        // A 2-channel model has no third and fourth output to address.
        for (int output = 0; output < modelFor(s.modelIndex).outputChannels; ++output)
            add([&](CommandFrame& f) {
                buildSetChannelEnable(f, output, request_.op == GroupOp::Unmute);
            });
        break;
    case GroupOp::Standby:
    case GroupOp::On:
        add([&](CommandFrame& f) { buildSetStandby(f, request_.op == GroupOp::Standby ? 1 : 0); });
        break;
    case GroupOp::Lock:
        add([&](CommandFrame& f) {
            // Lock sends the field passwordFieldFor derives from the stored and requested
            // passwords; Unlock sends the stored field.
            buildSetLockWithStoredPassword(f, kLockLocked,
                                           passwordFieldFor(s.password, request_.password));
        });
        break;
    case GroupOp::Unlock:
        add([&](CommandFrame& f) { buildSetLockWithStoredPassword(f, kLockUnlocked, s.password); });
        break;
    case GroupOp::Rename:
        add([&](CommandFrame& f) { buildSetDeviceName(f, request_.name); });
        break;
    case GroupOp::RenameMemory:
        add([&](CommandFrame& f) {
            // The frame carries the record's name field as it stands after the edit.
            MemoryImage renamed = registry_.record(amp.slot, amp.memory);
            renamed.setName(request_.name);
            buildSetMemoryName(f, renamed);
        });
        break;
    case GroupOp::Recall:
        break;
    }
    return frames;
}

GroupActions GroupRun::start(Millis now) {
    GroupActions out;
    for (Amp& amp : amps_) {
        if (amp.stage == Stage::Done) continue;
        // In demo mode nothing is sent: each amplifier succeeds at once, and only its stores are
        // returned.
        if (registry_.demo()) {
            succeed(amp, out);
            continue;
        }
        if (amp.stage == Stage::Read) {
            // Quiet: the operation names what failed in its one message.
            take(amp, amp.exchange->startRead(amp.slot, amp.memory, now, true), now, out);
            continue;
        }
        // flush sends the first settings frame if pacing allows; the rest wait in the outbox for
        // later timer calls.
        amp.outbox = settingFrames(amp);
        flush(amp, now, out);
    }
    return out;
}

GroupActions GroupRun::onDatagram(std::span<const std::uint8_t> datagram, std::string_view sender,
                                  Millis now) {
    GroupActions out;
    const auto from = parseIpv4(sender);
    // A sender that is not an IPv4 address matches no amplifier.
    if (!from) return out;
    const auto amp = std::find_if(amps_.begin(), amps_.end(), [&](const Amp& a) {
        // Outside demo mode the constructor keeps addresses unique among running amplifiers, so
        // the first match is the only one.
        return a.stage != Stage::Done && a.address == from && a.exchange->busy();
    });
    // Before the amplifier's request has left, what it sends answers something earlier.
    if (amp == amps_.end() || !amp->outbox.empty()) return out;
    take(*amp, amp->exchange->onDatagram(datagram, sender, now), now, out);
    return out;
}

GroupActions GroupRun::onTimer(Millis now) {
    GroupActions out;
    for (Amp& amp : amps_) {
        if (amp.stage == Stage::Done) continue;
        const auto deadline = amp.exchange->expiry();
        // A deadline counts only once the request has left, that is, once the outbox is empty; the
        // retry is timed from the paced send time. Otherwise the queued frame gets another chance
        // to leave.
        if (deadline && *deadline <= now && amp.outbox.empty())
            take(amp, amp.exchange->onExpiry(sendTime(amp, now)), now, out);
        else
            flush(amp, now, out);
    }
    return out;
}

std::optional<Millis> GroupRun::nextWake() const {
    std::optional<Millis> wake;
    const auto earlier = [&](Millis t) { wake = wake ? std::min(*wake, t) : t; };
    for (const Amp& amp : amps_) {
        if (amp.stage == Stage::Done) continue;
        if (!amp.outbox.empty())
            earlier(amp.lastSent ? *amp.lastSent + kPacing : 0);
        else if (const auto deadline = amp.exchange->expiry())
            earlier(*deadline);
    }
    return wake;
}

void GroupRun::sentAt(int slot, Millis t) {
    for (Amp& amp : amps_) {
        // lastSent only moves later: an earlier or equal time is ignored, as is a slot that has
        // sent nothing.
        if (amp.slot != slot || !amp.lastSent || *amp.lastSent >= t) continue;
        amp.lastSent = t;
        // A request the shell sent late gets its whole time-out from when it left.
        if (amp.lastWasRequest) amp.exchange->requestLeftAt(t);
    }
}

bool GroupRun::done() const {
    return std::all_of(amps_.begin(), amps_.end(),
                       [](const Amp& amp) { return amp.stage == Stage::Done; });
}

// The latest lastSent of any amplifier, or none when nothing was sent.
std::optional<Millis> GroupRun::lastSent() const {
    std::optional<Millis> last;
    for (const Amp& amp : amps_)
        if (amp.lastSent && (!last || *amp.lastSent > *last)) last = amp.lastSent;
    return last;
}

std::vector<GroupOutcome> GroupRun::outcomes() const {
    std::vector<GroupOutcome> out;
    for (const Amp& amp : amps_)
        out.push_back(amp.outcome);
    return out;
}

void GroupRun::take(Amp& amp, const Actions& actions, Millis now, GroupActions& out) {
    std::optional<action::Ended> ended;
    // SendCommand actions are queued rather than passed on, so flush can pace them; Ended is held
    // until the queue has been flushed.
    for (const Action& a : actions) {
        if (const auto* send = std::get_if<action::SendCommand>(&a)) {
            amp.outbox.emplace_back(*send);
        } else if (const auto* end = std::get_if<action::Ended>(&a)) {
            ended = *end;
        } else if (std::holds_alternative<action::DropPending>(a) ||
                   std::holds_alternative<action::StartTimeout>(a) ||
                   std::holds_alternative<action::StopTimeout>(a) ||
                   std::holds_alternative<action::Progress>(a)) {
            // Deadlines are read from the exchange; what is queued is dropped right before each
            // request leaves (flush).
        } else {
            if (const auto* status = std::get_if<action::StoreStatus>(&a)) {
                // Kept for next(): Confirm compares the lock state, and Check compares the memory.
                amp.reportedLock = status->reply.lockState;
                amp.reportedMemory = status->reply.currentMemory;
            }
            out.push_back({amp.slot, a});
        }
    }
    flush(amp, now, out);
    // The end is handled after flush, so a frame queued in this same batch leaves, or waits,
    // before the next stage begins.
    if (ended) next(amp, *ended, now, out);
}

void GroupRun::next(Amp& amp, const action::Ended& end, Millis now, GroupActions& out) {
    // The next stage's request is timed at the paced send time, not at now.
    const Millis at = sendTime(amp, now);
    switch (amp.stage) {
    case Stage::Confirm:
        if (!end.success) {
            finish(amp, GroupResult::TimedOut, {}, out);
        } else if (lockOp(request_.op) && amp.reportedLock != wantedLock(request_.op)) {
            // The amplifier answered with its lock state unchanged: it did not take the frame.
            finish(amp, GroupResult::Refused, "lock state unchanged", out);
        } else {
            succeed(amp, out);
        }
        return;
    case Stage::Read:
        if (!end.success) {
            // memoryNotRead records that the recall stopped before any activation was tried.
            amp.outcome.memoryNotRead = true;
            finish(amp, GroupResult::TimedOut, "memory " + twoDigits(amp.memory + 1) + " not read",
                   out);
            return;
        }
        amp.stage = Stage::Activate;
        // After a successful read, the activation starts quietly with ActivateAck as the awaited
        // state.
        take(amp, amp.exchange->startQuiet(ExchangeState::ActivateAck, amp.slot, amp.memory, at),
             now, out);
        return;
    case Stage::Activate:
        if (end.success) {
            succeed(amp, out);
        } else if (end.refused) {
            // A refused activation names the memory the registry still holds, so currentMemory 2
            // gives "stays on memory 03".
            finish(amp, GroupResult::Refused,
                   "stays on memory " + twoDigits(registry_.slot(amp.slot).currentMemory + 1), out);
        } else {
            // The activation may have been carried out with only its acknowledge lost: the
            // amplifier's status says which memory it is on.
            amp.stage = Stage::Check;
            // Cleared so a memory number from an earlier status reply cannot pass the check.
            amp.reportedMemory.reset();
            take(amp, amp.exchange->startStatus(amp.slot, at), now, out);
        }
        return;
    case Stage::Check:
        if (!end.success)
            finish(amp, GroupResult::TimedOut, {}, out);
        else if (amp.reportedMemory == amp.memory)
            succeed(amp, out);
        else
            // The program takes the memory the amplifier reports (a number past the bank is
            // not taken: the one it held stays).
            finish(amp, GroupResult::Refused,
                   "stays on memory " + twoDigits((*amp.reportedMemory < MemoryBank::kRecords
                                                       ? *amp.reportedMemory
                                                       : registry_.slot(amp.slot).currentMemory) +
                                                  1),
                   out);
        return;
    case Stage::Settings:
    case Stage::Done:
        return;
    }
}

void GroupRun::finish(Amp& amp, GroupResult result, std::string reason, GroupActions&) {
    // Done with an empty outbox: nothing more is sent, and the timer and datagram paths skip this
    // amplifier.
    amp.stage = Stage::Done;
    amp.outbox.clear();
    amp.outcome.result = result;
    amp.outcome.reason = std::move(reason);
}

void GroupRun::succeed(Amp& amp, GroupActions& out) {
    const AmpSlot& s = registry_.slot(amp.slot);
    switch (request_.op) {
    case GroupOp::Mute:
    case GroupOp::Unmute:
        // The operation's own store is emitted only here, on success, before finish marks the
        // amplifier done.
        store(out, amp.slot, StoreMutes{amp.slot, request_.op == GroupOp::Mute});
        break;
    case GroupOp::Standby:
    case GroupOp::On:
        store(out, amp.slot,
              StoreStandby{amp.slot, static_cast<std::uint8_t>(request_.op == GroupOp::Standby)});
        break;
    case GroupOp::Recall:
        store(out, amp.slot, StoreCurrentMemory{amp.slot, amp.memory});
        break;
    case GroupOp::Rename:
        // A device rename reuses the plain StoreDeviceName action, which applyGroupStore hands to
        // applyStore.
        store(out, amp.slot, Action{action::StoreDeviceName{amp.slot, request_.name}});
        break;
    case GroupOp::RenameMemory:
        store(out, amp.slot, StoreMemoryName{amp.slot, amp.memory, request_.name});
        break;
    case GroupOp::Lock:
    case GroupOp::Unlock:
        // Live, the status reply has stored what the amplifier holds; in demo mode nothing
        // answers, so the program's copy takes the new state itself.
        if (registry_.demo()) {
            const PasswordField field = request_.op == GroupOp::Lock
                                            ? passwordFieldFor(s.password, request_.password)
                                            : s.password;
            store(out, amp.slot, StoreLock{amp.slot, wantedLock(request_.op), field});
        }
        break;
    }
    finish(amp, GroupResult::Succeeded, {}, out);
}

void GroupRun::flush(Amp& amp, Millis now, GroupActions& out) {
    // Nothing leaves while the last frame is less than kPacing old; a later timer call retries.
    if (amp.outbox.empty() || (amp.lastSent && now - *amp.lastSent < kPacing)) return;
    if (std::holds_alternative<Action>(amp.outbox.front()))
        store(out, amp.slot, Action{action::DropPending{}});
    GroupAction& sent = out.emplace_back();
    sent.slot = amp.slot;
    // The queued step is swapped into the new output entry, and its emptied place is then erased
    // from the front of the outbox.
    std::swap(sent.step, amp.outbox.front());
    amp.outbox.erase(amp.outbox.begin());
    amp.lastSent = now;
    // The exchange's request (not a settings frame) times out from when it leaves, not from
    // when it was asked for.
    amp.lastWasRequest = std::holds_alternative<Action>(sent.step) && amp.exchange->busy();
    if (amp.lastWasRequest) amp.exchange->requestLeftAt(now);
    if (amp.stage == Stage::Settings && amp.outbox.empty()) {
        // The settings are out: the status request after them, at its own pause.
        amp.stage = Stage::Confirm;
        take(amp, amp.exchange->startStatus(amp.slot, sendTime(amp, now)), now, out);
    }
}

// Looks up the amplifier by slot; a slot not in the run gives an empty text.
std::string GroupRun::amplifierMessage(int slot) const {
    const auto amp =
        std::find_if(amps_.begin(), amps_.end(), [&](const Amp& a) { return a.slot == slot; });
    if (amp == amps_.end()) return {};
    const GroupOutcome& o = amp->outcome;
    static constexpr std::array<std::string_view, 4> kVerbs{"done", "refused", "did not answer",
                                                            "skipped"};
    // For example: Unlock: amplifier 2 "Stage left" refused (wrong password).
    std::string text = groupOpText(request_) + ": amplifier " + amplifierText(registry_, o.slot) +
                       " " + std::string(kVerbs[static_cast<std::size_t>(o.result)]);
    if (!o.reason.empty()) text += " (" + o.reason + ")";
    return text + ".";
}

std::string GroupRun::message() const {
    std::vector<std::string> succeeded, refused, timedOut, skipped;
    for (const Amp& amp : amps_) {
        const GroupOutcome& o = amp.outcome;
        std::string text = amplifierText(registry_, o.slot);
        if (!o.reason.empty()) text += " (" + o.reason + ")";
        switch (o.result) {
        case GroupResult::Succeeded:
            // Succeeded amplifiers are listed by number only, without name or reason.
            succeeded.push_back(std::to_string(o.slot + 1));
            break;
        case GroupResult::Refused:
            refused.push_back(text);
            break;
        case GroupResult::TimedOut:
            timedOut.push_back(text);
            break;
        case GroupResult::Skipped:
            skipped.push_back(text);
            break;
        }
    }
    const auto line = [](std::string_view label, const std::vector<std::string>& items) {
        std::string text;
        // An empty group adds no line at all.
        if (items.empty()) return text;
        text = "\n" + std::string(label) + ": ";
        for (std::size_t i = 0; i < items.size(); ++i)
            text += (i > 0 ? ", " : "") + items[i];
        return text;
    };
    // For example, "Mute all outputs: 2 of 3 amplifiers done.", then "Succeeded: 1, 3" and "Timed
    // out: 2" with its name, each on its own line.
    return groupOpText(request_) + ": " + std::to_string(succeeded.size()) + " of " +
           std::to_string(amps_.size()) + " amplifiers done." + line("Succeeded", succeeded) +
           line("Refused", refused) + line("Timed out", timedOut) + line("Skipped", skipped);
}

} // namespace amp::ops
