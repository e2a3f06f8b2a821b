#pragma once
// The start-up up to the end of the reads, as one procedure without I/O: a first pause, the
// listening window that collects the amplifiers' announcements, the heard amplifiers placed
// into the registry (a loaded scene's slots first), the reads of every heard amplifier (one
// after the other or all at once, see FastScan) and one result. When nobody is heard, or
// there is no host address to listen on, it ends in demo mode after a last pause with its
// message; demo mode chosen at the start sends and waits for nothing.
//
// Time is a value, whole milliseconds as FastScan reads them. The shell calls start(), feeds
// announcements (onAnnouncement) and datagrams on the command socket (onDatagram), tells when
// each frame left (sentAt), calls onTimer() when nextWake() comes, and performs the actions
// in their order. The procedure keeps the registry itself: the placement, every store of the
// reads and demo mode are applied before it returns, so no store action reaches the shell.

#include "Discovery.h"
#include "FastScan.h"
#include "ScanReport.h"
#include "Session.h"
#include "Timing.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace amp {

class AmpRegistry;

namespace startup {
struct Overlay { // the overlay shows this text over the window
    std::string text;
    friend bool operator==(const Overlay&, const Overlay&) = default;
};
struct Listen { // the discovery socket opened (on) or given up (nobody was heard on it)
    bool on = false;
    friend bool operator==(const Listen&, const Listen&) = default;
};
struct ReadsBegin { // the heard amplifiers are placed; the reads of `amplifiers` start next
    std::vector<int> amplifiers;
    ScanPacing pacing = ScanPacing::Serial;
    friend bool operator==(const ReadsBegin&, const ReadsBegin&) = default;
};
struct ReadsEnd { // every amplifier is read: what is still queued from them answers nothing
    friend bool operator==(const ReadsEnd&, const ReadsEnd&) = default;
};
} // namespace startup

// A read's action (sends, drops of what an amplifier sent, messages, log lines, progress: see
// FastScan; a log line of the listening window has slot -1) or one of the start-up's own.
using StartUpAction = std::variant<ScanAction, startup::Overlay, startup::Listen,
                                   startup::ReadsBegin, startup::ReadsEnd>;
using StartUpActions = std::vector<StartUpAction>;

enum class StartUpResult {
    Running,
    Read,        // amplifiers were heard and every one of them has been read
    NobodyHeard, // nobody announced (or nothing could be heard): demo mode
    Demo,        // demo mode was chosen: nothing sent, nothing heard
};

class StartUpProcedure {
public:
    static constexpr Millis kFirstPauseMs = 1000; // the overlay's first text stays this long
    static constexpr Millis kDemoPauseMs = 1000;  // and so does the demo mode's message
    static constexpr Millis kListeningMs = kDiscoveryWindowMs;

    struct Options {
        ScanPacing pacing = ScanPacing::Serial;
        bool hostFound = true; // false: no address to listen on, so nobody can be heard
        bool demo = false;     // demo mode chosen: four amplifiers shown, nothing sent
    };

    StartUpProcedure(AmpRegistry& registry, Options options);
    ~StartUpProcedure();

    StartUpActions start(Millis now);
    // An announcement on the discovery socket; taken only while the listening window is open.
    StartUpActions onAnnouncement(std::span<const std::uint8_t> datagram, Millis now);
    // The shell could not open the discovery socket (Listen on): nobody will be heard.
    StartUpActions listenFailed(Millis now);
    // A datagram on the command socket from `sender` (dotted IPv4 text); ignored but while
    // the amplifiers are being read.
    StartUpActions onDatagram(std::span<const std::uint8_t> datagram, std::string_view sender,
                              Millis now);
    // Ends the pauses and the listening window whose time has come, and sends the reads'
    // requests whose pause is over or times them out.
    StartUpActions onTimer(Millis now);
    // When onTimer() has something to do next; none once done().
    std::optional<Millis> nextWake() const;
    // The shell's word that the last frame to `slot` left at `t` (see FastScan::sentAt).
    void sentAt(int slot, Millis t);

    // Whether the listening window is open (announcements are taken).
    bool listening() const { return phase_ == Phase::Listening; }
    bool done() const { return phase_ == Phase::Done; }
    StartUpResult result() const { return result_; }
    // How many amplifiers were heard (each MAC once, at most 32).
    int heard() const { return discovery_.count(); }
    // One per amplifier read, in slot order; complete once done().
    const std::vector<ScanOutcome>& outcomes() const { return outcomes_; }

private:
    enum class Phase : std::uint8_t {
        Idle,
        FirstPause,
        Listening,
        Reading,
        Settle,
        DemoPause,
        Done
    };

    void endListening(Millis now, StartUpActions& out);
    void toDemo(Millis now, StartUpActions& out);
    void take(const ScanActions& actions, Millis now, StartUpActions& out);
    void readsEnded(Millis now, StartUpActions& out);
    void finish(StartUpResult result);
    void setDemoRegistry();

    AmpRegistry& registry_;
    Options options_;
    Phase phase_ = Phase::Idle;
    StartUpResult result_ = StartUpResult::Running;
    Millis until_ = 0; // the end of the running pause or listening window
    DiscoveryList discovery_;
    std::unique_ptr<FastScan> scan_;
    std::vector<ScanOutcome> outcomes_;
};

} // namespace amp
