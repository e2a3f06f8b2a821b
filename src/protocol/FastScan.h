#pragma once
// The start-up reads of the amplifiers, as a state machine without I/O, one after the other or
// all at once (ampdesk --fast-scan). Each amplifier's reads run through a command exchange:
// identity -> status -> name, then the 32 memory-name requests when its status arrived, then
// (when asked for) its current memory; one exchange at a time, with the same time-outs,
// retries and messages. One after the other, every amplifier waits until the one before it is
// read, and all share one exchange and one pause: no frame goes out until more than 50 ms
// after the previous one. At once, the amplifiers do not wait for each other, and each one is
// paced on its own: no frame goes to an amplifier until more than 50 ms after the previous one
// to it.
//
// Replies are told apart by their sender: a datagram goes to the exchange of the amplifier
// whose address sent it, which reads it only as the reply it awaits and ignores it while it
// awaits nothing. Slots that name the same address (a scene can) are read one after the
// other through one exchange. What an amplifier sends before its next request has left answers
// an earlier one and is dropped: the scan ignores what it is given meanwhile, and right before
// each request it asks the shell (a DropPending with that amplifier's slot) to drop what that
// amplifier sent and the shell has not yet read. Nothing is dropped wholesale, as the serial
// exchanges do before each request: here that would drop the other amplifiers' replies.
//
// Times are whole milliseconds from any fixed origin, read by truncation: a difference of 51
// is the least that guarantees 50 real ones, so that is the pacing step.
//
// The shell applies each store action to the registry before its next call (a step reads from
// the registry whether the status arrived and which memory is current), drops what is queued
// from the slot's amplifier on a DropPending, sends every SendCommand at once and without a
// pause, and calls onTimer() when nextWake() comes.

#include "CommandExchange.h"
#include "ScanReport.h"
#include "Session.h"
#include "Timing.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace amp {

// An action of one amplifier's reads; slot -1 for the scan as a whole. A progress with a slot
// says that amplifier has just been read.
struct ScanAction {
    int slot = -1;
    Action action;
};
using ScanActions = std::vector<ScanAction>;

class FastScan {
public:
    static constexpr int kFramePause = kFramePauseMs;
    static constexpr Millis kPacing = kPacingMs; // see the header: truncated times

    struct Plan {
        // SetMetering off before the first identity request to each address (at once).
        bool meteringOffFirst = false;
        bool currentMemory = false; // read the current memory after the names
        // Read all 64 memories after the identity chain instead of the names (a backup): in
        // order, each with its CRC check and retries, stopping at the first one that cannot
        // be read (a library with a gap is worth nothing).
        bool memories = false;
        ScanPacing pacing = ScanPacing::AtOnce;
    };

    // The amplifiers of `slots`, read as `plan` says; addresses come from the registry.
    FastScan(const AmpRegistry& registry, std::vector<int> slots, Plan plan);
    ~FastScan();

    ScanActions start(Millis now);
    // A datagram on the command socket from `sender` (dotted IPv4 text).
    ScanActions onDatagram(std::span<const std::uint8_t> datagram, std::string_view sender,
                           Millis now);
    // Sends the requests whose pause is over and times out the exchanges whose deadline came.
    ScanActions onTimer(Millis now);
    // When onTimer() has something to do next; none once every amplifier is read.
    std::optional<Millis> nextWake() const;
    // The shell's word that the last frame to `slot` left at `t`, read after the send returned:
    // the amplifier's pause, and the time-out of the request that frame carried, run from
    // then, however long the send was delayed.
    void sentAt(int slot, Millis t);

    bool done() const { return finished_ == static_cast<int>(amps_.size()); }
    int finished() const { return finished_; }
    int total() const { return static_cast<int>(amps_.size()); }
    // When the latest frame of all left; none before the first.
    std::optional<Millis> lastSent() const;
    // One per amplifier, in the order of `slots`; complete once done().
    std::vector<ScanOutcome> outcomes() const;
    // At once: "amplifiers read: 12 of 32"; one after the other, the amplifier being read and
    // its name pairs read so far: "amplifier 3 of 8, names 12/32". Reading memories, at once:
    // "amplifiers read: 12 of 32, memories 40 of 64", the memories of the amplifier furthest
    // behind among those still being read.
    std::string progress() const;

private:
    enum class Step : std::uint8_t { Identify, MemoryNames, Memories, CurrentMemory, Done };
    struct Amp {
        int slot = 0;
        std::optional<std::uint32_t> address;
        // Slots that name one amplifier share its exchange and are read one after the other:
        // its replies cannot tell them apart. `after` is the slot read before this one.
        std::shared_ptr<CommandExchange> exchange;
        std::optional<std::size_t> after;
        bool started = false;
        bool active() const { return started && step != Step::Done; }
        Step step = Step::Identify;
        int memory = 0; // the memory-name pair asked for
        int number = 0; // 1-based, in the order of the slots
        std::optional<Millis> lastSent;
        bool lastWasRequest = false;             // the last frame sent was the exchange's request
        std::vector<action::SendCommand> outbox; // requests waiting for their pause
        ScanOutcome outcome;
    };

    // The earliest time a frame may go to the amplifier.
    bool serial() const { return plan_.pacing == ScanPacing::Serial; }
    std::string serialProgress(const Amp& amp, int pairs) const;
    static Millis sendTime(const Amp& amp, Millis now);
    void take(Amp& amp, const Actions& actions, Millis now, ScanActions& out);
    void next(Amp& amp, bool success, Millis now, ScanActions& out);
    void startAmp(Amp& amp, Millis now, ScanActions& out);
    static void flush(Amp& amp, Millis now, ScanActions& out);

    const AmpRegistry& registry_;
    Plan plan_;
    std::vector<Amp> amps_;
    int finished_ = 0;
};

} // namespace amp
