#pragma once
// The host side of the UDP protocol, shared by both programs' links: named sockets, each bound
// on first use to one port on every local IPv4 address for this program alone (no address
// sharing, so a second program cannot take the replies meant for this one), their readers with
// a backlog of datagrams read but not yet handled, and the drop of what is pending.
//
// A port is declared once with add(); its socket is opened by socket() (a failed bind is
// logged and the socket kept: it still sends, from a port the system picks) or by claim(),
// which binds a set of ports together or none of them.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class QUdpSocket;

namespace amp::net {

struct Datagram {
    QByteArray data;
    std::string sender; // dotted IPv4, also when the socket reports it IPv4-mapped
};

class HostPorts : public QObject {
    Q_OBJECT
public:
    using Port = int;

    explicit HostPorts(QObject* parent = nullptr);
    ~HostPorts() override;

    // Where bind failures are told ("UDPCOM: cannot bind port 30305: <reason>").
    void setLog(std::function<void(const QString&)> log) { log_ = std::move(log); }

    // Declares a port: the socket's object name, its number and what runs when datagrams
    // arrive on it (it reads them with next()). Nothing is bound yet.
    Port add(const QString& name, std::uint16_t number, std::function<void()> onReady);

    // The port's socket, opened now when it is not open.
    QUdpSocket& socket(Port port);
    // The open socket, or nullptr.
    QUdpSocket* openSocket(Port port) const;
    bool bound(Port port) const;
    // Opens the port when it is not open; a socket that cannot be bound is given up again.
    bool openBound(Port port);
    // Binds every port in `ports` (those open already stay as they are). When any of them
    // cannot be bound, all of them are released, so none is held for nothing.
    bool claim(std::initializer_list<Port> ports);
    // Closes the socket at once (the port is free for others on return) and forgets its
    // backlog; the next socket() opens it again.
    void release(Port port);

    // The next datagram for this port: the backlog first, then the socket; none when both are
    // empty (or the port is closed).
    std::optional<Datagram> next(Port port);
    bool hasBacklog(Port port) const;
    void clearBacklog(Port port);
    // Everything read but not handled and everything queued on the socket is dropped.
    void dropPending(Port port);
    // The datagrams from `address` (an IPv4 address as a number, 127.0.0.1 = 0x7F000001) are
    // dropped; the others, in order, stay in the backlog.
    void dropPendingFrom(Port port, std::uint32_t address);

private:
    struct Entry {
        QString name;
        std::uint16_t number = 0;
        std::function<void()> onReady;
        QUdpSocket* socket = nullptr;
        std::deque<Datagram> backlog;
    };
    Entry& entry(Port port);
    const Entry& entry(Port port) const;
    std::optional<Datagram> receive(Entry& e);

    std::vector<Entry> entries_;
    std::function<void(const QString&)> log_;
};

} // namespace amp::net
