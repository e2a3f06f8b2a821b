#pragma once
// The command exchange as a state machine without I/O: which reply the next datagram on the
// command socket is read as (ExchangeState), the time-out deadline, the memory-read retries.
// The shell calls start*() to begin an exchange, onDatagram() for every datagram on the
// command socket and onExpiry() when the time-out timer fires, and carries out the returned
// actions in order. Time is a parameter in milliseconds from any fixed origin.
//
// Replies carry no type, so a reply is recognised only by the state and, here, by its sender:
// - a datagram that arrives while no exchange waits (a reply after its time-out, a duplicate)
//   is ignored, so it can never overwrite a record the user has moved on from;
// - a datagram whose sender is not the exchange's amplifier is ignored;
// - one exchange runs at a time: start*() while busy() refuses (returns no actions); the shell
//   waits for the running exchange to end first;
// - a datagram is read as the awaited reply when it holds that reply's fields (replyFits): at
//   least as long as the bytes read from it, padded to any length (many firmwares answer from
//   one 64-byte buffer); the identity and memory-names replies have a fixed 64 bytes;
// - before every request the shell drops what is already queued on the command socket
//   (action::DropPending): those datagrams answer earlier requests;
// - an amplifier is never sent a different request while an earlier one may still be
//   answered: a request asked again and then answered may get a second answer, as late as the
//   first came; one that got no answer may still get one within another time-out; and no
//   request leaves sooner than 51 ms after the one before, nor 50 ms after its reply, so a
//   duplicate of that reply has arrived (and is dropped) before the next request goes out. The next
//   request to that amplifier waits (holding, a StartTimeout without a send) until then, and
//   what arrives meanwhile is ignored. So a reply later than its time-out is never read as the
//   answer to another request.
//
// A request that changes nothing in the amplifier (memory read, identity chain, memory names)
// is asked once more when its time-out runs out; the start-up exchanges (identity chain,
// memory names) end silently on their final time-out, so the start-up can name the amplifier
// once. A memory write, activation or save is refused, with a message, for an amplifier whose
// status (its current memory) was never reported.
//
// An acknowledge whose result bytes are not both zero ends its exchange as refused
// (action::Ended::refused): the amplifier did not store, activate or save the memory. A quiet
// memory exchange shows no message of its own (time-out, failed checks): an operation of many
// exchanges reports their outcome once.

#include "ExchangeAction.h"
#include "Timing.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace amp {

class AmpRegistry;

using Millis = std::int64_t;

enum class ExchangeState : std::uint8_t {
    Status = 0,       // StatusReply: store, then ask for the device name
    Identity = 1,     // IdentityReply: store, then ask for the status
    DeviceName = 2,   // DeviceNameReply: store; end
    MemoryData = 3,   // MemoryData: check and store, or retry; end on success
    WriteAck = 6,     // Acknowledge of a memory write: log; end
    ActivateAck = 12, // Acknowledge of a memory activation: log; end
    SaveAck = 13,     // Acknowledge of a memory save: log; end
    MemoryNames = 18, // MemoryNamesReply: store; end
};

// The least length of the reply awaited in `state`: the bytes its fields take (status 10,
// device name 23, acknowledges 2), or its fixed length (identity and memory names 64). Memory
// data: 0, a wrong length counts as a failed check and is asked again.
std::size_t replyMinimum(ExchangeState state);
// Whether a datagram of `length` bytes can be the reply awaited in `state`: at least its
// minimum, at most the datagram limit.
bool replyFits(ExchangeState state, std::size_t length);

class CommandExchange {
public:
    // Time-outs in (unscaled) milliseconds; the values live in Timing.h.
    static constexpr int kReadTimeout = kReadTimeoutMs;
    static constexpr int kWriteTimeout = kWriteTimeoutMs;
    static constexpr int kActivateTimeout = kActivateTimeoutMs;
    static constexpr int kSaveTimeout = kSaveTimeoutMs;
    static constexpr int kStartupTimeout = kStartupTimeoutMs;
    static constexpr int kMaxCrcFailures = 4;
    static constexpr int kTimeoutRetries = 1; // requests asked again after their time-out
    static constexpr Millis kQuietMargin = kQuietMarginMs;
    static constexpr Millis kPacing = kPacingMs;
    static constexpr Millis kReplySettle = kReplySettleMs;

    // Reads slot addresses, records to write and the model index from the registry; all
    // changes go out as store actions.
    explicit CommandExchange(const AmpRegistry& registry) : registry_(registry) {}

    // `quiet`: no message of its own when it fails (the caller reports it, as the start-up
    // does in its one message).
    Actions startRead(int slot, int memory, Millis now, bool quiet = false);
    Actions startWrite(int slot, int memory, Millis now);
    Actions startActivate(int slot, int memory, Millis now);
    Actions startSave(int slot, int memory, Millis now);
    // A quiet memory exchange: state MemoryData (read), WriteAck, ActivateAck or SaveAck.
    Actions startQuiet(ExchangeState state, int slot, int memory, Millis now);
    Actions startIdentify(int slot, Millis now);                // identity -> status -> name
    Actions startMemoryNames(int slot, int memory, Millis now); // memory even, 0..62
    // The status alone (current memory, lock, password), quietly, with the read time-out and
    // its one retry: how an operation of unanswered commands learns that they arrived.
    Actions startStatus(int slot, Millis now);

    // A datagram on the command socket from `sender` (dotted IPv4 text).
    Actions onDatagram(std::span<const std::uint8_t> datagram, std::string_view sender, Millis now);
    // The time-out timer fired at `now`; nothing happens before the deadline or when idle.
    Actions onExpiry(Millis now);
    // The request asked for last left at `t`, later than the time it was asked at (a shell
    // that queues it, or is slow to send it): its time-out and its settling run from then, so
    // a slow sender never shortens the amplifier's time to answer.
    void requestLeftAt(Millis t);

    bool busy() const { return busy_; }
    ExchangeState state() const { return state_; }
    bool holding() const { return busy_ && holding_; }
    std::optional<Millis> expiry() const { return busy_ ? std::optional(deadline_) : std::nullopt; }
    int crcFailures() const { return crcFailures_; }
    int ignoredReplies() const { return ignored_; } // datagrams that fitted no awaited reply
    int slot() const { return slot_; }
    int memory() const { return memory_; }

private:
    Actions begin(ExchangeState state, int slot, int memory, int timeoutMs, Millis now);
    // Sends the current state's request with its time-out, or holds it until the amplifier's
    // earlier requests can no longer be answered.
    void launch(Actions& out, int timeoutMs, Millis now);
    void restartTimeout(Actions& out, int ms, Millis now);
    void request(Actions& out, Millis now); // (re)sends the request of the current state
    // The current request is over (answered or not): how long its amplifier stays quiet.
    void settle(Millis now, bool answered);
    Actions refuseUnread(int slot) const;
    void end(Actions& out, bool success, Millis now);
    // An acknowledge of a write, activation or save: logged under `label`, the exchange ended.
    void onAcknowledge(Actions& out, std::span<const std::uint8_t> datagram, const char* label,
                       Millis now);
    void onMemoryData(Actions& out, std::span<const std::uint8_t> datagram, Millis now);
    void onIdentity(Actions& out, std::span<const std::uint8_t> datagram, Millis now);
    void onStatus(Actions& out, std::span<const std::uint8_t> datagram, Millis now);

    const AmpRegistry& registry_;
    bool busy_ = false;
    ExchangeState state_ = ExchangeState::Status;
    int slot_ = 0;
    int memory_ = 0;
    int crcFailures_ = 0;
    int retries_ = 0;         // time-out retries of the current request
    bool quiet_ = false;      // start-up exchange: no message on its final time-out
    bool statusOnly_ = false; // the status reply ends the exchange (no device name after it)
    bool holding_ = false;    // the request waits for the amplifier's quiet time to pass
    int timeoutMs_ = 0;       // the current request's time-out
    int sends_ = 0;           // copies of the current request sent
    int answered_ = 0;        // datagrams taken as its reply
    Millis firstSent_ = 0, lastSent_ = 0;
    // Per amplifier address: until when a reply to an earlier request may still arrive.
    std::map<std::uint32_t, Millis> quietUntil_;
    int ignored_ = 0;
    Millis deadline_ = 0;
    std::string address_;                       // the slot's address when the exchange started
    std::optional<std::uint32_t> addressValue_; // the same, parsed: replies must come from it
};

// "Reading Memory: 05 from IP: 192.168.0.7" and its kin; memory counts from 0.
std::string progressText(ExchangeState state, int memory, std::string_view ip);

} // namespace amp
