// ampdesk against amplifiers that join after start-up: one switched on later is offered, added
// and streams; one whose announcements never arrive is added by its address; an address where
// nothing answers adds nothing.
#include "AddressDialog.h"
#include "AppFixture.h"
#include "QtSupport.h"
#include "SceneFile.h"
#include "TextBridge.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace amp::test {

namespace {

int slotOf(TFormFondo& fondo, const std::string& address) {
    const AmpRegistry& registry = fondo.registry();
    for (int i = 0; i < registry.count(); ++i)
        if (registry.slot(i).ipAddress == address) return i;
    return -1;
}

// The name field of memory m in a dumped library (at most 31 characters, as the amplifier
// reports it).
std::string libraryName(const Bytes& library, int m) {
    const auto at = library.begin() + m * 1024 + 8;
    std::string name(at, at + 31);
    return name.substr(0, name.find('\0'));
}

// The slot was read as the simulator holds it: name, all 64 memory names and the whole current
// memory; its box is shown with them.
void checkReadAsSimulator(TFormFondo& fondo, int slot, SimProcess& sim, const QString& name,
                          int currentMemory) {
    const AmpRegistry& registry = fondo.registry();
    const AmpSlot& s = registry.slot(slot);
    QCOMPARE(fromRecordText(s.deviceName), name);
    QVERIFY(s.present && s.statusRead);
    QCOMPARE(int(s.currentMemory), currentMemory);
    QVERIFY(sim.dumpState());
    const Bytes library = readFile(sim.ampFile(1, "lbr"));
    QCOMPARE(library.size(), std::size_t{65536});
    for (int m = 0; m < 64; ++m)
        QCOMPARE(registry.record(slot, m).name(), libraryName(library, m));
    const auto current = registry.record(slot, currentMemory).bytes;
    QVERIFY(std::equal(current.begin(), current.end(), library.begin() + currentMemory * 1024));
    AmpBox* box = fondo.box(slot);
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->LabelNombre->text(), name);
    QCOMPARE(box->ComboMemory->currentIndex(), currentMemory);
    QCOMPARE(box->Labelip->text(), QStringLiteral("IP: ") + fromRecordText(s.ipAddress));
}

// Status records of the slot keep arriving (three more after the call) and it is not offline.
void checkStreaming(TFormFondo& fondo, int slot) {
    QSignalSpy spy(&fondo.link(), &DeviceLink::statusUpdated);
    const auto heard = [&] {
        int n = 0;
        for (const QList<QVariant>& args : spy)
            n += args.at(0).toInt() == slot;
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heard() >= 3, 10000);
    QVERIFY(!fondo.link().offline(slot));
    QVERIFY(!fondo.box(slot)->shownOffline());
}

void typeAddress(TFormFondo& fondo, const QString& text) {
    QTest::mouseClick(fondo.BAdd, Qt::LeftButton);
    TFormAddress* prompt = fondo.FormAddress;
    QTRY_VERIFY(prompt->isVisible());
    QCOMPARE(prompt->EditAddress->text(), QString());
    QTest::keyClicks(prompt->EditAddress, text);
    QTest::mouseClick(prompt->BAddressOK, Qt::LeftButton);
}

} // namespace

class LateAmpNetTest : public QObject {
    Q_OBJECT
private slots:
    void lateAmplifierIsOfferedOnceAndAddedWhenAccepted();
    void amplifierAddedByAddress();
    void sceneAmplifierHeardLateFillsItsOwnBox();
};

void LateAmpNetTest::lateAmplifierIsOfferedOnceAndAddedWhenAccepted() {
    SimProcess first(windowSimArgs({"--amps", "1", "--amp", "1:name=First"}));
    QVERIFY(first.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    QCOMPARE(fondo.registry().count(), 1);
    QVERIFY(fondo.BAdd->isVisible());

    // Switched on after start-up, and declined (the scripted answer is Cancel): read for its
    // name, offered once, and given up again.
    SimProcess declined(windowSimArgs({"--amps", "1", "--first-address", "127.0.0.4", "--amp",
                                       "1:name=Declined,mac=0A.53.49.4D.00.44"}));
    QVERIFY(declined.ready());
    const QString declinedOffer =
        QStringLiteral("New amplifier found: Declined 0A.53.49.4D.00.44 127.0.0.4 \u2014 Add?");
    QTRY_VERIFY_WITH_TIMEOUT(app.dialogs.shown.contains(declinedOffer), 10000);
    QTRY_COMPARE(fondo.registry().count(), 1);
    QVERIFY(fondo.box(1) == nullptr || !fondo.box(1)->isVisible());

    app.dialogs.confirmAnswers = {true};
    SimProcess late(windowSimArgs({"--amps", "1", "--first-address", "127.0.0.3", "--amp",
                                   "1:name=Late,memory=3,mac=0A.53.49.4D.00.33"}));
    QVERIFY(late.ready());
    QTRY_VERIFY_WITH_TIMEOUT(fondo.registry().count() == 2 && fondo.box(1)->isVisible(), 15000);
    QCOMPARE(slotOf(fondo, "127.0.0.3"), 1);
    QCOMPARE(fondo.registry().slot(1).macAddress, std::string("0A.53.49.4D.00.33"));
    checkReadAsSimulator(fondo, 1, late, QStringLiteral("Late"), 3);
    checkStreaming(fondo, 1);
    checkStreaming(fondo, 0);
    // Both have announced many times since (every 20 ms): each was offered once.
    QCOMPARE(
        app.dialogs.shown,
        (QStringList{declinedOffer, QStringLiteral("New amplifier found: Late "
                                                   "0A.53.49.4D.00.33 127.0.0.3 \u2014 Add?")}));
    QCOMPARE(fondo.registry().count(), 2);
    // The new amplifier was subscribed: the status stream goes to this program's port.
    const std::vector<Recorded> got = late.received();
    QVERIFY(
        std::any_of(got.begin(), got.end(), [](const Recorded& r) { return r.localPort == 2862; }));

    // The first amplifier stops: it goes offline beside the newly added one, which streams on.
    ::kill(first.pid(), SIGSTOP);
    QTRY_VERIFY_WITH_TIMEOUT(fondo.box(0)->shownOffline(), 10000);
    QCOMPARE(fondo.LedAlive->fill(), colour::Orange);
    checkStreaming(fondo, 1);
    if (const QString dir = qEnvironmentVariable("AMP_SCREENSHOT_DIR"); !dir.isEmpty())
        fondo.grab().save(dir + QStringLiteral("/late-and-offline.png"));
    ::kill(first.pid(), SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(!fondo.box(0)->shownOffline(), 10000);
}

void LateAmpNetTest::amplifierAddedByAddress() {
    SimProcess first(windowSimArgs({"--amps", "1", "--amp", "1:name=First"}));
    QVERIFY(first.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    TFormAddress* prompt = fondo.FormAddress;
    SimProcess hidden(
        windowSimArgs({"--amps", "1", "--first-address", "127.0.0.5", "--fault", "1:no-announce",
                       "--amp", "1:name=Hidden,memory=7,mac=0A.53.49.4D.00.55"}));
    QVERIFY(hidden.ready());

    // A text that is no address: said so, the prompt stays open, nothing is sent.
    typeAddress(fondo, QStringLiteral("127.0.0"));
    QCOMPARE(app.dialogs.shown.size(), 1);
    QVERIFY(
        app.dialogs.shown.last().startsWith(QStringLiteral("\"127.0.0\" is not an IP address")));
    QVERIFY(prompt->isVisible());
    QCOMPARE(fondo.registry().count(), 1);
    QTest::mouseClick(prompt->BAddressCancel, Qt::LeftButton);
    QTRY_VERIFY(!prompt->isVisible());

    // An address already in the list.
    typeAddress(fondo, QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(app.dialogs.shown.size(), 2);
    QCOMPARE(app.dialogs.shown.last(),
             QStringLiteral("The amplifier at 127.0.0.2 is already amplifier 1."));
    QCOMPARE(fondo.registry().count(), 1);

    // Nothing answers there: a clear message, nothing added.
    typeAddress(fondo, QStringLiteral("127.0.0.9"));
    QTRY_COMPARE_WITH_TIMEOUT(app.dialogs.shown.size(), 3, 15000);
    QCOMPARE(app.dialogs.shown.last(), QStringLiteral("No amplifier answered at 127.0.0.9."));
    QCOMPARE(fondo.registry().count(), 1);
    QVERIFY(fondo.box(1) == nullptr || !fondo.box(1)->isVisible());
    QVERIFY(hidden.received().empty());

    // The amplifier that never announces: typed, then Enter.
    QTest::mouseClick(fondo.BAdd, Qt::LeftButton);
    QTRY_VERIFY(prompt->isVisible());
    QTest::keyClicks(prompt->EditAddress, QStringLiteral(" 127.0.0.5"));
    QTest::keyClick(prompt->EditAddress, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(fondo.registry().count() == 2 && fondo.box(1)->isVisible(), 15000);
    QVERIFY(!prompt->isVisible());
    QCOMPARE(app.dialogs.shown.size(), 3);
    QCOMPARE(slotOf(fondo, "127.0.0.5"), 1);
    checkReadAsSimulator(fondo, 1, hidden, QStringLiteral("Hidden"), 7);
    checkStreaming(fondo, 1);
    checkStreaming(fondo, 0);
}

// A scene of two amplifiers of which only the first is on at start-up: the second, switched on
// later, is offered and goes into the box the scene keeps for it, at its place.
void LateAmpNetTest::sceneAmplifierHeardLateFillsItsOwnBox() {
    SimProcess first(windowSimArgs({"--amps", "1", "--amp", "1:name=First,mac=0A.53.49.4D.00.11"}));
    QVERIFY(first.ready());
    Scene scene;
    for (std::size_t i = 0; i < 2; ++i)
        setSceneEntry(scene.entries[i], i == 0 ? "0A.53.49.4D.00.11" : "0A.53.49.4D.00.66",
                      20 + 400 * static_cast<double>(i), 90);
    scene.count = 2;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stage.scn"));
    QVERIFY(writeSceneFile(file.toStdString(), scene));
    AppFixture app(StartChoice::Scene, false, {file});
    TFormFondo& fondo = *app.fondo;
    QCOMPARE(fondo.registry().count(), 2);
    QVERIFY(!fondo.registry().slot(1).present);
    AmpBox* waiting = fondo.box(1);
    QVERIFY(!waiting->isEnabled());

    app.dialogs.confirmAnswers = {true};
    SimProcess second(windowSimArgs({"--amps", "1", "--first-address", "127.0.0.6", "--amp",
                                     "1:name=Second,mac=0A.53.49.4D.00.66"}));
    QVERIFY(second.ready());
    QTRY_VERIFY_WITH_TIMEOUT(fondo.registry().slot(1).present && waiting->isEnabled(), 15000);
    QCOMPARE(app.dialogs.shown,
             QStringList{QStringLiteral(
                 "New amplifier found: Second 0A.53.49.4D.00.66 127.0.0.6 \u2014 Add?")});
    QCOMPARE(fondo.registry().count(), 2);
    QCOMPARE(fondo.box(1), waiting);
    QCOMPARE(waiting->pos(), QPoint(420, 90));
    checkReadAsSimulator(fondo, 1, second, QStringLiteral("Second"), 0);
    checkStreaming(fondo, 1);
}

} // namespace amp::test

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::LateAmpNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LateAmpNetTest.moc"
