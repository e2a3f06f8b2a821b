// ampflash's link against the simulator: flash access, sector erase and page write, memory
// writes with their retries, and the bound on every wait when a reply is lost.
#include "FlashLink.h"
#include "MemoryImage.h"
#include "QtSupport.h"
#include "SimProcess.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>
#include <fstream>
#include <iterator>

namespace amp::test {

namespace {

// Every simulator here runs one amplifier that announces every 20 ms, with its boot port on 6969;
// extra arguments such as --fault follow these.
std::vector<std::string> simArgs(std::vector<std::string> more) {
    std::vector<std::string> args{"--amps", "1",           "--announce-interval",
                                  "20",     "--boot-port", "6969"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, so the size
// and content checks then fail instead of throwing.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the datagrams recorded on the simulator's port 2861 whose kind is 8; the tests compare
// this count with the memory transmissions they expect, and each bool adds 0 or 1.
int memoryWrites(const SimProcess& sim) {
    int n = 0;
    for (const Recorded& r : sim.received())
        n += r.localPort == 2861 && r.kind() == 8;
    return n;
}

// Fills the image with seed + 7·i (mod 256), so different seeds give different records: seed 3
// starts 3, 10, 17.
MemoryImage patterned(std::uint8_t seed) {
    MemoryImage m;
    for (std::size_t i = 0; i < m.bytes.size(); ++i)
        m.bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return m;
}

} // namespace

class FlashLinkNetTest : public QObject {
    Q_OBJECT
private slots:
    void flashPagesAndMemoriesReachTheAmplifier();
    void aMemoryRefusedFourTimesStopsTheMemoryWrites();
    void aLostAcknowledgementEndsTheWaitAtItsBound();
    void aFailedClaimGivesEveryPortUp();
    void theAmplifierRespondsOnlyWhenItsIdentityArrives();
};

void FlashLinkNetTest::flashPagesAndMemoriesReachTheAmplifier() {
    SimProcess sim(simArgs({}));
    QVERIFY(sim.ready());
    FlashLink link('.');
    link.setHostAddress(QStringLiteral("127.0.0.1"));
    QVERIFY(link.Discover());
    QCOMPARE(link.amplifierAddress(), QStringLiteral("127.0.0.2"));

    // Created before the flash calls so that it records every flashAddressShown; only the page
    // write is expected to emit it, once, carrying the page address.
    QSignalSpy pages(&link, &FlashLink::flashAddressShown);
    std::array<std::uint8_t, 256> page{};
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    // Access on, erase, page write, access off: the four frames whose sizes are checked at the
    // end, in this order.
    QCOMPARE(link.SetFlashAccess(true), Outcome::Ok);
    QCOMPARE(link.EraseFlashSector(0x010000), Outcome::Ok);
    QCOMPARE(link.WriteFlashPage(0x010100, page), Outcome::Ok);
    QCOMPARE(link.SetFlashAccess(false), Outcome::Ok);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0][0].toUInt(), 0x010100u);
    const MemoryImage record = patterned(3);
    QCOMPARE(link.SendMemory(3, record), Outcome::Ok);
    QVERIFY(link.log().contains(QStringLiteral("crc response: 00-00")));

    QVERIFY(sim.dumpState());
    const auto flash = readFile(sim.ampFile(1, "flash.bin"));
    // The dumped flash file holds 131072 bytes; the page must sit at 0x010100 inside the sector
    // erased at 0x010000, and both ends of that sector read 0xFF.
    QCOMPARE(flash.size(), 131072u);
    QVERIFY(std::equal(page.begin(), page.end(), flash.begin() + 0x010100));
    QCOMPARE(flash[0x010000], 0xFF);
    QCOMPARE(flash[0x01FFFF], 0xFF);
    const auto memories = readFile(sim.ampFile(1, "lbr"));
    // Memory 3 lands at byte 3 × 1024 = 3072 of the memories file, with one 1024-byte slot for
    // each memory.
    QVERIFY(std::equal(record.bytes.begin(), record.bytes.end(), memories.begin() + 3 * 1024));

    // The frames as they travelled: access on 262 bytes, the page whole, access off 64 bytes.
    std::vector<std::size_t> sizes;
    for (const Recorded& r : sim.received())
        if (r.kind() >= 0x11 && r.kind() <= 0x13) sizes.push_back(r.bytes.size());
    // The second 262-byte entry is the sector erase, whose kind falls in the same range.
    QCOMPARE(sizes, (std::vector<std::size_t>{262, 262, 262, 64}));
}

void FlashLinkNetTest::aMemoryRefusedFourTimesStopsTheMemoryWrites() {
    // The simulator would refuse six writes but only four are sent, so the count of four comes
    // from the link giving up and not from the fault running out.
    SimProcess sim(simArgs({"--fault", "1:error-writes=6"}));
    QVERIFY(sim.ready());
    FlashLink link('.');
    link.setHostAddress(QStringLiteral("127.0.0.1"));
    QVERIFY(link.Discover());
    QCOMPARE(link.SendMemory(0, patterned(1)), Outcome::Failed);
    // Once a memory has failed, later memories are skipped without any transmission, which keeps
    // the total at four.
    QCOMPARE(link.SendMemory(1, patterned(2)), Outcome::Skipped);
    QVERIFY(sim.barrier());
    QCOMPARE(memoryWrites(sim), 4);
    QCOMPARE(link.log().count(QStringLiteral("crc response: EE-01")), 4);
}

void FlashLinkNetTest::aLostAcknowledgementEndsTheWaitAtItsBound() {
    // Five replies are lost: four for the flash access and one for the memory's first answer, 4 +
    // 1 = 5, and none after that.
    SimProcess sim(simArgs({"--fault", "1:lose-replies=5"}));
    QVERIFY(sim.ready());
    FlashLink link('.');
    link.setHostAddress(QStringLiteral("127.0.0.1"));
    QVERIFY(link.Discover());
    // Sent four times, every acknowledgement lost.
    QCOMPARE(link.SetFlashAccess(true), Outcome::TimedOut);
    // The memory's first answer is lost too: it is sent again and then taken.
    QCOMPARE(link.SendMemory(5, patterned(5)), Outcome::Ok);
    QVERIFY(sim.barrier());
    // The memory is sent twice: first with the answer that is lost, then with the answer that is
    // taken.
    QCOMPARE(memoryWrites(sim), 2);
    int accesses = 0;
    for (const Recorded& r : sim.received())
        accesses += r.kind() == 0x11;
    QCOMPARE(accesses, 4);
    QCOMPARE(link.EraseFlashSector(0), Outcome::Ok); // the link goes on after a lost reply
}

void FlashLinkNetTest::aFailedClaimGivesEveryPortUp() {
    // Binding with DontShareAddress fails while another socket holds the port, so true shows the
    // port is free.
    const auto canHold = [](quint16 port) {
        QUdpSocket other;
        return other.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress);
    };
    FlashLink link('.');
    {
        QUdpSocket ampdesk; // holds the status stream port
        QVERIFY(ampdesk.bind(QHostAddress::AnyIPv4, 30306, QAbstractSocket::DontShareAddress));
        // With 30306 taken the claim fails, and 1110 and 30305 can be bound afterwards, so the
        // ports the claim had taken were not kept.
        QVERIFY(!link.claimPorts());
        QVERIFY(canHold(1110));
        QVERIFY(canHold(30305));
    }
    // The blocking socket was destroyed at the end of the block, so the claim now succeeds and
    // holds 1110.
    QVERIFY(link.claimPorts());
    QVERIFY(!canHold(1110));
}

void FlashLinkNetTest::theAmplifierRespondsOnlyWhenItsIdentityArrives() {
    SimProcess sim(simArgs({"--fault", "1:lose-replies=1"}));
    QVERIFY(sim.ready());
    FlashLink link('.');
    link.setHostAddress(QStringLiteral("127.0.0.1"));
    QVERIFY(link.Discover());
    // Each call makes its own attempt, so the reply lost in this call does not make the next call
    // fail.
    QVERIFY(!link.AmplifierResponds()); // its one reply lost
    QVERIFY(link.AmplifierResponds());
}

} // namespace amp::test

QTEST_GUILESS_MAIN(amp::test::FlashLinkNetTest)
#include "FlashLinkNetTest.moc"
