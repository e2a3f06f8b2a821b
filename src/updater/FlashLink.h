#pragma once
// ampflash's path to its one amplifier: the Qt shell around UpdaterLink. It owns the three
// sockets (UDP1 discovery on 1110 and the reset request, UDPCOM commands on 30305, UDPVU status
// stream on 30306, each bound to every local IPv4 address on first use), the pause timer
// (Timer1) and the reply timer (TimerTimeout). It only moves bytes and fires timers: every
// datagram goes to the core, every action of the core is carried out here, and what the
// window shows arrives as signals.
//
// Waits (Pause and the waits for replies) run a nested event loop, so user events, timers and
// datagrams keep flowing. Every wait for a reply is bounded by the core. A wait started while
// another runs (from a handler run during that wait) lets the running one end first.

#include "HostPorts.h"
#include "ScaledClock.h"
#include "UpdaterLink.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class QUdpSocket;

namespace amp {

class FlashLink : public QObject {
    Q_OBJECT
public:
    explicit FlashLink(char decimalSeparator, QObject* parent = nullptr);
    ~FlashLink() override;

    // FindLocalAdapter: the first local IPv4 address that begins with "192.168.0.".
    // setHostAddress() names it instead (--host-address). adapterFound() false when neither
    // gave an address.
    void FindLocalAdapter();
    void setHostAddress(const QString& dotted);
    bool adapterFound() const { return !localAddress_.isEmpty(); }

    // Binds the three host ports (discovery, commands, status stream) for this program alone.
    // False when another program holds one of them (ampdesk holds them while it runs): the
    // replies would go to that program, so nothing may be sent. The ports bound so far are
    // then given up again.
    bool claimPorts();
    QString localAddress() const { return localAddress_; }
    // The port the reset request goes to (69; a simulator without root listens elsewhere).
    void setResetPort(quint16 port) { resetPort_ = port; }
    // The boot loader's port: where the reset request and the TFTP upload go.
    quint16 bootPort() const { return resetPort_; }

    const UpdaterLink& core() const { return core_; }
    CommandFrame& frame() { return core_.frame(); }
    QString amplifierAddress() const;

    void Pause(int ms); // event-processing wait, scaled by timeScale()

    // Opens the listening window on UDP1 and waits 2 s; true when an amplifier has been found
    // (in this or an earlier Discover).
    bool Discover();
    // The identity, status or name request of Discover: waits until its reply (each copy at
    // most 1 s, asked twice).
    Outcome Request(ExpectedReply which);
    // Identity request with its 2 s limit; true when the amplifier answered it.
    bool AmplifierResponds();
    Outcome SetFlashAccess(bool on);
    Outcome EraseFlashSector(std::uint32_t address);
    Outcome WriteFlashPage(std::uint32_t address,
                           std::span<const std::uint8_t, FlashFrame::kPageSize> page);
    Outcome SendMemory(int index, const MemoryImage& record);
    void RequestReset();

    // The 64-byte frame with byte 0 = kind to the amplifier; no wait, nothing without one.
    void SendCommand(FrameKind kind);
    // The temperature-sensor request: waits for its reply like the requests of Discover.
    Outcome RequestSensors();
    // The status stream socket: opened and the amplifier subscribed; closed.
    void OpenStatusStream();
    void CloseStatusStream();
    bool statusStreamOpen() const;

    // Stops every timer and closes the sockets (FormCloseQuery).
    void Shutdown();

    const QStringList& log() const { return log_; }

signals:
    void announcementTaken(const amp::TakenAnnouncement& taken);
    void identityShown(const amp::IdentityView& view);
    void lockShown(const amp::LockView& view);
    void nameShown(const QString& name);
    void sensorsShown(const amp::SensorView& view);
    void flashAddressShown(quint32 address);
    void memoryProgress(const QString& text);
    void statusReceived();
    void logLine(const QString& line);

private:
    Outcome runWait(const std::function<FlashActions(Millis)>& start);
    void perform(const FlashActions& actions);
    void perform(const FlashAction& action);
    void send(Channel channel, const std::vector<std::uint8_t>& bytes);
    void addLog(const QString& line);
    void waitUntil(const std::function<bool()>& done);
    void armTimer();
    Millis now() const;

    QUdpSocket& discoverySocket();
    QUdpSocket& commandSocket();
    QUdpSocket& meteringSocket();
    void readDiscovery();
    void readCommands();
    void dropPending();
    void readStatus();

    UpdaterLink core_;
    QString localAddress_;
    quint16 resetPort_ = 69;
    QStringList log_;

    // The host ports (named after their components), bound on first use.
    net::HostPorts ports_;
    net::HostPorts::Port udp1_;
    net::HostPorts::Port udpCom_;
    net::HostPorts::Port udpVu_;
    QTimer pauseTimer_;   // Timer1
    QTimer timeoutTimer_; // TimerTimeout
    quint64 pauseTicks_ = 0;
    net::ScaledClock clock_;

    quint64 waitNumber_ = 0; // number of the running (or last) wait
    QHash<quint64, Outcome> outcomes_;
};

} // namespace amp
