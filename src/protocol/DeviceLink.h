#pragma once
// The control application's whole path to the amplifiers: the three sockets (UDP1 discovery on
// 1110, UDPCOM commands on 30305, UDPVU metering on 30306, bound to every IPv4 address), the
// pause timer (TimerEspera), the time-out timer (TimerTimeout), the one command frame buffer,
// the exchanges, discovery and metering. It works on the registry in place; the main window
// owns both.
//
// Waits (Pause, the exchanges, Discover, the start-up) run a nested event loop, so user events,
// timers and datagrams keep flowing; handlers may therefore be re-entered. One exchange runs at a
// time: an exchange started while another waits first waits for that one to end.

#include "CommandExchange.h"
#include "CommandFrame.h"
#include "Commands.h"
#include "Discovery.h"
#include "FastScan.h"
#include "GroupOps.h"
#include "HostPorts.h"
#include "LateAmplifiers.h"
#include "Metering.h"
#include "ScaledClock.h"
#include "Session.h"
#include "StartUpProcedure.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

class QUdpSocket;

namespace amp {

class AmpRegistry;

class DeviceLink : public QObject {
    Q_OBJECT
public:
    explicit DeviceLink(AmpRegistry& registry, QObject* parent = nullptr);
    ~DeviceLink() override;

    // Host address: chooseHostAddress() applies the prefix rule to the host's IPv4 addresses;
    // setHostAddress() names it directly (--host-address; an invalid IPv4 text leaves none).
    // hostFound() false => demo mode.
    void chooseHostAddress();
    void setHostAddress(const QString& dotted);
    QString hostAddress() const;
    bool hostFound() const;

    // Binds the three host ports for this program alone (no address sharing), so a second
    // program cannot take the replies and status records meant for this one. False when
    // another program already holds one of them; the sockets bound so far are given up again.
    bool claimPorts();
    // Gives the three ports up again (demo mode): nothing is received from then on, not even
    // the status records of amplifiers that still stream to this computer, and demo mode opens
    // none of them again.
    void releasePorts();

    // The one command frame every command is built in (64 bytes, zero at start; each command
    // overwrites only the bytes it defines).
    CommandFrame& frame();

    void Pause(int ms); // event-processing wait; scaled by timeScale()
    // Nothing (and no pause) in demo mode, to an absent slot or one past the registry's count,
    // or without host address; else the 64-byte frame with byte 0 = kind, then Pause(50).
    void SendCommand(FrameKind kind, int slot);
    // Exchanges: each returns when it has ended; true when its final reply arrived.
    // `quiet`: a failure shows no message (the caller tells it, as the start-up does).
    bool ReadMemory(int slot, int memory, bool quiet = false);
    bool ReadCurrentMemory(int slot, bool quiet = false);
    bool WriteMemory(int slot, int memory);
    bool ActivateMemory(int slot, int memory);
    bool SaveMemory(int slot, int memory);
    // A memory exchange (MemoryData: read, WriteAck, ActivateAck, SaveAck) for an operation
    // that reports its outcome once: the exchange shows no message of its own; returns how it
    // ended (refused: the amplifier acknowledged with a non-zero result).
    action::Ended QuietMemoryExchange(ExchangeState state, int slot, int memory);
    bool Identify(int slot); // identity -> status -> name chain
    // The status alone (current memory, lock), quietly: what the amplifier holds after an
    // exchange whose answer did not come.
    bool ReadStatus(int slot);
    // The 32 memory-name requests, each asked again once after a time-out; returns the number
    // of pairs that stayed unanswered. onPair, when given, hears how many pairs are done.
    int ReadMemoryNames(int slot, const std::function<void(int pairsDone)>& onPair = {});
    // The start-up reads of every slot in `amplifiers`, one after the other or at once as
    // `plan` says (see FastScan). Returns when all are read, one outcome per slot; the progress
    // ("amplifier 3 of 8, names 12/32", or "amplifiers read: 3 of 8" at once) goes out as
    // progressText. Waits for a running exchange first; no other exchange starts meanwhile.
    std::vector<ScanOutcome> ReadAmplifiers(const std::vector<int>& amplifiers,
                                            FastScan::Plan plan);
    // Runs the start-up procedure to its end (see StartUpProcedure): performs its actions,
    // feeds it announcements, replies and times, and returns its result. The overlay's texts
    // and the reads' beginning go to `window` first, in their order (the reads' progress goes
    // out as progressText, each amplifier read at once as amplifierRead). Waits for a running
    // exchange first; no other exchange starts meanwhile.
    StartUpResult RunStartUp(StartUpProcedure& procedure,
                             const std::function<void(const StartUpAction&)>& window);
    // Subscribes the status stream of every present slot and switches metering on, in rounds
    // of one frame to each amplifier with one pause between rounds (--fast-scan).
    void SubscribeAllAtOnce();
    // Runs an operation on many amplifiers at once (see GroupRun): sends its frames, feeds it
    // replies and times and applies its stores to the registry. Returns when it has ended.
    // Waits for a running exchange first; no other exchange starts meanwhile.
    void RunGroup(ops::GroupRun& run);
    // An exchange or a group operation is running.
    bool busy() const;

    // The exchange driver every exchange above runs through, open to tests that script the
    // core's actions. runExchange waits until no exchange is running, numbers a new one,
    // performs the actions `start` returns and waits until that exchange has ended; a start
    // that leaves nothing running and has not ended the exchange ends it unsuccessfully.
    // continueExchange performs a later action list of the core (a reply, a time-out) for the
    // exchange the core is running. A list stops where its exchange has ended during one of
    // its pauses (by a list run in that pause); an end is recorded for the exchange whose list
    // holds it.
    using Start = std::function<Actions(Millis)>;
    bool runExchange(const Start& start);
    action::Ended runExchangeEnd(const Start& start);
    void continueExchange(const Actions& actions);

    int Discover();           // 4000 ms window; returns the count (0..32)
    void MergeIntoRegistry(); // uses the registry's scene flag and scene count
    const DiscoveryList& discovered() const { return discovery_; }
    // After the listening window: while on, every announcement the discovery socket still
    // receives goes out parsed as lateAnnouncement (amplifiers switched on after start-up);
    // a datagram that holds no IPv4 address is refused here and only logged (LateDatagrams).
    void listenForLateAmplifiers(bool on) { listenLate_ = on; }

    void SetMeteringAll(bool on);
    void Subscribe(int slot);
    void closeMetering();
    // Whether the slot's status stream, subscribed and then silent for a few metering periods,
    // has stopped: the amplifier is offline until its records return.
    bool offline(int slot) const;

    // The last kDiagnosticLines diagnostic lines (each also emitted as logLine), the link's and
    // those the window adds with note(): the one copy kept in memory.
    static constexpr qsizetype kDiagnosticLines = 10'000;
    const QStringList& log() const;
    void note(const QString& line) { addLog(line); }

    // The exchange state machine, for inspection.
    const CommandExchange& exchange() const { return exchange_; }

signals:
    void logLine(const QString& line);      // one diagnostic line (Memo1)
    void progressText(const QString& text); // progress overlay label text during exchanges
    void statusUpdated(int slot);           // a StatusRecord was stored for slot
    // Heard after the listening window, with a dotted IPv4 address.
    void lateAnnouncement(const amp::Announcement& announcement);
    void amplifierRead(int slot); // ReadAmplifiers at once: this amplifier's reads have ended
    void frameSent(int slot, const amp::CommandFrame& frame); // a frame left for the slot
    // A message from an amplifier for the user, in its own wording. Emitted in the middle of
    // the exchange that brought it, before the exchange goes on: a receiver connected directly
    // shows it in its place among the frames (a modal message holds the exchange meanwhile).
    void amplifierMessage(const QString& text);

private:
    void perform(const Actions& actions, quint64 exchange);
    void perform(const Action& action, quint64 exchange);
    // What the serial exchanges and the reads at once carry out alike: stores, memory data,
    // messages (naming `slot`'s amplifier in the log) and log lines. False for anything else.
    bool performCommon(const Action& action, int slot);
    void addLog(const QString& line);
    QString amplifierText(int slot) const; // amplifier 2 "Stage left" at 192.168.0.7
    void dropPending();
    // Reads what is queued on the command socket: the datagrams from the slot's amplifier are
    // dropped, the others kept in the backlog, in order, for readCommandSocket.
    void dropPendingFrom(int slot);
    bool maySend(int slot) const;
    bool metered(int slot) const; // whether the slot's status stream is asked for
    // The frame buffer to the slot's command port, without the pause; false when not sent.
    bool sendFrame(FrameKind kind, int slot);
    void performScan(const ScanActions& actions);
    void performScanAction(const ScanAction& action);
    void performStartUp(const StartUpActions& actions);
    // No exchange, read, start-up or group operation runs: another may start.
    bool idle() const;
    void performGroup(const ops::GroupActions& actions);
    // The timer of the reads at once or of a group operation: its next send or time-out.
    std::optional<Millis> nextWake() const;
    // The metering and subscription steps of a session procedure; the window's steps are not
    // the link's and are skipped.
    void performSteps(const SessionSteps& steps);
    // The status stream asked for on the metering port and the meter index sent, without the
    // pause; false when the meter index was not sent.
    bool subscribeFrames(int slot);
    void armScanTimer();
    void sendTo(QUdpSocket& socket, int slot, std::uint16_t port,
                std::span<const std::uint8_t> bytes);
    void waitUntil(const std::function<bool()>& done);
    Millis now() const;

    QUdpSocket& commandSocket();
    QUdpSocket& meteringSocket();
    bool openDiscoverySocket();
    void readCommandSocket();
    void readMeteringSocket();
    void readDiscoverySocket();
    void timeoutFired();

    AmpRegistry& registry_;
    CommandFrame frame_;
    CommandExchange exchange_;
    DiscoveryList discovery_;
    QString hostAddress_;
    bool hostFound_ = false;
    bool listenLate_ = false;
    LateDatagrams lateDatagrams_;
    QStringList log_;
    StreamWatch streamWatch_; // when each subscribed slot was last heard on the metering socket

    // The host ports (named after their components), bound on first use.
    net::HostPorts ports_;
    net::HostPorts::Port udp1_;           // discovery
    net::HostPorts::Port udpCom_;         // commands
    net::HostPorts::Port udpVu_;          // metering
    QTimer pauseTimer_;                   // TimerEspera
    QTimer timeoutTimer_;                 // TimerTimeout
    QTimer scanTimer_;                    // the reads at once: the next send or time-out
    FastScan* scan_ = nullptr;            // the reads at once while they run
    StartUpProcedure* startUp_ = nullptr; // the start-up while it runs
    std::function<void(const StartUpAction&)> startUpWindow_; // its window's part
    ops::GroupRun* group_ = nullptr;                          // a group operation while it runs
    quint64 pauseTicks_ = 0;                                  // pause timer firings so far
    net::ScaledClock clock_;

    quint64 exchangeStarted_ = 0; // number of the running (or last) exchange
    QHash<quint64, action::Ended> exchangeResults_;
};

} // namespace amp
