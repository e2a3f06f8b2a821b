// The host ports against real loopback sockets: a set claimed together is released together
// when one of its ports is held elsewhere, and pending datagrams are dropped per sender. The
// scaled clock's conversions in both directions.
#include "HostPorts.h"

#include "ScaledClock.h"
#include "UdpPeer.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <QtTest>
#include <array>

namespace amp::test {

namespace {

// A port nobody holds right now (the system picks it, then it is given back).
std::uint16_t freePort() {
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress)) return 0;
    return probe.localPort();
}

bool canHold(std::uint16_t port) {
    QUdpSocket other;
    return other.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress);
}

QString text(const std::optional<net::Datagram>& d) {
    return d ? QString::fromLatin1(d->data) + QLatin1Char('@') + QString::fromStdString(d->sender)
             : QStringLiteral("none");
}

constexpr std::uint32_t kSecondLoopback = 0x7F000002; // 127.0.0.2

} // namespace

class HostPortsTest : public QObject {
    Q_OBJECT
private slots:
    void aClaimThatFailsReleasesEveryPortOfIt();
    void pendingDatagramsAreDroppedPerSender();
    void dropPendingEmptiesBacklogAndSocket();
    void clockCountsScaledNanoseconds_data();
    void clockCountsScaledNanoseconds();
};

void HostPortsTest::aClaimThatFailsReleasesEveryPortOfIt() {
    const std::array<std::uint16_t, 3> numbers{freePort(), freePort(), freePort()};
    QVERIFY(numbers[0] != 0 && numbers[1] != 0 && numbers[2] != 0);
    net::HostPorts ports;
    QStringList log;
    ports.setLog([&](const QString& line) { log << line; });
    const auto a = ports.add(QStringLiteral("A"), numbers[0], {});
    const auto b = ports.add(QStringLiteral("B"), numbers[1], {});
    const auto c = ports.add(QStringLiteral("C"), numbers[2], {});
    ports.socket(a); // opened before the claim, by an earlier use
    QVERIFY(ports.bound(a));

    {
        QUdpSocket holder; // another program holds the last port
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, numbers[2], QAbstractSocket::DontShareAddress));
        QVERIFY(!ports.claim({a, b, c}));
        for (const auto p : {a, b, c})
            QVERIFY(ports.openSocket(p) == nullptr);
        QVERIFY(canHold(numbers[0]));
        QVERIFY(canHold(numbers[1]));
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].startsWith(QStringLiteral("C: cannot bind port %1: ").arg(numbers[2])));
    }

    QVERIFY(ports.claim({a, b, c}));
    for (const auto p : {a, b, c})
        QVERIFY(ports.bound(p));
    QVERIFY(!canHold(numbers[1]));
}

void HostPortsTest::pendingDatagramsAreDroppedPerSender() {
    net::HostPorts ports;
    const auto p = ports.add(QStringLiteral("UDPCOM"), freePort(), {});
    QUdpSocket& socket = ports.socket(p);
    QVERIFY(ports.bound(p));
    UdpPeer amp2("127.0.0.2");
    UdpPeer amp3("127.0.0.3");
    QVERIFY(amp2.ok() && amp3.ok());
    const std::uint16_t to = socket.localPort();
    amp2.send("127.0.0.1", to, {'a', '1'});
    amp3.send("127.0.0.1", to, {'b', '1'});
    amp2.send("127.0.0.1", to, {'a', '2'});
    amp3.send("127.0.0.1", to, {'b', '2'});
    QTRY_VERIFY(socket.hasPendingDatagrams());

    ports.dropPendingFrom(p, kSecondLoopback);
    QVERIFY(ports.hasBacklog(p));
    amp2.send("127.0.0.1", to, {'a', '3'}); // sent after the drop: kept
    QCOMPARE(text(ports.next(p)), QStringLiteral("b1@127.0.0.3"));
    QCOMPARE(text(ports.next(p)), QStringLiteral("b2@127.0.0.3"));
    QTRY_VERIFY(socket.hasPendingDatagrams());
    QCOMPARE(text(ports.next(p)), QStringLiteral("a3@127.0.0.2"));
    QCOMPARE(text(ports.next(p)), QStringLiteral("none"));
}

void HostPortsTest::dropPendingEmptiesBacklogAndSocket() {
    net::HostPorts ports;
    const auto p = ports.add(QStringLiteral("UDPCOM"), freePort(), {});
    QUdpSocket& socket = ports.socket(p);
    UdpPeer amp2("127.0.0.2");
    UdpPeer amp3("127.0.0.3");
    const std::uint16_t to = socket.localPort();
    amp3.send("127.0.0.1", to, {'b', '1'});
    QTRY_VERIFY(socket.hasPendingDatagrams());
    ports.dropPendingFrom(p, kSecondLoopback); // b1 waits in the backlog
    amp2.send("127.0.0.1", to, {'a', '1'});
    QTRY_VERIFY(socket.hasPendingDatagrams());
    ports.dropPending(p);
    QVERIFY(!ports.hasBacklog(p));
    QCOMPARE(text(ports.next(p)), QStringLiteral("none"));
}

void HostPortsTest::clockCountsScaledNanoseconds_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<qint64>("elapsedNs");
    QTest::addColumn<qint64>("protocolMs");
    QTest::newRow("unscaled") << 1.0 << qint64(5'999'999) << qint64(5);
    // A tenth: 1.999999 real ms are 19 protocol ms, not the 10 whole milliseconds would give.
    QTest::newRow("tenth") << 0.1 << qint64(1'999'999) << qint64(19);
    QTest::newRow("hundredth") << 0.01 << qint64(1'234'567) << qint64(123);
    QTest::newRow("slowed") << 4.0 << qint64(10'000'000) << qint64(2);
    QTest::newRow("non-positive counts as one") << 0.0 << qint64(7'000'000) << qint64(7);
}

void HostPortsTest::clockCountsScaledNanoseconds() {
    QFETCH(double, scale);
    QFETCH(qint64, elapsedNs);
    QFETCH(qint64, protocolMs);
    const net::ScaledClock clock(scale);
    QCOMPARE(clock.protocolMs(elapsedNs), protocolMs);
    // Waking after realMsUntil reaches the protocol time asked for, and not a millisecond early.
    for (const qint64 at : {protocolMs, protocolMs + 1, protocolMs + 250}) {
        const int wait = clock.realMsUntil(at, elapsedNs);
        QVERIFY(clock.protocolMs(elapsedNs + qint64(wait) * 1'000'000) >= at);
        if (wait > 0) QVERIFY(clock.protocolMs(elapsedNs + qint64(wait - 1) * 1'000'000) < at);
    }
    QCOMPARE(clock.realMsUntil(protocolMs - 100, elapsedNs), 0);
}

} // namespace amp::test

QTEST_GUILESS_MAIN(amp::test::HostPortsTest)
#include "HostPortsTest.moc"
