#include "DeviceLink.h"

#include "AmpRegistry.h"
#include "Ipv4Text.h"
#include "Metering.h"
#include "Text8.h"
#include "Timing.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <algorithm>
#include <vector>

namespace amp {

namespace {

QByteArray bytesOf(std::span<const std::uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

std::span<const std::uint8_t> spanOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

} // namespace

DeviceLink::DeviceLink(AmpRegistry& registry, QObject* parent)
    : QObject(parent), registry_(registry), exchange_(registry), ports_(this),
      udp1_(
          ports_.add(QStringLiteral("UDP1"), port::kDiscovery, [this] { readDiscoverySocket(); })),
      udpCom_(ports_.add(QStringLiteral("UDPCOM"), port::kCommandHost,
                         [this] { readCommandSocket(); })),
      udpVu_(ports_.add(QStringLiteral("UDPVU"), port::kMeteringHost,
                        [this] { readMeteringSocket(); })),
      pauseTimer_(this), timeoutTimer_(this), clock_(timeScale()) {
    ports_.setLog([this](const QString& line) { addLog(line); });
    pauseTimer_.setObjectName(QStringLiteral("TimerEspera"));
    pauseTimer_.setSingleShot(true);
    pauseTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pauseTimer_, &QTimer::timeout, this, [this] { ++pauseTicks_; });
    timeoutTimer_.setObjectName(QStringLiteral("TimerTimeout"));
    timeoutTimer_.setSingleShot(true);
    timeoutTimer_.setTimerType(Qt::PreciseTimer);
    connect(&timeoutTimer_, &QTimer::timeout, this, &DeviceLink::timeoutFired);
    scanTimer_.setSingleShot(true);
    scanTimer_.setTimerType(Qt::PreciseTimer);
    connect(&scanTimer_, &QTimer::timeout, this, [this] {
        if (startUp_ != nullptr) {
            performStartUp(startUp_->onTimer(now()));
        } else if (scan_ != nullptr) {
            performScan(scan_->onTimer(now()));
        } else if (group_ != nullptr) {
            // Replies moved aside while another amplifier's request left are read before the
            // time-outs are looked at: they came in time.
            if (ports_.hasBacklog(udpCom_)) readCommandSocket();
            if (group_ == nullptr) return;
            performGroup(group_->onTimer(now()));
        } else {
            return;
        }
        armScanTimer();
        // A request sent now may have moved other amplifiers' datagrams into the backlog.
        if (ports_.hasBacklog(udpCom_)) readCommandSocket();
    });
}

DeviceLink::~DeviceLink() = default;

// ---- host address

void DeviceLink::chooseHostAddress() {
    std::vector<std::string> texts;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            texts.push_back(address.toString().toStdString());
    const auto chosen = amp::chooseHostAddress(texts);
    hostFound_ = chosen.has_value();
    hostAddress_ = chosen ? QString::fromStdString(*chosen) : QString();
}

void DeviceLink::setHostAddress(const QString& dotted) {
    const QHostAddress address(dotted);
    hostFound_ = address.protocol() == QAbstractSocket::IPv4Protocol;
    hostAddress_ = hostFound_ ? address.toString() : QString();
}

QString DeviceLink::hostAddress() const {
    return hostAddress_;
}
bool DeviceLink::hostFound() const {
    return hostFound_;
}
CommandFrame& DeviceLink::frame() {
    return frame_;
}
const QStringList& DeviceLink::log() const {
    return log_;
}
bool DeviceLink::busy() const {
    return exchange_.busy() || group_ != nullptr;
}
bool DeviceLink::idle() const {
    return !exchange_.busy() && scan_ == nullptr && startUp_ == nullptr && group_ == nullptr;
}

// ---- waits

Millis DeviceLink::now() const {
    return clock_.now();
}

void DeviceLink::waitUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    while (!done())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void DeviceLink::Pause(int ms) {
    // One pause timer, by design: a pause started during another restarts it, and both end
    // when it fires (the outer pause lasts at least as long as the inner one).
    const quint64 ticks = pauseTicks_;
    pauseTimer_.start(scaledMs(ms));
    waitUntil([&] { return pauseTicks_ != ticks; });
}

// ---- sending

bool DeviceLink::maySend(int slot) const {
    // Slots past the count are not amplifiers: they hold placeholder addresses.
    return !registry_.demo() && hostFound_ && slot >= 0 && slot < registry_.count() &&
           registry_.slot(slot).present;
}

void DeviceLink::sendTo(QUdpSocket& socket, int slot, std::uint16_t port,
                        std::span<const std::uint8_t> bytes) {
    const QHostAddress to(QString::fromStdString(registry_.slot(slot).ipAddress));
    if (to.isNull()) return;
    socket.writeDatagram(bytesOf(bytes), to, port);
}

bool DeviceLink::sendFrame(FrameKind kind, int slot) {
    if (!maySend(slot)) return false;
    // Nothing is refused, but a command into a silent amplifier is worth a line when a setting
    // later turns out not to have arrived.
    if (offline(slot)) addLog(QStringLiteral("Command to offline amplifier %1").arg(slot + 1));
    frame_.setKind(kind);
    sendTo(commandSocket(), slot, port::kCommand, frame_.span());
    emit frameSent(slot, frame_);
    return true;
}

void DeviceLink::SendCommand(FrameKind kind, int slot) {
    if (sendFrame(kind, slot)) Pause(kFramePauseMs);
}

// ---- exchanges

bool DeviceLink::runExchange(const Start& start) {
    return runExchangeEnd(start).success;
}

action::Ended DeviceLink::runExchangeEnd(const Start& start) {
    // An exchange started while another waits (from a handler run during that wait) lets the
    // running one end first, so neither overwrites the other's state; so do the reads at once.
    waitUntil([this] { return idle(); });
    const quint64 number = ++exchangeStarted_;
    perform(start(now()), number);
    // Nothing running and no end: no reply or time-out will ever end this exchange.
    if (!exchangeResults_.contains(number) && !exchange_.busy())
        exchangeResults_.insert(number, action::Ended{false});
    waitUntil([&] { return exchangeResults_.contains(number); });
    return exchangeResults_.take(number);
}

void DeviceLink::continueExchange(const Actions& actions) {
    // The core runs the latest exchange started: a new one starts only once it is idle.
    perform(actions, exchangeStarted_);
}

bool DeviceLink::ReadMemory(int slot, int memory, bool quiet) {
    return runExchange([&](Millis t) { return exchange_.startRead(slot, memory, t, quiet); });
}

bool DeviceLink::ReadCurrentMemory(int slot, bool quiet) {
    // A current memory the amplifier never reported is a default: reading it would show
    // another memory's settings as the one in use.
    if (!registry_.slot(slot).statusRead) return false;
    return ReadMemory(slot, registry_.slot(slot).currentMemory, quiet);
}

bool DeviceLink::WriteMemory(int slot, int memory) {
    if (!registry_.demo()) commandSocket();
    return runExchange([&](Millis t) { return exchange_.startWrite(slot, memory, t); });
}

bool DeviceLink::ActivateMemory(int slot, int memory) {
    return runExchange([&](Millis t) { return exchange_.startActivate(slot, memory, t); });
}

bool DeviceLink::SaveMemory(int slot, int memory) {
    return runExchange([&](Millis t) { return exchange_.startSave(slot, memory, t); });
}

action::Ended DeviceLink::QuietMemoryExchange(ExchangeState state, int slot, int memory) {
    if (state == ExchangeState::WriteAck) commandSocket();
    return runExchangeEnd([&](Millis t) { return exchange_.startQuiet(state, slot, memory, t); });
}

bool DeviceLink::Identify(int slot) {
    return runExchange([&](Millis t) { return exchange_.startIdentify(slot, t); });
}

bool DeviceLink::ReadStatus(int slot) {
    return runExchange([&](Millis t) { return exchange_.startStatus(slot, t); });
}

int DeviceLink::ReadMemoryNames(int slot, const std::function<void(int pairsDone)>& onPair) {
    // Every pair is asked for even after a time-out: one lost datagram must not leave the
    // names of all later memories unread.
    int missing = 0;
    for (int memory = 0; memory < MemoryBank::kRecords; memory += 2) {
        if (!runExchange([&](Millis t) { return exchange_.startMemoryNames(slot, memory, t); }))
            ++missing;
        if (onPair) onPair(memory / 2 + 1);
    }
    return missing;
}

std::vector<ScanOutcome> DeviceLink::ReadAmplifiers(const std::vector<int>& amplifiers,
                                                    FastScan::Plan plan) {
    waitUntil([this] { return idle(); });
    FastScan scan(registry_, amplifiers, plan);
    scan_ = &scan;
    commandSocket();
    performScan(scan.start(now()));
    armScanTimer();
    waitUntil([&] { return scan.done(); });
    scanTimer_.stop();
    scan_ = nullptr;
    // Every amplifier is read: what is left answers nothing that waits.
    ports_.clearBacklog(udpCom_);
    // The next frame to any of them, from whatever comes next, waits for its pause too.
    if (const auto last = scan.lastSent()) {
        const Millis left = *last + kPacingMs - now();
        if (left > 0) Pause(static_cast<int>(left) + 1);
    }
    return scan.outcomes();
}

StartUpResult DeviceLink::RunStartUp(StartUpProcedure& procedure,
                                     const std::function<void(const StartUpAction&)>& window) {
    waitUntil([this] { return idle(); });
    // Announcements heard from now on go to the procedure while it listens, and are late ones
    // after it.
    discovery_ = DiscoveryList();
    discovery_.close();
    startUp_ = &procedure;
    startUpWindow_ = window;
    performStartUp(procedure.start(now()));
    armScanTimer();
    waitUntil([&] { return procedure.done(); });
    scanTimer_.stop();
    startUp_ = nullptr;
    startUpWindow_ = nullptr;
    return procedure.result();
}

void DeviceLink::performStartUp(const StartUpActions& actions) {
    for (const StartUpAction& a : actions) {
        if (const auto* scan = std::get_if<ScanAction>(&a)) {
            performScanAction(*scan);
            continue;
        }
        if (startUpWindow_) startUpWindow_(a);
        if (const auto* listen = std::get_if<startup::Listen>(&a)) {
            if (!listen->on)
                ports_.release(udp1_);
            else if (!openDiscoverySocket() && startUp_ != nullptr)
                performStartUp(startUp_->listenFailed(now()));
        } else if (std::holds_alternative<startup::ReadsBegin>(a)) {
            commandSocket();
        } else if (std::holds_alternative<startup::ReadsEnd>(a)) {
            // Every amplifier is read: what is left answers nothing that waits.
            ports_.clearBacklog(udpCom_);
        }
    }
}

std::optional<Millis> DeviceLink::nextWake() const {
    if (startUp_ != nullptr) return startUp_->nextWake();
    if (scan_ != nullptr) return scan_->nextWake();
    if (group_ != nullptr) return group_->nextWake();
    return std::nullopt;
}

void DeviceLink::RunGroup(ops::GroupRun& run) {
    waitUntil([this] { return idle(); });
    group_ = &run;
    if (!registry_.demo()) commandSocket();
    performGroup(run.start(now()));
    armScanTimer();
    // A reply may already have been moved aside as a later amplifier's request left.
    if (ports_.hasBacklog(udpCom_)) readCommandSocket();
    waitUntil([&] { return run.done(); });
    scanTimer_.stop();
    group_ = nullptr;
    if (!registry_.demo()) ports_.clearBacklog(udpCom_);
    // The next frame to any of them waits for its pause too.
    if (const auto last = run.lastSent()) {
        const Millis left = *last + kPacingMs - now();
        if (left > 0) Pause(static_cast<int>(left) + 1);
    }
}

void DeviceLink::performGroup(const ops::GroupActions& actions) {
    for (const ops::GroupAction& a : actions) {
        if (ops::applyGroupStore(registry_, a)) continue;
        if (const auto* frame = std::get_if<ops::SendFrame>(&a.step)) {
            if (maySend(frame->slot)) {
                sendTo(commandSocket(), frame->slot, port::kCommand, frame->frame.span());
                if (group_ != nullptr) group_->sentAt(frame->slot, now());
            }
            continue;
        }
        const auto* action = std::get_if<Action>(&a.step);
        if (action == nullptr || performCommon(*action, a.slot)) continue;
        if (std::holds_alternative<action::DropPending>(*action)) {
            dropPendingFrom(a.slot);
        } else if (const auto* send = std::get_if<action::SendCommand>(action)) {
            buildRequest(frame_, send->kind, send->code, send->arg3);
            if (sendFrame(send->kind, send->slot) && group_ != nullptr)
                group_->sentAt(send->slot, now());
        }
    }
}

void DeviceLink::armScanTimer() {
    const auto wake = nextWake();
    if (!wake) {
        scanTimer_.stop();
        return;
    }
    scanTimer_.start(clock_.realMsUntil(*wake));
}

void DeviceLink::performScan(const ScanActions& actions) {
    for (const ScanAction& a : actions)
        performScanAction(a);
}

void DeviceLink::performScanAction(const ScanAction& a) {
    if (performCommon(a.action, a.slot)) return;
    if (std::holds_alternative<action::DropPending>(a.action)) {
        dropPendingFrom(a.slot);
    } else if (const auto* send = std::get_if<action::SendCommand>(&a.action)) {
        buildRequest(frame_, send->kind, send->code, send->arg3);
        if (!sendFrame(send->kind, send->slot)) return;
        if (scan_ != nullptr) scan_->sentAt(send->slot, now());
        if (startUp_ != nullptr) startUp_->sentAt(send->slot, now());
    } else if (const auto* progress = std::get_if<action::Progress>(&a.action)) {
        if (a.slot >= 0) emit amplifierRead(a.slot);
        emit progressText(QString::fromStdString(progress->text));
    }
}

void DeviceLink::perform(const Actions& actions, quint64 exchange) {
    bool endsHere = false;
    for (const Action& a : actions) {
        // A send pauses, and a reply or time-out handled in that pause may have ended the
        // exchange: the rest of this list is then out of date.
        if (!endsHere && exchangeResults_.contains(exchange)) return;
        endsHere = endsHere || std::holds_alternative<action::Ended>(a);
        perform(a, exchange);
    }
}

bool DeviceLink::performCommon(const Action& a, int slot) {
    if (applyStore(registry_, a)) return true;
    if (const auto* data = std::get_if<action::SendMemoryData>(&a)) {
        if (maySend(data->slot))
            sendTo(commandSocket(), data->slot, port::kCommand, data->data.span());
    } else if (const auto* message = std::get_if<action::ShowMessage>(&a)) {
        // The message keeps the amplifier's own wording; the log line also says which one.
        const QString text = QString::fromStdString(message->text);
        addLog(text + QStringLiteral(" (") + amplifierText(slot) + QStringLiteral(")"));
        emit amplifierMessage(text);
    } else if (const auto* line = std::get_if<action::Log>(&a)) {
        addLog(QString::fromStdString(line->line));
    } else {
        return false;
    }
    return true;
}

void DeviceLink::perform(const Action& a, quint64 exchange) {
    if (performCommon(a, exchange_.slot())) return;
    if (std::holds_alternative<action::DropPending>(a)) {
        dropPending();
    } else if (const auto* send = std::get_if<action::SendCommand>(&a)) {
        buildRequest(frame_, send->kind, send->code, send->arg3);
        SendCommand(send->kind, send->slot);
    } else if (const auto* start = std::get_if<action::StartTimeout>(&a)) {
        timeoutTimer_.start(scaledMs(start->ms));
    } else if (std::holds_alternative<action::StopTimeout>(a)) {
        timeoutTimer_.stop();
    } else if (const auto* progress = std::get_if<action::Progress>(&a)) {
        emit progressText(QString::fromStdString(progress->text));
    } else if (const auto* ended = std::get_if<action::Ended>(&a)) {
        exchangeResults_.insert(exchange, *ended);
    }
}

void DeviceLink::timeoutFired() {
    // The timer was set for the exchange's deadline; its firing means the deadline has come,
    // whatever rounding the scaled interval had.
    const auto deadline = exchange_.expiry();
    if (!deadline) return;
    continueExchange(exchange_.onExpiry(std::max(now(), *deadline)));
}

void DeviceLink::readCommandSocket() {
    // Handling a datagram may pause (the next request of a chain); datagrams that arrive
    // meanwhile are picked up by this loop once the pause is over.
    while (const auto received = ports_.next(udpCom_)) {
        const auto bytes = spanOf(received->data);
        if (startUp_ != nullptr) {
            performStartUp(startUp_->onDatagram(bytes, received->sender, now()));
            armScanTimer();
        } else if (scan_ != nullptr) {
            performScan(scan_->onDatagram(bytes, received->sender, now()));
            armScanTimer();
        } else if (group_ != nullptr) {
            performGroup(group_->onDatagram(bytes, received->sender, now()));
            armScanTimer();
        } else {
            continueExchange(exchange_.onDatagram(bytes, received->sender, now()));
        }
    }
}

void DeviceLink::dropPendingFrom(int slot) {
    if (const auto address = parseIpv4(registry_.slot(slot).ipAddress))
        ports_.dropPendingFrom(udpCom_, *address);
}

QString DeviceLink::amplifierText(int slot) const {
    const AmpSlot& s = registry_.slot(slot);
    return QStringLiteral("amplifier %1 \"%2\" at %3")
        .arg(slot + 1)
        .arg(QString::fromStdString(fromText8(s.deviceName)).trimmed(),
             QString::fromStdString(s.ipAddress));
}

void DeviceLink::dropPending() {
    ports_.dropPending(udpCom_);
}

void DeviceLink::addLog(const QString& line) {
    // A discovery flood once grew the list past 200,000 lines: only the newest are kept.
    if (log_.size() >= kDiagnosticLines) log_.removeFirst();
    log_ << line;
    emit logLine(line);
}

// ---- sockets

bool DeviceLink::claimPorts() {
    return ports_.claim({udpCom_, udpVu_, udp1_});
}

void DeviceLink::releasePorts() {
    for (const auto port : {udp1_, udpCom_, udpVu_})
        ports_.release(port);
    streamWatch_.clear();
}

QUdpSocket& DeviceLink::commandSocket() {
    return ports_.socket(udpCom_);
}

QUdpSocket& DeviceLink::meteringSocket() {
    return ports_.socket(udpVu_);
}

// The discovery socket is given up when it cannot be bound: Discover then hears nothing.
bool DeviceLink::openDiscoverySocket() {
    return ports_.openBound(udp1_);
}

// ---- discovery

int DeviceLink::Discover() {
    discovery_ = DiscoveryList();
    if (!hostFound_ || !openDiscoverySocket()) {
        discovery_.close();
        return 0;
    }
    Pause(kDiscoveryWindowMs);
    if (discovery_.count() == 0) ports_.release(udp1_);
    discovery_.close();
    return discovery_.count();
}

void DeviceLink::readDiscoverySocket() {
    while (const auto datagram = ports_.next(udp1_)) {
        const QByteArray& data = datagram->data;
        if (startUp_ != nullptr && startUp_->listening()) {
            performStartUp(startUp_->onAnnouncement(spanOf(data), now()));
            continue;
        }
        if (const auto line = discovery_.onAnnouncement(spanOf(data)))
            addLog(QString::fromStdString(*line));
        else if (listenLate_) {
            const LateDatagrams::Heard heard = lateDatagrams_.hear(spanOf(data));
            if (!heard.logLine.empty()) addLog(QString::fromStdString(heard.logLine));
            if (heard.announcement) emit lateAnnouncement(*heard.announcement);
        }
    }
}

void DeviceLink::MergeIntoRegistry() {
    mergeIntoRegistry(registry_, discovery_.entries());
}

// ---- metering

void DeviceLink::SetMeteringAll(bool on) {
    if (!registry_.demo()) meteringSocket();
    performSteps(meteringSteps(registry_, on));
}

bool DeviceLink::metered(int slot) const {
    // An amplifier that never reported its state is not asked for its status stream: its box
    // says "Not Read", and a silent stream must not make it look offline as well.
    return registry_.slot(slot).statusRead;
}

bool DeviceLink::subscribeFrames(int slot) {
    if (maySend(slot)) {
        sendTo(meteringSocket(), slot, port::kMetering, subscriptionFrame().span());
        streamWatch_.watch(slot, now());
    }
    buildSetMeterIndex(frame_, static_cast<std::uint8_t>(slot));
    return sendFrame(FrameKind::Command, slot);
}

void DeviceLink::Subscribe(int slot) {
    if (metered(slot) && subscribeFrames(slot)) Pause(kFramePauseMs);
}

void DeviceLink::SubscribeAllAtOnce() {
    meteringSocket();
    performSteps(subscriptionRoundSteps(registry_));
}

void DeviceLink::performSteps(const SessionSteps& steps) {
    for (const SessionStep& s : steps) {
        if (const auto* pause = std::get_if<step::Pause>(&s)) {
            Pause(pause->ms);
        } else if (const auto* metering = std::get_if<step::Metering>(&s)) {
            buildSetMetering(frame_, metering->on);
            if (sendFrame(FrameKind::Command, metering->slot) && metering->paced)
                Pause(kFramePauseMs);
        } else if (const auto* subscribe = std::get_if<step::Subscribe>(&s)) {
            if (!subscribe->paced)
                subscribeFrames(subscribe->slot);
            else
                Subscribe(subscribe->slot);
        } else if (std::holds_alternative<step::WatchStreams>(s)) {
            streamWatch_.restart(now());
        }
    }
}

void DeviceLink::closeMetering() {
    if (ports_.openSocket(udpVu_) == nullptr) return;
    ports_.release(udpVu_);
    streamWatch_.clear();
}

bool DeviceLink::offline(int slot) const {
    return streamWatch_.offline(slot, now());
}

void DeviceLink::readMeteringSocket() {
    while (const auto datagram = ports_.next(udpVu_)) {
        if (const auto slot = receiveStatus(registry_, spanOf(datagram->data))) {
            streamWatch_.heard(*slot, now());
            emit statusUpdated(*slot);
        }
    }
}

} // namespace amp
