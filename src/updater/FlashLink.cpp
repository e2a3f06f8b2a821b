/*
 * Carries out UpdaterLink's decisions over Qt. Datagrams read from the three host ports go to
 * core_, and the actions core_ returns are run by perform(), which sends bytes, arms or stops the
 * reply timer, logs lines and turns Show actions into signals. Each public wait first lets a
 * running core wait finish, numbers itself and starts the core. It then spins a nested event loop
 * until core_'s Ended action has stored an outcome under that number. The reply timer follows
 * core_.deadline(), while the pause timer only counts its firings, which Pause() watches.
 */
#include "FlashLink.h"

#include "MessageIndex.h"
#include "Text8.h"
#include "Timing.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <string>
#include <vector>

namespace amp {

namespace fa = flashaction;

namespace {

// Length of Discover's listening window in milliseconds, before Pause scales it.
constexpr int kListeningWindow = 2000;

QByteArray bytesOf(std::span<const std::uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// A view into bytes that stays valid only while that QByteArray lives, so callers hand it on
// within the same loop step.
std::span<const std::uint8_t> spanOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

} // namespace

// ports_ must be built before the three ports because add() is called on it; the header declares
// them in that order, which fixes the initialization order.
FlashLink::FlashLink(char decimalSeparator, QObject* parent)
    : QObject(parent), core_(decimalSeparator), ports_(this),
      udp1_(ports_.add(QStringLiteral("UDP1"), port::kDiscovery, [this] { readDiscovery(); })),
      udpCom_(ports_.add(QStringLiteral("UDPCOM"), port::kCommandHost, [this] { readCommands(); })),
      udpVu_(ports_.add(QStringLiteral("UDPVU"), port::kMeteringHost, [this] { readStatus(); })),
      pauseTimer_(this), timeoutTimer_(this), clock_(timeScale()) {
    ports_.setLog([this](const QString& line) { addLog(line); });
    pauseTimer_.setObjectName(QStringLiteral("Timer1"));
    pauseTimer_.setSingleShot(true);
    pauseTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pauseTimer_, &QTimer::timeout, this, [this] { ++pauseTicks_; });
    timeoutTimer_.setObjectName(QStringLiteral("TimerTimeout"));
    timeoutTimer_.setSingleShot(true);
    timeoutTimer_.setTimerType(Qt::PreciseTimer);
    connect(&timeoutTimer_, &QTimer::timeout, this, [this] {
        // On expiry the core decides what follows. The timer is then re-armed from the core's new
        // deadline, or stopped when there is none.
        perform(core_.onExpiry(now()));
        armTimer(); // a tick a little early leaves the wait running: wait for the rest
    });
}

FlashLink::~FlashLink() = default;

// ---- local address

void FlashLink::FindLocalAdapter() {
    std::vector<std::string> texts;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            texts.push_back(address.toString().toStdString());
    // No matching address leaves localAddress_ empty, so adapterFound() is false and send() drops
    // every datagram.
    const auto found = findLocalAdapter(texts);
    localAddress_ = found ? QString::fromStdString(*found) : QString();
}

void FlashLink::setHostAddress(const QString& dotted) {
    const QHostAddress address(dotted);
    // Text that does not parse as IPv4 clears the address rather than keeping an earlier one.
    localAddress_ =
        address.protocol() == QAbstractSocket::IPv4Protocol ? address.toString() : QString();
}

QString FlashLink::amplifierAddress() const {
    return QString::fromStdString(core_.amplifierAddress());
}

// ---- waits

Millis FlashLink::now() const {
    return clock_.now();
}

// Each pass blocks until at least one event arrives and processes it, so done is checked again
// after every timer tick, datagram or user event.
void FlashLink::waitUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    while (!done())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void FlashLink::Pause(int ms) {
    // One pause timer: a pause started during another restarts it, and both end when it fires.
    const quint64 ticks = pauseTicks_;
    pauseTimer_.start(scaledMs(ms));
    // Compares with the count seen at the start, so a nested Pause that restarts the timer also
    // ends this one when it fires.
    waitUntil([&] { return pauseTicks_ != ticks; });
}

void FlashLink::armTimer() {
    const auto deadline = core_.deadline();
    if (!deadline) {
        timeoutTimer_.stop();
        return;
    }
    // A deadline already reached gives zero or a negative wait; the 1 ms minimum still lets the
    // tick run through the event loop.
    timeoutTimer_.start(std::max(1, clock_.realMsUntil(*deadline)));
}

Outcome FlashLink::runWait(const std::function<FlashActions(Millis)>& start) {
    // A wait started from a handler during another must not start the core on top of it, so it
    // waits until core_ is idle.
    waitUntil([this] { return !core_.waiting(); });
    // Ended stores its outcome under waitNumber_; no other wait can start until this core wait
    // ends, so that number belongs to this wait.
    const quint64 number = ++waitNumber_;
    perform(start(now()));
    waitUntil([&] { return outcomes_.contains(number); });
    // take() removes the entry, so outcomes_ does not grow from one wait to the next.
    return outcomes_.take(number);
}

bool FlashLink::Discover() {
    discoverySocket();
    core_.startListening();
    // Announcements arrive through readDiscovery while Pause runs the event loop.
    Pause(kListeningWindow);
    // Also true when an earlier Discover found the amplifier.
    return core_.amplifierFound();
}

Outcome FlashLink::Request(ExpectedReply which) {
    commandSocket();
    return runWait([&](Millis t) { return core_.startRequest(which, t); });
}

bool FlashLink::AmplifierResponds() {
    commandSocket();
    // Any outcome other than Ok, a timeout included, counts as no answer.
    return runWait([&](Millis t) { return core_.startCheck(t); }) == Outcome::Ok;
}

Outcome FlashLink::SetFlashAccess(bool on) {
    commandSocket();
    return runWait([&](Millis t) { return core_.startFlashAccess(on, t); });
}

Outcome FlashLink::EraseFlashSector(std::uint32_t address) {
    commandSocket();
    return runWait([&](Millis t) { return core_.startEraseSector(address, t); });
}

Outcome FlashLink::WriteFlashPage(std::uint32_t address,
                                  std::span<const std::uint8_t, FlashFrame::kPageSize> page) {
    commandSocket();
    return runWait([&](Millis t) { return core_.startWriteFlashPage(address, page, t); });
}

Outcome FlashLink::SendMemory(int index, const MemoryImage& record) {
    commandSocket();
    return runWait([&](Millis t) { return core_.startSendMemory(index, record, t); });
}

void FlashLink::RequestReset() {
    discoverySocket();
    // The reset bytes leave from the discovery socket for resetPort_, through send()'s Reset
    // channel.
    perform(core_.requestReset());
}

void FlashLink::SendCommand(FrameKind kind) {
    commandSocket();
    // No wait and no outcome: only the actions the core returns for this frame are run.
    perform(core_.sendCommand(kind));
}

Outcome FlashLink::RequestSensors() {
    return Request(ExpectedReply::SensorDetect);
}

bool FlashLink::claimPorts() {
    return ports_.claim({udp1_, udpCom_, udpVu_});
}

QUdpSocket& FlashLink::meteringSocket() {
    return ports_.socket(udpVu_);
}

void FlashLink::OpenStatusStream() {
    meteringSocket();
    // The socket is bound first, because send() writes metering datagrams only through a socket
    // that is already open.
    perform(core_.subscribeMetering());
}

void FlashLink::CloseStatusStream() {
    ports_.release(udpVu_);
}

bool FlashLink::statusStreamOpen() const {
    return ports_.openSocket(udpVu_) != nullptr;
}

void FlashLink::Shutdown() {
    pauseTimer_.stop();
    timeoutTimer_.stop();
    for (const auto port : {udp1_, udpCom_, udpVu_})
        ports_.release(port);
}

// ---- actions

void FlashLink::perform(const FlashActions& actions) {
    for (const FlashAction& a : actions)
        perform(a);
}

void FlashLink::perform(const FlashAction& a) {
    if (const auto* s = std::get_if<fa::Send>(&a)) {
        // Dispatch over the action variant; an alternative with no branch here does nothing.
        send(s->channel, s->bytes);
    } else if (std::holds_alternative<fa::StartTimer>(a)) {
        // The start action carries no length: the timer is armed from core_.deadline().
        armTimer();
    } else if (std::holds_alternative<fa::StopTimer>(a)) {
        timeoutTimer_.stop();
    } else if (std::holds_alternative<fa::DropPending>(a)) {
        dropPending();
    } else if (const auto* log = std::get_if<fa::Log>(&a)) {
        addLog(QString::fromStdString(log->line));
    } else if (const auto* id = std::get_if<fa::ShowIdentity>(&a)) {
        emit identityShown(id->view);
    } else if (const auto* lock = std::get_if<fa::ShowLock>(&a)) {
        emit lockShown(lock->view);
    } else if (const auto* name = std::get_if<fa::ShowName>(&a)) {
        emit nameShown(QString::fromStdString(fromText8(name->name8)));
    } else if (const auto* sensors = std::get_if<fa::ShowSensors>(&a)) {
        emit sensorsShown(sensors->view);
    } else if (const auto* flash = std::get_if<fa::ShowFlashAddress>(&a)) {
        emit flashAddressShown(flash->address);
    } else if (const auto* progress = std::get_if<fa::ShowMemoryProgress>(&a)) {
        emit memoryProgress(QString::fromStdString(progress->text));
    } else if (const auto* ended = std::get_if<fa::Ended>(&a)) {
        // Stored under the current wait's number, where runWait's loop finds it.
        outcomes_.insert(waitNumber_, ended->outcome);
    }
}

void FlashLink::send(Channel channel, const std::vector<std::uint8_t>& bytes) {
    const QHostAddress to(amplifierAddress());
    // Until both the amplifier and a local adapter are known, the datagram is dropped without
    // notice.
    if (to.isNull() || !adapterFound()) return;
    switch (channel) {
    case Channel::Command:
        commandSocket().writeDatagram(bytesOf(bytes), to, port::kCommand);
        break;
    case Channel::Metering:
        // openSocket does not bind, so metering bytes are dropped while the status stream is
        // closed.
        if (QUdpSocket* socket = ports_.openSocket(udpVu_))
            socket->writeDatagram(bytesOf(bytes), to, port::kMetering);
        break;
    case Channel::Reset:
        discoverySocket().writeDatagram(bytesOf(bytes), to, resetPort_);
        break;
    }
}

void FlashLink::addLog(const QString& line) {
    // Kept in log_ for later reading as well as signalled.
    log_ << line;
    emit logLine(line);
}

// ---- sockets

QUdpSocket& FlashLink::discoverySocket() {
    return ports_.socket(udp1_);
}

QUdpSocket& FlashLink::commandSocket() {
    return ports_.socket(udpCom_);
}

void FlashLink::readDiscovery() {
    while (const auto d = ports_.next(udp1_)) {
        // Only announcements the core accepts are logged and signalled; the others are read and
        // discarded.
        if (auto heard = core_.onAnnouncement(spanOf(d->data), d->sender)) {
            perform(heard->log);
            emit announcementTaken(heard->taken);
        }
    }
}

void FlashLink::dropPending() {
    // Read without handing to the core: these datagrams answer earlier requests.
    ports_.dropPending(udpCom_);
}

void FlashLink::readCommands() {
    while (const auto d = ports_.next(udpCom_))
        perform(core_.onDatagram(spanOf(d->data), d->sender, now()));
}

void FlashLink::readStatus() {
    bool kept = false;
    while (const auto d = ports_.next(udpVu_))
        kept |= core_.onStatusDatagram(spanOf(d->data), d->sender);
    // One signal per batch however many datagrams the core kept, and none when it kept none.
    if (kept) emit statusReceived();
}

} // namespace amp
