// Operations on several amplifiers at once, driven with time as a value against scripted
// amplifiers that answer one millisecond after a request (or refuse, or stay silent): what
// each amplifier is sent and when, what becomes of it, and what the program's copy holds.
#include "GroupOps.h"

#include "AmpModel.h"
#include "AmpRegistry.h"
#include "MemoryData.h"
#include "Text8.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace amp::ops {
namespace {

GroupRequest req(GroupOp op, int memory = 0, std::string name = {}, std::string password = {}) {
    GroupRequest r;
    r.op = op;
    r.memory = memory;
    r.name = std::move(name);
    r.password = std::move(password);
    return r;
}

// AckLost: carries every frame out and answers every request but the activation of a memory,
// whose acknowledge is lost on the way.
enum class Mode { Answering, Refusing, Silent, AckLost };

std::string ipOf(int slot) {
    return "127.0.0." + std::to_string(2 + slot);
}

struct Sent {
    Millis t = 0;
    int slot = 0;
    std::uint8_t kind = 0;
    std::uint8_t code = 0;
    bool request = false; // awaits an answer
};

// The amplifiers on the other side: their own state, changed by the frames they get.
struct SimAmp {
    Mode mode = Mode::Answering;
    std::uint8_t currentMemory = 3;
    std::uint8_t lockState = kLockUnlocked;
    PasswordField password{'s', 'e', 'c', 'r', 'e', 't', '0', '1'};
    std::array<bool, 4> muted{};
    bool standby = false;
    bool ignoresActivation = false; // with AckLost: the activation was not carried out either
};

class Rig {
public:
    explicit Rig(int count, bool demo = false) {
        registry.setCount(count);
        registry.setDemo(demo);
        for (int i = 0; i < count; ++i) {
            AmpSlot& s = registry.slot(i);
            s.ipAddress = ipOf(i);
            s.statusRead = true;
            s.currentMemory = 3;
            s.status.setStandbyByte(0);
            s.password = amps[i].password;
            s.deviceName = "Rack " + std::to_string(i + 1);
        }
    }

    // Runs the operation to its end; returns when it ended.
    Millis run(const std::vector<int>& slots, const GroupRequest& request,
               const std::set<int>& offline = {}) {
        run_ = std::make_unique<GroupRun>(registry, slots, request, offline);
        Millis now = 0;
        const GroupActions first = run_->start(now);
        now += startLag;
        perform(first, now);
        for (int guard = 0; guard < 100000 && !run_->done(); ++guard) {
            std::optional<Millis> wake = run_->nextWake();
            if (!replies_.empty() && (!wake || replies_.begin()->first <= *wake)) {
                const auto it = replies_.begin();
                now = it->first;
                const auto [slot, bytes] = it->second;
                replies_.erase(it);
                perform(run_->onDatagram(bytes, ipOf(slot), now), now);
                continue;
            }
            if (!wake) break;
            now = std::max(now, *wake);
            perform(run_->onTimer(now), now);
        }
        EXPECT_TRUE(run_->done());
        return now;
    }

    std::vector<Sent> sentTo(int slot) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.slot == slot) out.push_back(s);
        return out;
    }

    GroupRun& group() { return *run_; }

    AmpRegistry registry;
    std::map<int, SimAmp> amps;
    std::vector<Sent> sent;
    Millis startLag = 0; // the shell sends the first frames this much later than asked
    Millis latency = 1;  // from a request to its reply

private:
    void perform(const GroupActions& actions, Millis now) {
        for (const GroupAction& a : actions) {
            if (applyGroupStore(registry, a)) continue;
            if (const auto* frame = std::get_if<SendFrame>(&a.step)) {
                sent.push_back({now, frame->slot, static_cast<std::uint8_t>(frame->frame.kind()),
                                frame->frame.span()[2], false});
                onSetting(frame->slot, frame->frame);
            } else if (const auto* action = std::get_if<Action>(&a.step)) {
                if (const auto* send = std::get_if<action::SendCommand>(action)) {
                    sent.push_back(
                        {now, send->slot, static_cast<std::uint8_t>(send->kind), send->code, true});
                    run_->sentAt(send->slot, now);
                    onRequest(*send, now);
                }
            }
        }
    }

    void onSetting(int slot, const CommandFrame& frame) {
        SimAmp& amp = amps[slot];
        const auto b = frame.span();
        switch (static_cast<CommandCode>(b[2])) {
        case CommandCode::SetChannelEnable:
            amp.muted.at(b[4]) = b[3] == 0;
            break;
        case CommandCode::SetStandby:
            amp.standby = b[3] != 0;
            break;
        case CommandCode::SetLock:
            if (amp.mode == Mode::Refusing) break; // keeps its lock
            amp.lockState = b[3];
            std::copy(b.begin() + 4, b.begin() + 12, amp.password.begin());
            break;
        default:
            break;
        }
    }

    void onRequest(const action::SendCommand& s, Millis now) {
        SimAmp& amp = amps[s.slot];
        if (amp.mode == Mode::Silent) return;
        std::vector<std::uint8_t> reply;
        if (s.kind == FrameKind::ReadMemory) {
            MemoryImage image;
            image.setName("M" + std::to_string(s.code));
            const MemoryData data = MemoryData::fromImage(image);
            reply.assign(data.span().begin(), data.span().end());
        } else if (s.code == static_cast<std::uint8_t>(CommandCode::RequestStatus)) {
            reply = {amp.currentMemory, amp.lockState};
            reply.insert(reply.end(), amp.password.begin(), amp.password.end());
        } else if (s.code == static_cast<std::uint8_t>(CommandCode::ActivateMemory)) {
            if (amp.mode == Mode::Refusing) {
                reply = {0xEE, 0x04};
            } else {
                if (!amp.ignoresActivation) amp.currentMemory = *s.arg3;
                if (amp.mode != Mode::AckLost) reply = {0, 0};
            }
        }
        if (!reply.empty()) replies_.emplace(now + latency, std::pair{s.slot, reply});
    }

    std::unique_ptr<GroupRun> run_;
    std::multimap<Millis, std::pair<int, std::vector<std::uint8_t>>> replies_;
};

// Every operation (a box's MUTE, ON and memory choice are these on one amplifier) against an
// answering, a refusing and a silent amplifier, one whose acknowledge of an activation is lost,
// and in demo mode: the result and the program's copy afterwards (it follows only what was
// acknowledged or reported).
TEST(GroupOps, EachOperationAgainstEachKindOfAmplifier) {
    struct Case {
        GroupOp op;
        GroupResult refusing; // answering and losing an acknowledge succeed, silent times out
        // The program's copy of amplifier `i` holds the operation's effect.
        std::function<bool(const AmpRegistry&, int i)> changed;
        std::function<void(AmpSlot&)> before = {}; // the copy before, when not the default
    };
    const std::vector<Case> cases{
        {GroupOp::Mute, GroupResult::Succeeded,
         [](const AmpRegistry& r, int i) { return r.slot(i).allMuted(); }},
        {GroupOp::Unmute, GroupResult::Succeeded,
         [](const AmpRegistry& r, int i) { return !r.slot(i).mutes[0] && !r.slot(i).mutes[3]; },
         [](AmpSlot& s) { s.mutes.fill(true); }},
        {GroupOp::Standby, GroupResult::Succeeded,
         [](const AmpRegistry& r, int i) { return r.slot(i).status.standbyByte() == 1; }},
        {GroupOp::On, GroupResult::Succeeded,
         [](const AmpRegistry& r, int i) { return r.slot(i).status.standbyByte() == 0; },
         [](AmpSlot& s) { s.status.setStandbyByte(1); }},
        {GroupOp::Recall, GroupResult::Refused,
         [](const AmpRegistry& r, int i) { return r.slot(i).currentMemory == 9; }},
        {GroupOp::Lock, GroupResult::Refused,
         [](const AmpRegistry& r, int i) { return r.slot(i).locked(); }},
        {GroupOp::Rename, GroupResult::Succeeded,
         [](const AmpRegistry& r, int i) { return r.slot(i).deviceName == "Stage"; }},
        {GroupOp::RenameMemory, GroupResult::Succeeded,
         [](const AmpRegistry& r, int i) { return r.record(i, 9).name() == "Stage"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(groupOpText(req(c.op)));
        Rig rig(4);
        rig.amps[1].mode = Mode::Refusing;
        rig.amps[2].mode = Mode::Silent;
        rig.amps[3].mode = Mode::AckLost;
        if (c.before)
            for (int i = 0; i < 4; ++i)
                c.before(rig.registry.slot(i));
        const bool rename = c.op == GroupOp::Rename || c.op == GroupOp::RenameMemory;
        const GroupRequest request = req(c.op, 9, rename ? "Stage" : "", "newpass1");
        rig.run({0, 1, 2, 3}, request);
        const auto outcomes = rig.group().outcomes();
        const std::vector<GroupResult> expected{GroupResult::Succeeded, c.refusing,
                                                GroupResult::TimedOut, GroupResult::Succeeded};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(outcomes[static_cast<std::size_t>(i)].result,
                      expected[static_cast<std::size_t>(i)]);
            EXPECT_EQ(c.changed(rig.registry, i),
                      expected[static_cast<std::size_t>(i)] == GroupResult::Succeeded);
        }

        Rig demo(4, true);
        if (c.before)
            for (int i = 0; i < 4; ++i)
                c.before(demo.registry.slot(i));
        demo.run({0, 1, 2, 3}, request);
        EXPECT_TRUE(demo.sent.empty());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(demo.group().outcomes()[static_cast<std::size_t>(i)].result,
                      GroupResult::Succeeded);
            EXPECT_TRUE(c.changed(demo.registry, i));
        }
    }
}

// Each amplifier gets one request at a time and at least 51 ms between its frames, and none
// waits for another: 32 amplifiers take as long as one.
TEST(GroupOps, PacesEachAmplifierOnItsOwn) {
    for (const GroupOp op : {GroupOp::Mute, GroupOp::Recall, GroupOp::Unlock}) {
        SCOPED_TRACE(groupOpText(req(op)));
        Rig one(1), many(32);
        std::vector<int> all(32);
        for (int i = 0; i < 32; ++i) {
            all[static_cast<std::size_t>(i)] = i;
            for (Rig* rig : {&one, &many}) {
                if (op != GroupOp::Unlock) continue;
                rig->registry.slot(i).lockState = kLockLocked;
                rig->amps[i].lockState = kLockLocked;
            }
        }
        const GroupRequest request = req(op, 9, {}, "secret01");
        const Millis alone = one.run({0}, request);
        EXPECT_EQ(many.run(all, request), alone);
        for (int slot = 0; slot < 32; ++slot) {
            const auto frames = many.sentTo(slot);
            const int outputs = modelFor(many.registry.slot(slot).modelIndex).outputChannels;
            ASSERT_EQ(frames.size(), op == GroupOp::Mute ? std::size_t(outputs) + 1 : 2u);
            for (std::size_t i = 1; i < frames.size(); ++i)
                EXPECT_GE(frames[i].t - frames[i - 1].t, 51);
            EXPECT_TRUE(frames.back().request);
            EXPECT_EQ(many.group().outcomes()[static_cast<std::size_t>(slot)].result,
                      GroupResult::Succeeded);
        }
        // The least the pacing allows: a frame every 51 ms, the last answered 1 ms later.
        EXPECT_EQ(alone, 51 * static_cast<Millis>(one.sentTo(0).size() - 1) + 1);
    }
}

// A silent amplifier's status request is asked once more after its time-out and the others are
// done long before; a recall reads the memory first and activates only what arrived.
TEST(GroupOps, SilentAmplifierTimesOutWithoutHoldingTheOthers) {
    Rig rig(2);
    rig.amps[1].mode = Mode::Silent;
    rig.run({0, 1}, req(GroupOp::Recall, 9));
    const auto silent = rig.sentTo(1);
    ASSERT_EQ(silent.size(), 2u); // the read and its one retry, no activation
    EXPECT_EQ(silent[0].kind, static_cast<std::uint8_t>(FrameKind::ReadMemory));
    EXPECT_EQ(silent[1].t - silent[0].t, CommandExchange::kReadTimeout);
    EXPECT_EQ(rig.sentTo(0).back().t, 51);
    EXPECT_EQ(rig.registry.slot(1).currentMemory, 3);
    EXPECT_EQ(fromText8(rig.registry.record(0, 9).name()).substr(0, 2), "M9");
}

// A shell busy elsewhere sends the first request seconds after the operation asked for it: the
// request still gets its whole time-out from when it left, so an amplifier answering within it
// is asked once and the recall goes through.
TEST(GroupOps, ARequestSentLateTimesOutFromItsSending) {
    Rig rig(2);
    rig.startLag = 3000;
    rig.latency = CommandExchange::kReadTimeout - 200;
    rig.run({0, 1}, req(GroupOp::Recall, 9));
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        const auto sent = rig.sentTo(slot);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0].kind, static_cast<std::uint8_t>(FrameKind::ReadMemory));
        // The read was not asked again: the activation followed it.
        EXPECT_NE(sent[1].kind, static_cast<std::uint8_t>(FrameKind::ReadMemory));
        EXPECT_EQ(rig.group().outcomes()[static_cast<std::size_t>(slot)].result,
                  GroupResult::Succeeded);
        EXPECT_EQ(rig.registry.slot(slot).currentMemory, 9);
    }
}

// MUTE addresses the outputs the model has (a 2-channel model gets no frame for a third or
// fourth output), then asks the status; the program's copy counts the amplifier as muted.
TEST(GroupOps, MutesTheOutputsOfEachModel) {
    for (const AmpModel& model : kModels) {
        SCOPED_TRACE(model.name);
        Rig rig(1);
        rig.registry.slot(0).modelIndex = model.index;
        rig.run({0}, req(GroupOp::Mute));
        const auto frames = rig.sentTo(0);
        ASSERT_EQ(frames.size(), std::size_t(model.outputChannels) + 1);
        for (int o = 0; o < 4; ++o)
            EXPECT_EQ(rig.amps[0].muted[std::size_t(o)], o < model.outputChannels) << o;
        EXPECT_EQ(frames.back().code, static_cast<std::uint8_t>(CommandCode::RequestStatus));
        EXPECT_TRUE(rig.registry.slot(0).allMuted());
    }
}

// An activation whose acknowledge is lost is settled by the amplifier's status: one that
// carried it out succeeds, one that did not is refused and the program stays on the memory it
// reports.
TEST(GroupOps, ALostActivationAcknowledgeIsSettledByTheStatus) {
    Rig rig(2);
    for (int i = 0; i < 2; ++i)
        rig.amps[i].mode = Mode::AckLost;
    rig.amps[1].ignoresActivation = true;
    rig.amps[1].currentMemory = 5;
    rig.run({0, 1}, req(GroupOp::Recall, 9));
    EXPECT_EQ(rig.sentTo(0).back().code, static_cast<std::uint8_t>(CommandCode::RequestStatus));
    EXPECT_EQ(rig.registry.slot(0).currentMemory, 9);
    EXPECT_EQ(rig.registry.slot(1).currentMemory, 5);
    EXPECT_EQ(rig.group().message(), "Recall memory 10: 1 of 2 amplifiers done.\n"
                                     "Succeeded: 1\n"
                                     "Refused: 2 \"Rack 2\" (stays on memory 06)");
}

// Locked (unless unlocking), offline, unread and absent amplifiers get nothing and are named;
// unlocking with a password that does not open an amplifier refuses it without a frame.
TEST(GroupOps, SkipsAndNamesWhatItCannotTouch) {
    Rig rig(6);
    rig.registry.slot(1).lockState = kLockLocked;
    rig.registry.slot(2).statusRead = false;
    rig.registry.slot(4).present = false;
    rig.run({0, 1, 2, 3, 4, 5}, req(GroupOp::Standby), {3});
    for (const int slot : {1, 2, 3, 4})
        EXPECT_TRUE(rig.sentTo(slot).empty()) << slot;
    EXPECT_EQ(rig.group().message(), "Standby: 2 of 6 amplifiers done.\n"
                                     "Succeeded: 1, 6\n"
                                     "Skipped: 2 \"Rack 2\" (locked), 3 \"Rack 3\" (not read), "
                                     "4 \"Rack 4\" (offline), 5 \"Rack 5\" (not found)");

    Rig unlock(3);
    for (int i = 0; i < 2; ++i) {
        unlock.registry.slot(i).lockState = kLockLocked;
        unlock.amps[i].lockState = kLockLocked;
    }
    unlock.registry.slot(1).password = {'o', 't', 'h', 'e', 'r', 'p', 'w', 'd'};
    unlock.run({0, 1, 2}, req(GroupOp::Unlock, 0, {}, "secret01"));
    EXPECT_FALSE(unlock.registry.slot(0).locked());
    EXPECT_TRUE(unlock.registry.slot(1).locked());
    EXPECT_TRUE(unlock.sentTo(1).empty());
    EXPECT_EQ(unlock.group().message(), "Unlock: 1 of 3 amplifiers done.\n"
                                        "Succeeded: 1\n"
                                        "Refused: 2 \"Rack 2\" (wrong password)\n"
                                        "Skipped: 3 \"Rack 3\" (not locked)");
}

// A recall by name finds the memory of that name in each amplifier, wherever it is; when one
// of them has none, nothing is sent.
TEST(GroupOps, RecallsByName) {
    Rig rig(2);
    rig.registry.record(0, 7).setName(toText8("Show"));
    rig.registry.record(1, 12).setName(toText8("Show"));
    rig.run({0, 1}, req(GroupOp::Recall, 0, toText8("Show")));
    EXPECT_EQ(rig.registry.slot(0).currentMemory, 7);
    EXPECT_EQ(rig.registry.slot(1).currentMemory, 12);

    Rig missing(2);
    missing.registry.record(0, 7).setName(toText8("Show"));
    missing.run({0, 1}, req(GroupOp::Recall, 0, toText8("Show")));
    EXPECT_TRUE(missing.sent.empty());
    EXPECT_EQ(missing.group().message(),
              "Recall \"Show\": 0 of 2 amplifiers done.\n"
              "Refused: 1 \"Rack 1\" (not every amplifier has that memory), "
              "2 \"Rack 2\" (no memory of that name)");
}

// The message lists each kind of result once.
TEST(GroupOps, OneMessageForTheWholeGroup) {
    Rig rig(4);
    rig.amps[1].mode = Mode::Refusing;
    rig.amps[2].mode = Mode::Silent;
    rig.registry.slot(3).lockState = kLockLocked;
    rig.run({0, 1, 2, 3}, req(GroupOp::Recall, 4));
    EXPECT_EQ(rig.group().message(), "Recall memory 05: 1 of 4 amplifiers done.\n"
                                     "Succeeded: 1\n"
                                     "Refused: 2 \"Rack 2\" (stays on memory 04)\n"
                                     "Timed out: 3 \"Rack 3\" (memory 05 not read)\n"
                                     "Skipped: 4 \"Rack 4\" (locked)");

    // One amplifier's part (a box's own operation) in one sentence.
    const std::vector<std::pair<Mode, std::string>> single{
        {Mode::Answering, "Recall memory 05: amplifier 1 \"Rack 1\" done."},
        {Mode::Refusing, "Recall memory 05: amplifier 1 \"Rack 1\" refused (stays on memory 04)."},
        {Mode::Silent,
         "Recall memory 05: amplifier 1 \"Rack 1\" did not answer (memory 05 not read)."},
    };
    for (const auto& [mode, message] : single) {
        Rig one(1);
        one.amps[0].mode = mode;
        one.run({0}, req(GroupOp::Recall, 4));
        EXPECT_EQ(one.group().amplifierMessage(0), message);
    }
}

} // namespace
} // namespace amp::ops
