#pragma once
// One operation (mute, unmute, standby, on, memory recall, lock, unlock) on a set of amplifiers
// at once, as a state machine without I/O in the style of the reads at once (FastScan): the
// amplifiers do not wait for each other, and each one is paced on its own: one request at a
// time, and no frame to an amplifier until more than 50 ms (51 on the truncating clock) after
// the previous one to it.
//
// What each amplifier gets:
// - mute / unmute: SetChannelEnable for each output its model has (two or four), then a status
//   request;
// - standby / on: SetStandby, then a status request;
// - lock / unlock: SetLock (lock state and password field), then a status request, whose lock
//   state says whether the amplifier took it;
// - rename / rename memory: SetDeviceName or SetMemoryName with the new name, then a status
//   request;
// - recall: a read of the memory (so the program holds the settings it is about to show),
//   then its activation; when the activation's acknowledge does not come, a status request:
//   an amplifier that carried it out reports that memory as its current one, and the program
//   follows what it reports either way.
// The settings are not answered by the amplifier; the status request after them is: it shows
// the amplifier heard the frames sent before it. The program's copy of an amplifier (mutes,
// standby, lock, current memory) changes only once that amplifier answered; one that refused
// or stayed silent keeps what the program held.
//
// Amplifiers that are locked (except for unlock), offline, not read at start-up or not present
// are skipped and named, and so is a slot sharing its address with an earlier one (their
// replies could not be told apart). In demo mode nothing is sent: every amplifier not skipped
// succeeds at once.
//
// The shell applies every store action (applyGroupStore, then the exchange stores) before its
// next call, sends each SendFrame and exchange request at once, drops what the slot's amplifier
// sent before each request on a DropPending, calls onTimer() when nextWake() comes and sentAt()
// after each send.

#include "CommandExchange.h"
#include "CommandFrame.h"
#include "SecurityLock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace amp {
class AmpRegistry;
}

namespace amp::ops {

enum class GroupOp : std::uint8_t {
    Mute,
    Unmute,
    Standby,
    On,
    Recall,
    Lock,
    Unlock,
    Rename,      // the amplifier's name
    RenameMemory // the name of `memory`
};

// What the user asked for.
struct GroupRequest {
    GroupRequest() = default;
    explicit GroupRequest(GroupOp what) : op(what) {}
    GroupOp op = GroupOp::Mute;
    int memory = 0;       // recall: the memory (from 0) when no name is given
    std::string name;     // recall by name (8-bit): each amplifier's memory of that name;
                          // rename: the new name (8-bit)
    std::string password; // lock: the new password (8 characters); unlock: the typed one
};

// What became of one amplifier.
enum class GroupResult : std::uint8_t { Succeeded, Refused, TimedOut, Skipped };

struct GroupOutcome {
    int slot = 0;
    GroupResult result = GroupResult::Skipped;
    std::string reason;         // why it was skipped or refused ("locked", "wrong password")
    bool memoryNotRead = false; // recall: the memory's settings could not be read
    friend bool operator==(const GroupOutcome&, const GroupOutcome&) = default;
};

// The actions of the operation beside the exchange's own (amp::Action).
struct SendFrame { // the frame to the slot's command port, no pause of the shell's own
    int slot = 0;
    CommandFrame frame;
    friend bool operator==(const SendFrame&, const SendFrame&) = default;
};
struct StoreMutes { // every output of the slot muted or not
    int slot = 0;
    bool muted = false;
    friend bool operator==(const StoreMutes&, const StoreMutes&) = default;
};
struct StoreStandby { // the standby byte as the status record holds it (0 on, 1 standby)
    int slot = 0;
    std::uint8_t value = 0;
    friend bool operator==(const StoreStandby&, const StoreStandby&) = default;
};
struct StoreCurrentMemory {
    int slot = 0;
    int memory = 0;
    friend bool operator==(const StoreCurrentMemory&, const StoreCurrentMemory&) = default;
};
struct StoreLock { // demo mode: the lock state and password field, as nothing can answer
    int slot = 0;
    std::uint8_t lockState = 0;
    PasswordField password{};
    friend bool operator==(const StoreLock&, const StoreLock&) = default;
};

struct StoreMemoryName {
    int slot = 0;
    int memory = 0;
    std::string name8;
    friend bool operator==(const StoreMemoryName&, const StoreMemoryName&) = default;
};

using GroupStep = std::variant<Action, SendFrame, StoreMutes, StoreStandby, StoreCurrentMemory,
                               StoreLock, StoreMemoryName>;
struct GroupAction {
    int slot = -1;
    GroupStep step;
};
using GroupActions = std::vector<GroupAction>;

// Carries out a store action of the operation on the registry (the group's own stores and the
// exchange's); false for any other action.
bool applyGroupStore(AmpRegistry& registry, const GroupAction& action);

// The memory named `name8` in each of `slots` (the first of that name); none when one of them
// has no memory of that name.
std::optional<std::vector<int>> memoriesNamed(const AmpRegistry& registry,
                                              std::span<const int> slots, std::string_view name8);

class GroupRun {
public:
    static constexpr Millis kPacing = kPacingMs;

    // `offline`: the slots whose status stream stopped. A recall by a name that not every
    // amplifier taking part has refuses them all (see message()).
    GroupRun(const AmpRegistry& registry, std::vector<int> slots, GroupRequest request,
             const std::set<int>& offline = {});
    ~GroupRun();
    GroupRun(const GroupRun&) = delete;
    GroupRun& operator=(const GroupRun&) = delete;

    GroupActions start(Millis now);
    // A datagram on the command socket from `sender` (dotted IPv4 text).
    GroupActions onDatagram(std::span<const std::uint8_t> datagram, std::string_view sender,
                            Millis now);
    // Sends what waited for its pause and times out the exchanges whose deadline came.
    GroupActions onTimer(Millis now);
    std::optional<Millis> nextWake() const;
    // The last frame to `slot` left at `t` (read after the send returned).
    void sentAt(int slot, Millis t);

    bool done() const;
    // When the latest frame of all left; none before the first.
    std::optional<Millis> lastSent() const;
    // One per slot, in the order given.
    std::vector<GroupOutcome> outcomes() const;
    // The one message: what the operation was and which amplifiers succeeded, were refused,
    // timed out or were skipped (8-bit names as the registry holds them, turned to UTF-8).
    std::string message() const;
    // What became of `slot` in one sentence (a box's own operation): "Recall memory 05:
    // amplifier 1 \"Rack\" refused (stays on memory 04)."
    std::string amplifierMessage(int slot) const;

private:
    enum class Stage : std::uint8_t { Settings, Confirm, Read, Activate, Check, Done };
    struct Amp {
        int slot = 0;
        std::optional<std::uint32_t> address;
        std::unique_ptr<CommandExchange> exchange;
        Stage stage = Stage::Done;
        int memory = 0; // recall
        std::optional<Millis> lastSent;
        bool lastWasRequest = false;                // the last frame sent was the exchange's
        std::vector<GroupStep> outbox;              // frames waiting for their pause
        std::optional<std::uint8_t> reportedLock;   // the lock state its status reply gave
        std::optional<std::uint8_t> reportedMemory; // the current memory its status reply gave
        GroupOutcome outcome;
    };

    static Millis sendTime(const Amp& amp, Millis now);
    void take(Amp& amp, const Actions& actions, Millis now, GroupActions& out);
    void next(Amp& amp, const action::Ended& end, Millis now, GroupActions& out);
    void finish(Amp& amp, GroupResult result, std::string reason, GroupActions& out);
    void succeed(Amp& amp, GroupActions& out);
    void flush(Amp& amp, Millis now, GroupActions& out);
    std::vector<GroupStep> settingFrames(const Amp& amp) const;
    std::optional<std::string> skipReason(int slot, const std::set<int>& offline) const;

    const AmpRegistry& registry_;
    GroupRequest request_;
    std::vector<Amp> amps_;
};

// "Mute all outputs", "Recall memory 05", "Recall \"Show\"", ...
std::string groupOpText(const GroupRequest& request);

} // namespace amp::ops
