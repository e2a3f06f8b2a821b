#pragma once
// The updater's link to its one amplifier as a state machine without I/O. It holds the link
// state (amplifier address, discovery state, expected reply, the wait in progress, memory
// retries, send length, the last status block), builds every frame the link itself sends and
// reads every datagram; the Qt shell carries out the returned actions in order, feeds back the
// datagrams of its three sockets and calls onExpiry() when the deadline passes. Time is a
// parameter in milliseconds from any fixed origin.
//
// Replies carry no type: a datagram on the command socket is read as the expected reply, set
// by the last request. Only datagrams from the amplifier address count; others are stray.
//
// Every request that waits for an answer is bounded: a wait ends with action::Ended once, on
// its reply or at its deadline, so a lost datagram can never hold the program. One wait runs at
// a time; a start while another waits is refused with Ended{Busy} and sends nothing.

#include "CommandFrame.h"
#include "FlashFrames.h"
#include "MemoryImage.h"
#include "StatusRecord.h"
#include "UpdaterViews.h"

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
                 flashaction::Log, flashaction::ShowIdentity, flashaction::ShowLock,
                 flashaction::ShowName, flashaction::ShowSensors, flashaction::ShowFlashAddress,
                 flashaction::ShowMemoryProgress, flashaction::Ended>;
using FlashActions = std::vector<FlashAction>;

class UpdaterLink {
public:
    // Limits of the waits, unscaled milliseconds.
    static constexpr int kReplyWait = 200;      // identity, status and name during Discover
    static constexpr int kCheckTimeout = 2000;  // the responsiveness check
    static constexpr int kMemoryTimeout = 5000; // one memory transmission
    static constexpr int kFlashTimeout = 2000;  // flash access on/off and one page
    static constexpr int kEraseTimeout = 5000;  // one sector erase
    static constexpr int kMaxMemoryTransmissions = 4;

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

    // ---- commands without a wait
    // The frame the window builds its commands in (factory record, lock, name, metering).
    CommandFrame& frame() { return frame_; }
    // The first 64 bytes of the frame with byte 0 = kind. Leaves the expected reply alone.
    FlashActions sendCommand(FrameKind kind);
    // The sensor request: expected reply SensorDetect, no wait.
    FlashActions requestSensors();
    // 64 zero bytes to the metering port: subscribes this host to the status stream.
    FlashActions subscribeMetering() const;
    // "R" to the amplifier's port 69: the amplifier restarts into its boot loader.
    FlashActions requestReset() const;

    // ---- waits, each ending with Ended
    // Identity, status and name requests of Discover: each waits up to kReplyWait for its
    // reply, so a late reply is not read as the answer to the next request.
    FlashActions startRequest(ExpectedReply which, Millis now);
    // Identity request with its 2 s limit: Ended{Ok} when the amplifier answered.
    FlashActions startCheck(Millis now);
    // Flash access on (262-byte frame; later flash frames travel with 262 bytes) or off (64).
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

    FlashActions begin(Wait wait, ExpectedReply expected, int timeoutMs, Millis now);
    void end(FlashActions& out, Outcome outcome);
    FlashActions sendFlash() const; // the flash frame, send-length bytes
    void sendMemory(FlashActions& out, Millis now);
    void memoryFailed(FlashActions& out, Millis now);

    char separator_;
    bool listening_ = false;
    bool found_ = false;
    std::string address_;
    ExpectedReply expected_ = ExpectedReply::None;
    Wait wait_ = Wait::None;
    Millis deadline_ = 0;
    CommandFrame frame_;
    FlashFrame flash_;
    std::size_t sendLength_ = FlashFrame::kShortSize;
    std::uint32_t flashAddress_ = 0;
    int memoryRetries_ = 0;
    int memoryIndex_ = 0;
    MemoryImage memory_;
    StatusRecord status_ = StatusRecord::defaults();
};

} // namespace amp
