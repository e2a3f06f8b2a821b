/*
 * Keeps the declared ports in a vector indexed by the Port number add() returns and opens each UDP
 * socket lazily as a child of this object. Datagrams are read through next(), which serves the
 * backlog before the socket. dropPendingFrom keeps the datagrams it spares in that backlog.
 * release() closes the socket and forgets the backlog.
 */
#include "HostPorts.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <algorithm>

namespace amp::net {

namespace {

std::string senderText(const QHostAddress& address) {
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return (ok ? QHostAddress(v4).toString() : address.toString()).toStdString();
}

// Text that is not an IPv4 address gives no value, which never equals a wanted address.
std::optional<std::uint32_t> ipv4Of(const std::string& text) {
    bool ok = false;
    const quint32 v4 = QHostAddress(QString::fromStdString(text)).toIPv4Address(&ok);
    return ok ? std::optional<std::uint32_t>(v4) : std::nullopt;
}

} // namespace

HostPorts::HostPorts(QObject* parent) : QObject(parent) {}

HostPorts::~HostPorts() = default;

HostPorts::Port HostPorts::add(const QString& name, std::uint16_t number,
                               std::function<void()> onReady) {
    entries_.push_back(Entry{name, number, std::move(onReady), nullptr, {}});
    // Entries are only appended, so a Port stays a valid index; entry() uses at(), which throws
    // for an unknown one.
    return static_cast<Port>(entries_.size() - 1);
}

HostPorts::Entry& HostPorts::entry(Port port) {
    return entries_.at(static_cast<std::size_t>(port));
}

const HostPorts::Entry& HostPorts::entry(Port port) const {
    return entries_.at(static_cast<std::size_t>(port));
}

QUdpSocket& HostPorts::socket(Port port) {
    Entry& e = entry(port);
    if (e.socket != nullptr) return *e.socket;
    e.socket = new QUdpSocket(this);
    e.socket->setObjectName(e.name);
    // Without a log function a failed bind is silent; the socket is kept, and bound() reports
    // false.
    if (!e.socket->bind(QHostAddress::AnyIPv4, e.number, QAbstractSocket::DontShareAddress) && log_)
        log_(e.name + QStringLiteral(": cannot bind port ") + QString::number(e.number) +
             QStringLiteral(": ") + e.socket->errorString());
    if (e.onReady) connect(e.socket, &QUdpSocket::readyRead, this, e.onReady);
    return *e.socket;
}

QUdpSocket* HostPorts::openSocket(Port port) const {
    return entry(port).socket;
}

bool HostPorts::bound(Port port) const {
    const QUdpSocket* s = entry(port).socket;
    return s != nullptr && s->state() == QAbstractSocket::BoundState;
}

bool HostPorts::openBound(Port port) {
    socket(port);
    if (bound(port)) return true;
    release(port);
    return false;
}

bool HostPorts::claim(std::initializer_list<Port> ports) {
    bool all = true;
    for (Port p : ports) {
        socket(p);
        // socket() runs for every port even after one fails, so each gets a bind attempt. On
        // failure every listed port is released, including any that was open before the call.
        all = all && bound(p);
    }
    if (all) return true;
    for (Port p : ports)
        release(p);
    return false;
}

void HostPorts::release(Port port) {
    Entry& e = entry(port);
    e.backlog.clear();
    if (e.socket == nullptr) return;
    // Closed now so the port is free at once; deleted later, since this may run in its reader.
    e.socket->disconnect(this);
    e.socket->close();
    e.socket->deleteLater();
    e.socket = nullptr;
}

std::optional<Datagram> HostPorts::receive(Entry& e) {
    if (e.socket == nullptr || !e.socket->hasPendingDatagrams()) return std::nullopt;
    const QNetworkDatagram d = e.socket->receiveDatagram();
    return Datagram{d.data(), senderText(d.senderAddress())};
}

std::optional<Datagram> HostPorts::next(Port port) {
    Entry& e = entry(port);
    if (!e.backlog.empty()) {
        Datagram d = std::move(e.backlog.front());
        e.backlog.pop_front();
        return d;
    }
    return receive(e);
}

bool HostPorts::hasBacklog(Port port) const {
    return !entry(port).backlog.empty();
}

void HostPorts::clearBacklog(Port port) {
    entry(port).backlog.clear();
}

void HostPorts::dropPending(Port port) {
    Entry& e = entry(port);
    e.backlog.clear();
    while (receive(e)) {
    }
}

void HostPorts::dropPendingFrom(Port port, std::uint32_t address) {
    Entry& e = entry(port);
    const auto from = [&](const Datagram& d) { return ipv4Of(d.sender) == address; };
    // A backlog [A, B, A] dropping A leaves [B]. The socket is then drained, and only datagrams
    // from other senders are appended after it.
    std::erase_if(e.backlog, from);
    while (auto d = receive(e))
        if (!from(*d)) e.backlog.push_back(std::move(*d));
}

} // namespace amp::net
