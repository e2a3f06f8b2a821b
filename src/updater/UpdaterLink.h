#pragma once
// The updater's link to its one amplifier as a state machine without I/O. It holds the link
// state (amplifier address, discovery state, expected reply, the wait in progress, memory
// retries, send length, the last status block), builds every frame the link itself sends and
// reads every datagram; the Qt shell carries out the returned actions in order, feeds back the
// datagrams of its three sockets and calls onExpiry() when the deadline passes. Time is a
// parameter in milliseconds from any fixed origin.
//
// Replies carry no type, so a datagram on the command socket is taken only
// - from the amplifier address (anything else is stray);
// - while a request waits for its reply, and only as that reply: nothing is read between waits,
//   so a duplicate or a reply after its time-out never shows as anything;
// - when it holds the fields read from it (at least that long; amplifiers may pad any reply, to
//   64 bytes for instance);
// - and never as the answer to another request than the one it answers: right before each
//   request the shell drops what the amplifier sent and the program has not yet read
//   (DropPending), and a request is not sent while an earlier, different one may still be
//   answered, nor sooner than kSettle after an answer (a duplicate sent right behind it lands
//   and is dropped). A copy of a request sent again may be answered twice (the second answer as
//   late as the first came); a request that got no answer may still get one within two of its
//   time-outs. Until then the next request is held (a StartTimer without a send) and what
//   arrives is ignored. Asking the same request again needs no such wait: any answer to it is
//   the right one.
//
// Every request that waits for an answer is bounded: a wait ends with action::Ended once, on
// its reply or at its deadline, so a lost datagram can never hold the program. One wait runs at
// a time; a start while another waits is refused with Ended{Busy} and sends nothing.
//
// The lock state, password and name the amplifier reported since the last announcement taken
// are kept (reportedLock(), reportedName()): the factory section writes back only those, or
// values the user gave.

#include "CommandFrame.h"
#include "FlashFrames.h"
#include "MemoryImage.h"
#include "StatusRecord.h"
#include "UpdaterViews.h"
#include "UpgradeSequence.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace amp {

using Millis = std::int64_t;

enum class ExpectedReply : std::uint8_t {
    None,
    Identity,
    MemoryCrc,
    FlashAccess,
    FlashPage,
    FlashErase,
    LockStatus,
    Name,
    SensorDetect
};

// How a wait ended.
enum class Outcome : std::uint8_t {
    Ok,       // the reply arrived (for a memory: the amplifier found its CRC correct)
    TimedOut, // no reply before the deadline
    Failed,   // a memory: 4 transmissions without a correct CRC (or without any answer)
    Skipped,  // a memory: an earlier one used up the retries of this run, nothing was sent
    Busy      // another wait was running; nothing was sent
};

// The sockets, each with its amplifier port.
enum class Channel : std::uint8_t {
    Command,  // UDPCOM, local 30305 -> amplifier 2861
    Metering, // UDPVU, local 30306 -> amplifier 2862
    Reset     // UDP1, local 1110 -> amplifier 69
};

namespace flashaction {

// Send these bytes to the amplifier on this channel.
struct Send {
    Channel channel = Channel::Command;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Send&, const Send&) = default;
};
// The wait's deadline is now `at`; the shell arms its timer for it.
struct StartTimer {
    Millis at = 0;
    friend bool operator==(const StartTimer&, const StartTimer&) = default;
};
struct StopTimer {
    friend bool operator==(const StopTimer&, const StopTimer&) = default;
};
// Drop what arrived on the command socket and has not been read: it answers earlier requests.
struct DropPending {
    friend bool operator==(const DropPending&, const DropPending&) = default;
};
struct Log { // a diagnostic log line, UTF-8
    std::string line;
    friend bool operator==(const Log&, const Log&) = default;
};
struct ShowIdentity {
    IdentityView view;
    friend bool operator==(const ShowIdentity&, const ShowIdentity&) = default;
};
struct ShowLock {
    LockView view;
    friend bool operator==(const ShowLock&, const ShowLock&) = default;
};
struct ShowName { // 8-bit text, at most 23 characters
    std::string name8;
    friend bool operator==(const ShowName&, const ShowName&) = default;
};
struct ShowSensors {
    SensorView view;
    friend bool operator==(const ShowSensors&, const ShowSensors&) = default;
};
// "Writing address: 0x..." and the progress bar at the page's address.
struct ShowFlashAddress {
    std::uint32_t address = 0;
    friend bool operator==(const ShowFlashAddress&, const ShowFlashAddress&) = default;
};
// "Sending Memory: 05 to IP: ...", UTF-8.
struct ShowMemoryProgress {
    std::string text;
    friend bool operator==(const ShowMemoryProgress&, const ShowMemoryProgress&) = default;
};
struct Ended {
    Outcome outcome = Outcome::Ok;
    friend bool operator==(const Ended&, const Ended&) = default;
};

} // namespace flashaction

using FlashAction =
    std::variant<flashaction::Send, flashaction::StartTimer, flashaction::StopTimer,
                 flashaction::DropPending, flashaction::Log, flashaction::ShowIdentity,
                 flashaction::ShowLock, flashaction::ShowName, flashaction::ShowSensors,
                 flashaction::ShowFlashAddress, flashaction::ShowMemoryProgress,
                 flashaction::Ended>;
using FlashActions = std::vector<FlashAction>;

class UpdaterLink {
public:
    // Limits of the waits, unscaled milliseconds.
    static constexpr int kReplyWait = 1000;     // identity, status, name, sensors: each copy
    static constexpr int kCheckTimeout = 2000;  // the responsiveness check
    static constexpr int kMemoryTimeout = 5000; // one memory transmission
    static constexpr int kFlashTimeout = 2000;  // flash access on/off and one page
    static constexpr int kEraseTimeout = 5000;  // one sector erase
    static constexpr int kMaxMemoryTransmissions = 4;
    // A request of Discover (or the sensor request) is asked once more when its wait runs out.
    static constexpr int kReplyTransmissions = 2;
    // A flash request (access, erase, page) is sent up to three more times when it is not
    // acknowledged or refused: writing a page again with the same data is harmless.
    static constexpr int kFlashTransmissions = 4;
    static constexpr Millis kQuietMargin = 250; // least time added to a quiet wait
    // After an answer the next request waits this long, so that a copy of the answer sent
    // right behind it (a duplicate) has landed and is dropped before the request leaves. The
    // pause after each flash page is as long: the DSP write does not get slower.
    static constexpr Millis kSettle = 10;
    // The least lengths of the replies: the bytes read from them (the identity has a fixed 64).
    static constexpr std::size_t kIdentityLength = 64;
    static constexpr std::size_t kStatusLength = 10; // memory, lock, 8-byte password
    static constexpr std::size_t kNameLength = 23;
    static constexpr std::size_t kAcknowledgeLength = 2;
    static constexpr std::size_t kSensorLength = 4;

    explicit UpdaterLink(char decimalSeparator = ',') : separator_(decimalSeparator) {}

    // ---- discovery
    // Opens the listening window: the next announcement longer than 8 bytes is taken.
    void startListening() { listening_ = true; }
    // An announcement on the discovery socket. Taken while listening: the sender becomes the
    // amplifier address and listening ends. The log lines come with it.
    struct Heard {
        TakenAnnouncement taken;
        FlashActions log;
    };
    std::optional<Heard> onAnnouncement(std::span<const std::uint8_t> datagram,
                                        std::string_view sender);
    bool listening() const { return listening_; }
    bool amplifierFound() const { return found_; }
    const std::string& amplifierAddress() const { return address_; }

    // What the amplifier reported since the last announcement taken; nothing when its reply
    // did not come.
    const std::optional<ReportedLock>& reportedLock() const { return reportedLock_; }
    const std::optional<std::string>& reportedName() const { return reportedName_; } // 8-bit

    // ---- commands without a wait
    // The frame the window builds its commands in (factory record, lock, name, metering).
    CommandFrame& frame() { return frame_; }
    // The first 64 bytes of the frame with byte 0 = kind. Expects no reply.
    FlashActions sendCommand(FrameKind kind);
    // 64 zero bytes to the metering port: subscribes this host to the status stream.
    FlashActions subscribeMetering() const;
    // "R" to the amplifier's port 69: the amplifier restarts into its boot loader.
    FlashActions requestReset() const;

    // ---- waits, each ending with Ended
    // The identity, status and name requests of Discover and the sensor request: each copy
    // waits up to kReplyWait for its reply, and the request is asked once more.
    FlashActions startRequest(ExpectedReply which, Millis now);
    // Identity request with its 2 s limit: Ended{Ok} when the amplifier answered.
    FlashActions startCheck(Millis now);
    // Flash access on (262-byte frame; later flash frames travel with 262 bytes) or off (64).
    // Each of the three is sent again when not acknowledged in time or refused (an acknowledge
    // other than 00 00), up to kFlashTransmissions in all; then Ended{TimedOut} or {Failed}.
    FlashActions startFlashAccess(bool on, Millis now);
    FlashActions startEraseSector(std::uint32_t address, Millis now);
    FlashActions startWriteFlashPage(std::uint32_t address,
                                     std::span<const std::uint8_t, FlashFrame::kPageSize> page,
                                     Millis now);
    // The record into memory index 0..63: the memory header, then the record with its CRC;
    // again on a CRC error or a missing answer, at most 4 transmissions. Once a memory has
    // failed, later ones of this link are skipped (Ended{Skipped}) without sending anything.
    FlashActions startSendMemory(int index, const MemoryImage& record, Millis now);

    // A datagram on the command socket.
    FlashActions onDatagram(std::span<const std::uint8_t> datagram, std::string_view sender,
                            Millis now);
    // The deadline passed (nothing happens before it or while no wait runs).
    FlashActions onExpiry(Millis now);

    bool waiting() const { return wait_ != Wait::None; }
    // The running wait's request is held until an earlier request can no longer be answered.
    bool holding() const { return waiting() && holding_; }
    std::optional<Millis> deadline() const;
    ExpectedReply expected() const { return expected_; }
    int memoryRetries() const { return memoryRetries_; }
    std::size_t sendLength() const { return sendLength_; }

    // ---- status stream
    // A datagram on the metering socket: kept as the status block when it comes from the
    // amplifier, holds at least 50 bytes and byte 49 is not 0xFF. True when kept.
    bool onStatusDatagram(std::span<const std::uint8_t> datagram, std::string_view sender);
    const StatusRecord& statusBlock() const { return status_; }

private:
    enum class Wait : std::uint8_t { None, Reply, Check, Flash, Memory };

    using Datagrams = std::vector<std::vector<std::uint8_t>>;
    // Starts a wait for the reply to `request` (sent now, or once the quiet time is over).
    FlashActions begin(Wait wait, ExpectedReply expected, int timeoutMs, int transmissions,
                       Datagrams request, Millis now);
    void transmit(FlashActions& out, Millis now); // (re)sends the request with its deadline
    // The wait failed once (no answer in time, a refusal): sends again while transmissions
    // are left; true when it did.
    bool again(FlashActions& out, Millis now, const std::string& why);
    void end(FlashActions& out, Outcome outcome, Millis now);
    void memoryFailed(FlashActions& out, Millis now);
    // The least length of the awaited reply.
    static std::size_t replyLength(ExpectedReply which);

    char separator_;
    bool listening_ = false;
    bool found_ = false;
    std::string address_;
    ExpectedReply expected_ = ExpectedReply::None;
    Wait wait_ = Wait::None;
    Millis deadline_ = 0;
    bool holding_ = false;
    Datagrams request_; // what one transmission of the running request sends
    int timeoutMs_ = 0;
    int transmissions_ = 0; // the most the running request may be sent
    int sends_ = 0;         // copies of the running request sent
    int answered_ = 0;      // datagrams taken as their answers
    Millis firstSent_ = 0, lastSent_ = 0;
    Millis quietUntil_ = 0; // until when an earlier request may still be answered
    std::optional<ReportedLock> reportedLock_;
    std::optional<std::string> reportedName_;
    CommandFrame frame_;
    FlashFrame flash_;
    std::size_t sendLength_ = FlashFrame::kShortSize;
    std::uint32_t flashAddress_ = 0;
    std::string flashWhat_; // "page 0x0100", "erase 0x010000", "access on" in log lines
    int memoryRetries_ = 0;
    int memoryIndex_ = 0;
    MemoryImage memory_;
    StatusRecord status_ = StatusRecord::defaults();
};

} // namespace amp
