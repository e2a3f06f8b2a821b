// The Qt shell against the simulator (and against plain sockets), inside a private network
// namespace: discovery, the exchanges with their replies, time-outs and retries, metering,
// pauses. Runs with AMP_TIME_SCALE 0.25 unless the environment sets it.

#include "AmpRegistry.h"
#include "DefaultRecord.h"
#include "DeviceLink.h"
#include "MemoryData.h"
#include "QtSupport.h"
#include "Timing.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace amp;
using namespace amp::test;

namespace {

MemoryImage pattern(std::uint8_t seed, const char* name) {
    MemoryImage image = defaultRecord();
    for (std::size_t i = 40; i < 984; ++i)
        image.bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    image.setName(name);
    return image;
}

QByteArray recordBytes(const MemoryImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.bytes.data()), MemoryImage::kSize);
}

// Frames amplifier `amp` received on its command port.
QVector<QByteArray> commandsTo(const SimProcess& sim, int amp) {
    QVector<QByteArray> out;
    for (const Recorded& r : sim.received())
        if (r.amp == amp && r.localPort == 2861) out << qbytes(r.bytes);
    return out;
}

int countStarting(const QVector<QByteArray>& frames, const QByteArray& head) {
    return static_cast<int>(std::count_if(frames.begin(), frames.end(),
                                          [&](const QByteArray& f) { return f.startsWith(head); }));
}

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Sends a marker to `socket` from another one and reads what it received: true when the
// marker is the first datagram there, so nothing sent to it before the call arrived.
bool onlyMarkerArrives(QUdpSocket& socket) {
    QUdpSocket probe;
    const QByteArray marker = QByteArrayLiteral("marker");
    probe.writeDatagram(marker, socket.localAddress(), socket.localPort());
    const QDeadlineTimer deadline(10000);
    while (!socket.hasPendingDatagrams() && !deadline.hasExpired())
        socket.waitForReadyRead(100);
    return socket.receiveDatagram().data() == marker;
}

} // namespace

class DeviceLinkNetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AmpRegistry> registry;
    // The amplifiers' messages for the user, as the link reported them.
    QStringList messages;
    std::unique_ptr<DeviceLink> link;

    // Slots 0..n-1 at the simulator's addresses, as discovery and a reported status would
    // leave them.
    void useAmplifiers(int n) {
        for (int i = 0; i < n; ++i) {
            registry->slot(i).ipAddress = "127.0.0." + std::to_string(2 + i);
            registry->slot(i).present = true;
            registry->slot(i).statusRead = true;
        }
        registry->setCount(n);
        registry->setDemo(false);
    }

private slots:
    void init() {
        registry = std::make_unique<AmpRegistry>(',');
        messages.clear();
        link = std::make_unique<DeviceLink>(*registry);
        connect(link.get(), &DeviceLink::amplifierMessage, this,
                [this](const QString& text) { messages << text; });
        link->setHostAddress(QStringLiteral("127.0.0.1"));
    }
    void cleanup() {
        link.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One program at a time holds the host ports: a second link (as a second ampdesk has) and
    // a program that asks for address sharing are both refused, each port on its own; the ports
    // come free when the holder ends.
    void hostPortsAreHeldExclusively() {
        QVERIFY(link->claimPorts());
        DeviceLink second(*registry);
        second.setHostAddress(QStringLiteral("127.0.0.1"));
        QVERIFY(!second.claimPorts());
        QVERIFY(!second.log().filter(QStringLiteral("UDPCOM")).isEmpty());
        link.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const quint16 port : {quint16(1110), quint16(30305), quint16(30306)}) {
            QUdpSocket sharing;
            QVERIFY(
                sharing.bind(QHostAddress::AnyIPv4, port,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
            DeviceLink third(*registry);
            QVERIFY2(!third.claimPorts(), qPrintable(QString::number(port)));
        }
        QVERIFY(second.claimPorts());
    }

    void discoveryHearsEachAmplifierOnce() {
        SimProcess sim({"--amps", "3", "--announce-interval", "150", "--models", "7,6,5"});
        QVERIFY(sim.ready());
        QCOMPARE(link->Discover(), 3);
        const QStringList lines =
            link->log().filter(QStringLiteral("2 0A.53.49.4D.00.02  127.0.0.3"));
        QVERIFY2(lines.size() >= 2, "the amplifier announced several times in the window");
        link->MergeIntoRegistry();
        QCOMPARE(registry->count(), 3);
        // The slots follow the order the announcements arrived in, which the network does not
        // promise: each slot holds one amplifier's address with that amplifier's MAC.
        std::set<std::string> addresses;
        for (int i = 0; i < 3; ++i) {
            const AmpSlot& s = registry->slot(i);
            addresses.insert(s.ipAddress);
            QCOMPARE(s.macAddress, "0A.53.49.4D.00.0" + std::to_string(s.ipAddress.back() - '1'));
        }
        QCOMPARE(addresses, (std::set<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
        // Announcements after the window are not taken, though the socket stays open.
        const qsizetype logged = link->log().size();
        link->Pause(800);
        QCOMPARE(link->discovered().count(), 3);
        QCOMPARE(link->log().size(), logged);
    }

    // After start-up the window hears announcements parsed, and only those with an IPv4
    // address: the rest stay in the link, their refusal logged once.
    void lateDatagramsGoOnOnlyAsAnnouncementsWithAnAddress() {
        SimProcess sim({"--amps", "1", "--announce-interval", "150"});
        QVERIFY(sim.ready());
        QCOMPARE(link->Discover(), 1);
        std::vector<Announcement> heard;
        connect(link.get(), &DeviceLink::lateAnnouncement, this,
                [&](const Announcement& a) { heard.push_back(a); });
        link->listenForLateAmplifiers(true);
        QUdpSocket sender;
        for (int round = 0; round < 2; ++round)
            for (const char* datagram :
                 {"AA.00.00.00.00.09 ::1\r\n", "AA.00.00", "", "AA.00.00.00.00.09 127.0.0.9\r\n"})
                sender.writeDatagram(QByteArray(datagram), QHostAddress::LocalHost, 1110);
        const std::string mac = "AA.00.00.00.00.09";
        const auto ours = [&] {
            return std::count_if(heard.begin(), heard.end(),
                                 [&](const Announcement& a) { return a.mac == mac; });
        };
        QTRY_COMPARE(ours(), 2);
        QTRY_VERIFY(std::any_of(heard.begin(), heard.end(), [&](const Announcement& a) {
            return a == Announcement{"0A.53.49.4D.00.01", "127.0.0.2"};
        }));
        for (const Announcement& a : heard)
            QVERIFY2(a.mac != mac || a.ip == "127.0.0.9", a.ip.c_str());
        QCOMPARE(link->log().filter(QStringLiteral("refused late announcement")).size(), 1);
    }

    void discoveryWithoutHostAddressListensToNothing() {
        SimProcess sim({"--amps", "1", "--announce-interval", "100"});
        link->setHostAddress(QStringLiteral("not an address"));
        QVERIFY(!link->hostFound());
        QCOMPARE(link->Discover(), 0);
        link->chooseHostAddress(); // this namespace has loopback only: no address matches
        QVERIFY(!link->hostFound());
        QCOMPARE(link->Discover(), 0);
        QVERIFY(link->log().isEmpty());
    }

    // The start-up over the sockets: the listening window hears each amplifier once, places
    // them, and reads each one; the window is told the overlay's text and the reads' start.
    void startUpHearsEachAmplifierOnceAndReadsIt() {
        SimProcess sim({"--amps", "3", "--announce-interval", "150", "--models", "7,6,5"});
        QVERIFY(sim.ready());
        StartUpProcedure procedure(*registry, {.pacing = ScanPacing::AtOnce});
        QStringList window;
        const StartUpResult result = link->RunStartUp(procedure, [&](const StartUpAction& a) {
            if (const auto* overlay = std::get_if<startup::Overlay>(&a))
                window << QString::fromStdString(overlay->text);
            else if (const auto* reads = std::get_if<startup::ReadsBegin>(&a))
                window << QStringLiteral("read %1").arg(reads->amplifiers.size());
        });
        QCOMPARE(result, StartUpResult::Read);
        QCOMPARE(window,
                 (QStringList{QStringLiteral("Scanning Devices..."), QStringLiteral("read 3")}));
        QCOMPARE(procedure.heard(), 3);
        const QStringList lines =
            link->log().filter(QStringLiteral("2 0A.53.49.4D.00.02  127.0.0.3"));
        QVERIFY2(lines.size() >= 2, "the amplifier announced several times in the window");
        QCOMPARE(registry->count(), 3);
        QVERIFY(!registry->demo());
        // The slots follow the order the announcements arrived in, which the network does not
        // promise: each slot holds one amplifier's address with that amplifier's MAC.
        std::set<std::string> addresses;
        for (int i = 0; i < 3; ++i) {
            const AmpSlot& s = registry->slot(i);
            addresses.insert(s.ipAddress);
            QCOMPARE(s.macAddress, "0A.53.49.4D.00.0" + std::to_string(s.ipAddress.back() - '1'));
            QVERIFY(s.statusRead);
            QCOMPARE(s.deviceName.substr(0, 14), std::string("Sim amplifier "));
        }
        QCOMPARE(addresses, (std::set<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
        for (const ScanOutcome& o : procedure.outcomes())
            QVERIFY(o.statusRead && o.nameRead && o.namePairsMissing == 0 && !o.currentMissing);
        // Announcements after the window are not taken, though the socket stays open.
        const qsizetype logged = link->log().size();
        link->Pause(800);
        QCOMPARE(procedure.heard(), 3);
        QCOMPARE(link->log().size(), logged);
    }

    void identityStatusAndNames() {
        SimProcess sim({"--amps", "3", "--models", "7,6,5", "--amp", "2:name=Stage_left,memory=9",
                        "--amp", "3:factory=none,firmware=0,lock=locked,password=ABCDEFGH"});
        QVERIFY(sim.ready());
        useAmplifiers(3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(link->Identify(i));
        const AmpSlot &a = registry->slot(0), &b = registry->slot(1), &c = registry->slot(2);
        QCOMPARE(a.modelIndex, 0);
        QCOMPARE(b.modelIndex, 1);
        QCOMPARE(c.modelIndex, 2);
        QCOMPARE(a.firmwareText, "2,4");
        QCOMPARE(a.manufactureDate, "17/5/2016");
        QCOMPARE(a.auxPsuRevision, "2");
        QCOMPARE(a.dspRevision, "5");
        QCOMPARE(a.deviceName, "Sim amplifier 1");
        QCOMPARE(b.deviceName, "Stage_left");
        QCOMPARE(b.currentMemory, 9);
        QCOMPARE(c.firmwareText, "1,4");
        QCOMPARE(c.manufactureDate, "--/--/----");
        QCOMPARE(c.amplifierRevision, "--");
        QCOMPARE(c.lockState, 64);
        QCOMPARE(std::string(c.password.begin(), c.password.end()), "ABCDEFGH");
        QVERIFY(link->log().contains(QStringLiteral("Memory Actual:10")));
        QVERIFY(link->log().contains(QStringLiteral("Nombre:Stage_left")));
        QVERIFY(link->log().contains(QStringLiteral("Modelo:2")));
        QVERIFY(messages.isEmpty());

        // Memory names: 32 requests, memories m and m + 1 from each reply.
        registry->record(1, 63).setName("stale");
        QCOMPARE(link->ReadMemoryNames(1), 0);
        const QVector<QByteArray> frames = commandsTo(sim, 2);
        QCOMPARE(countStarting(frames, hex("04002700")), 1);
        QCOMPARE(countStarting(frames, hex("0400273e")), 1);
        QCOMPARE(countStarting(frames, hex("040027")), 32);
        QCOMPARE(registry->record(1, 63).name(), defaultRecord().name());
        QCOMPARE(frames.front().size(), 64);
    }

    void memoryWriteReadActivateSave() {
        SimProcess sim({"--amps", "1"});
        QVERIFY(sim.ready());
        useAmplifiers(1);
        QSignalSpy progress(link.get(), &DeviceLink::progressText);
        const MemoryImage sent = pattern(7, "Round trip");
        registry->record(0, 5) = sent;

        QVERIFY(link->WriteMemory(0, 5));
        QVERIFY(link->log().contains(QStringLiteral("crc response: 00-00")));
        QVERIFY(sim.dumpState());
        QCOMPARE(qbytes(readFile(sim.ampFile(1, "lbr"))).mid(5 * 1024, 1024), recordBytes(sent));
        const QVector<QByteArray> frames = commandsTo(sim, 1);
        QVERIFY(frames.size() >= 2);
        QCOMPARE(frames[frames.size() - 2].left(3), hex("080005"));
        const MemoryData data = MemoryData::fromImage(sent);
        QCOMPARE(frames.last(), QByteArray(reinterpret_cast<const char*>(data.bytes.data()), 1026));

        registry->record(0, 5) = defaultRecord();
        QVERIFY(link->ReadMemory(0, 5));
        QCOMPARE(registry->record(0, 5), sent);

        QVERIFY(link->ActivateMemory(0, 5));
        QVERIFY(link->log().filter(QStringLiteral("Dsp cargado: ")).size() == 1);
        QVERIFY(link->SaveMemory(0, 5));
        QVERIFY(link->log().filter(QStringLiteral("SalvaBoxToEeprom: ")).size() == 1);
        QCOMPARE(simSettings(sim, 1).value(QStringLiteral("currentMemory")).toInt(), 5);
        const QVector<QByteArray> after = commandsTo(sim, 1);
        QCOMPARE(after.last().left(4), hex("04002005"));
        QCOMPARE(after[after.size() - 2].left(4), hex("04000505"));

        registry->slot(0).currentMemory = 5;
        registry->record(0, 5) = defaultRecord();
        QVERIFY(link->ReadCurrentMemory(0));
        QCOMPARE(registry->record(0, 5), sent);

        QCOMPARE(progress.first().first().toString(),
                 QStringLiteral("Sending Memory: 06 to IP: 127.0.0.2"));
        QCOMPARE(progress.at(1).first().toString(),
                 QStringLiteral("Reading Memory: 06 from IP: 127.0.0.2"));
        QCOMPARE(progress.at(2).first().toString(),
                 QStringLiteral("Activating Memory: 06 at IP: 127.0.0.2"));
        QCOMPARE(progress.at(3).first().toString(),
                 QStringLiteral("Saving Memory: 06 at IP: 127.0.0.2"));
        QVERIFY(messages.isEmpty());
    }

    void badCrcLostAndForeignReplies() {
        SimProcess sim({"--amps", "3", "--fault", "1:bad-crc-reads=7", "--fault",
                        "2:lose-replies=1", "--fault", "3:foreign-replies"});
        QVERIFY(sim.ready());
        useAmplifiers(3);
        const MemoryImage before = registry->record(0, 3);
        registry->record(0, 3).setName("kept");
        const MemoryImage kept = registry->record(0, 3);

        // Four bad checks: one message naming the address; then three bad and a good one.
        QVERIFY(!link->ReadMemory(0, 3));
        QCOMPARE(messages,
                 QStringList{QStringLiteral("Timeout. Device IP: 127.0.0.2 is not responding")});
        // The log also says which amplifier it was; the dialog keeps its own text.
        const QStringList said =
            link->log().filter(QStringLiteral("is not responding (amplifier 1 "));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.front().endsWith(QStringLiteral("\" at 127.0.0.2)")),
                 qPrintable(said.front()));
        QCOMPARE(registry->record(0, 3), kept);
        QVERIFY(link->ReadMemory(0, 3));
        QCOMPARE(registry->record(0, 3), before);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(countStarting(commandsTo(sim, 1), hex("100003")), 8);

        // A lost reply: the read is asked once more after its time-out, and that works.
        QVERIFY(link->ReadMemory(1, 0));
        QCOMPARE(countStarting(commandsTo(sim, 2), hex("1000")), 2);
        QCOMPARE(messages.size(), 1);

        // Replies from another address are not this amplifier's. The identity chain is a
        // start-up exchange: it ends without a message of its own (the start-up names it).
        const std::uint8_t model = registry->slot(2).modelIndex;
        QVERIFY(!link->Identify(2));
        QCOMPARE(registry->slot(2).modelIndex, model);
        QCOMPARE(registry->slot(2).firmwareText, registry->expectedFirmware());
        QCOMPARE(countStarting(commandsTo(sim, 3), hex("04000c")), 2);
        QCOMPARE(messages.size(), 1);
        QVERIFY(!link->busy());
    }

    void memoryNamesGoOnAfterALostReply() {
        SimProcess sim({"--amps", "1", "--fault", "1:lose-replies=1"});
        QVERIFY(sim.ready());
        useAmplifiers(1);
        for (int m = 0; m < 64; ++m)
            registry->record(0, m).setName("unread");
        // The lost first reply is asked for again; every name arrives, without a message.
        QCOMPARE(link->ReadMemoryNames(0), 0);
        QVERIFY(messages.isEmpty());
        QCOMPARE(countStarting(commandsTo(sim, 1), hex("04002700")), 2);
        QCOMPARE(countStarting(commandsTo(sim, 1), hex("040027")), 33);
        for (int m = 0; m < 64; ++m)
            QVERIFY(registry->record(0, m).name() != "unread");
    }

    void replyAfterItsTimeoutIsIgnored() {
        // Read time-out 500 ms, asked twice: both replies come after the read has ended.
        SimProcess sim({"--amps", "1", "--fault", "1:late-replies=1300"});
        QVERIFY(sim.ready());
        useAmplifiers(1);
        registry->record(0, 2).setName("mine");
        const MemoryImage mine = registry->record(0, 2);
        QVERIFY(!link->ReadMemory(0, 2));
        link->Pause(4000); // the late replies arrive meanwhile
        QCOMPARE(registry->record(0, 2), mine);
        QCOMPARE(messages, QStringList{QStringLiteral("Timeout. Device is not responding")});
    }

    void exchangeStartedDuringAWaitWaitsForIt() {
        SimProcess sim({"--amps", "2", "--fault", "1:late-replies=150"});
        QVERIFY(sim.ready());
        useAmplifiers(2);
        const MemoryImage one = pattern(1, "one"), two = pattern(2, "two");
        registry->record(0, 1) = one;
        registry->record(1, 2) = two;
        QVERIFY(link->WriteMemory(0, 1));
        QVERIFY(link->WriteMemory(1, 2));
        registry->record(0, 1) = defaultRecord();
        registry->record(1, 2) = defaultRecord();

        // The second read starts from a timer while the first waits for its late reply.
        bool inner = false, outerRunning = false, nested = false;
        QTimer::singleShot(scaledMs(200), link.get(), [&] {
            nested = outerRunning && link->busy();
            inner = link->ReadMemory(1, 2);
        });
        outerRunning = true;
        QVERIFY(link->ReadMemory(0, 1));
        outerRunning = false;
        QVERIFY2(nested, "the second read did not start inside the first one's wait");
        QTRY_VERIFY(inner);
        QCOMPARE(registry->record(0, 1), one);
        QCOMPARE(registry->record(1, 2), two);
        QVERIFY(messages.isEmpty());
    }

    void meteringFillsTheSlots() {
        SimProcess sim({"--amps", "3", "--meter-interval", "40"});
        QVERIFY(sim.ready());
        useAmplifiers(3);
        QSignalSpy updated(link.get(), &DeviceLink::statusUpdated);
        link->SetMeteringAll(false);
        for (int i = 0; i < 3; ++i)
            link->Subscribe(i);
        link->SetMeteringAll(true);
        QSet<int> seen;
        QElapsedTimer clock;
        clock.start();
        while (seen.size() < 3 && clock.elapsed() < 5000) {
            link->Pause(100);
            for (const auto& args : updated)
                seen.insert(args.first().toInt());
        }
        QCOMPARE(seen, (QSet<int>{0, 1, 2}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(int(registry->slot(i).status.ampIndex()), i);
        for (int amp = 1; amp <= 3; ++amp) {
            const QVector<QByteArray> frames = commandsTo(sim, amp);
            QCOMPARE(countStarting(frames, hex("04000d") + char(amp - 1)), 1);
            QCOMPARE(countStarting(frames, hex("04002201")), 1);
            QCOMPARE(countStarting(frames, hex("04002200")), 1);
        }
        int subscriptions = 0;
        for (const Recorded& r : sim.received())
            if (r.localPort == 2862 && r.bytes == Bytes(64) && r.sender.ends_with(":30306"))
                ++subscriptions;
        QCOMPARE(subscriptions, 3);

        link->closeMetering();
        link->Pause(300);
        const qsizetype n = updated.size();
        link->Pause(300);
        QCOMPARE(updated.size(), n);
    }

    // No simulator: a plain socket plays the amplifier at 127.0.0.2.
    void sendCommandOnlyWhereItMay() {
        QUdpSocket amp;
        QVERIFY(amp.bind(QHostAddress(QStringLiteral("127.0.0.2")), 2861));
        useAmplifiers(1);
        bool eventsRan = false;
        const auto send = [&] {
            eventsRan = false;
            QTimer::singleShot(0, link.get(), [&] { eventsRan = true; });
            link->SendCommand(FrameKind::Command, 0);
            return eventsRan;
        };

        registry->setDemo(true);
        QVERIFY(!send());
        registry->setDemo(false);
        registry->slot(0).present = false;
        QVERIFY(!send());
        registry->slot(0).present = true;
        link->setHostAddress(QString());
        QVERIFY(!send());
        QVERIFY(onlyMarkerArrives(amp));
        link->setHostAddress(QStringLiteral("127.0.0.1"));
        QUdpSocket pastCount;
        QVERIFY(pastCount.bind(QHostAddress(QStringLiteral("127.0.0.3")), 2861));
        registry->slot(1).ipAddress = "127.0.0.3"; // present, but past the count of 1
        eventsRan = false;
        link->SendCommand(FrameKind::Command, 1);
        QVERIFY(!eventsRan);
        QVERIFY(onlyMarkerArrives(pastCount));

        link->setHostAddress(QStringLiteral("127.0.0.1"));
        link->frame().setByte(2, 40).setByte(3, 1).setByte(63, 0x5A);
        QVERIFY(send()); // the pause after the send processes events
        const QNetworkDatagram d = amp.receiveDatagram();
        QCOMPARE(d.data().size(), 64);
        QCOMPARE(d.data().left(4), hex("04002801"));
        QCOMPARE(int(std::uint8_t(d.data().at(63))), 0x5A);
        QCOMPARE(d.senderPort(), 30305);
        QVERIFY(!amp.hasPendingDatagrams());
    }

    // The exchange driver with scripted core actions; a plain socket at 127.0.0.2 takes the
    // sends, each of which pauses (a nested event loop).
    void scriptedExchangesEndOnceAndForThemselves() {
        QUdpSocket amp;
        QVERIFY(amp.bind(QHostAddress(QStringLiteral("127.0.0.2")), 2861));
        useAmplifiers(1);
        const auto script = [](Actions actions) { return [actions](Millis) { return actions; }; };
        const action::SendCommand send{0, FrameKind::Command, 12, std::nullopt};

        // A start that gives nothing to wait for ends at once, unsuccessfully.
        QVERIFY(!link->runExchange(script({})));
        QVERIFY(!link->runExchange(script({action::Log{"only a line"}})));

        // An exchange started during the first one's send pause: each end counts for the
        // exchange whose list holds it.
        std::optional<bool> inner;
        QTimer::singleShot(0, link.get(),
                           [&] { inner = link->runExchange(script({action::Ended{false}})); });
        QVERIFY(link->runExchange(script({send, action::Ended{true}})));
        QCOMPARE(inner, std::optional<bool>(false));

        // An exchange ended during its own list's pause (a late reply, a time-out): the rest of
        // that list is not performed.
        QTimer::singleShot(0, link.get(), [&] { link->continueExchange({action::Ended{false}}); });
        QVERIFY(
            !link->runExchange(script({send, action::Log{"after the end"}, action::Ended{true}})));
        QVERIFY(!link->log().contains(QStringLiteral("after the end")));
        QVERIFY(link->log().contains(QStringLiteral("only a line")));
        QVERIFY(!link->busy());
    }

    // A flood of lines (a discovery storm once wrote 227,970) keeps only the newest, once.
    void diagnosticLinesAreBoundedToTheNewest() {
        QStringList emitted;
        connect(link.get(), &DeviceLink::logLine, [&](const QString& l) { emitted << l; });
        const qsizetype n = DeviceLink::kDiagnosticLines + 25;
        for (qsizetype i = 0; i < n; ++i)
            link->note(QString::number(i));
        QCOMPARE(link->log().size(), DeviceLink::kDiagnosticLines);
        QCOMPARE(link->log().front(), QStringLiteral("25"));
        QCOMPARE(link->log().back(), QString::number(n - 1));
        QCOMPARE(emitted.size(), n);
    }

    void pauseStartedDuringAPauseMovesBothDeadlines() {
        QElapsedTimer clock;
        qint64 innerTook = 0;
        clock.start();
        QTimer::singleShot(scaledMs(100), link.get(), [&] {
            QElapsedTimer inner;
            inner.start();
            link->Pause(400);
            innerTook = inner.elapsed();
        });
        link->Pause(400);
        const qint64 outerTook = clock.elapsed();
        QVERIFY2(innerTook >= scaledMs(400) - 1, qPrintable(QString::number(innerTook)));
        QVERIFY2(outerTook >= scaledMs(500) - 1, qPrintable(QString::number(outerTook)));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QCoreApplication app(argc, argv);
    DeviceLinkNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DeviceLinkNetTest.moc"
