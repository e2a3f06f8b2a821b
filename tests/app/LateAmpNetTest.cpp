// ampdesk against amplifiers that join after start-up: one switched on later is offered, added
// and streams; several heard together are offered in one question; a burst of silent ones is
// read in the background, one at a time, while metering goes on; many MACs claiming one address
// lead to one offer; one whose announcements never arrive is added by its address; an address
// where nothing answers adds nothing; an amplifier heard but not read is read again.
#include "AddressDialog.h"
#include "AppFixture.h"
#include "QtSupport.h"
#include "SceneFile.h"
#include "TextBridge.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace amp::test {

namespace {

// The simulator's options for these tests; AMP_TEST_REPLY_SIZE=N makes every amplifier pad its
// replies to N bytes, as firmwares that answer from one fixed buffer do.
std::vector<std::string> lateSimArgs(std::vector<std::string> extra) {
    std::vector<std::string> args = windowSimArgs(std::move(extra));
    if (const QByteArray size = qgetenv("AMP_TEST_REPLY_SIZE"); !size.isEmpty())
        args.insert(args.end(), {"--amp", "all:reply-size=" + size.toStdString()});
    return args;
}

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

// Counts how often a window was shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* window) { window->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        shows += event->type() == QEvent::Show;
        return false;
    }
};

// Waits for the question about new amplifiers and gives its lines (empty when it did not come).
QStringList waitForOffer(TFormFondo& fondo, int timeoutMs = 15000) {
    TFormNewAmplifiers* q = fondo.FormNewAmplifiers;
    if (!QTest::qWaitFor([&] { return q->isVisible(); }, timeoutMs)) return {};
    QStringList lines;
    for (int i = 0; i < q->ListNew->count(); ++i)
        lines << q->ListNew->item(i)->text();
    return lines;
}

QString offerLine(const QString& name, const QString& mac, const QString& ip) {
    return name + QStringLiteral("   ") + mac + QStringLiteral("   ") + ip;
}

bool logged(TFormFondo& fondo, const QString& text) {
    return fondo.link().log().join(QLatin1Char('\n')).contains(text);
}

// The announcement of `mac` at `ip`, as an amplifier sends it.
Bytes announcementOf(const std::string& mac, const std::string& ip) {
    const std::string text = mac + " " + ip + "\r\n";
    return Bytes(text.begin(), text.end());
}

std::string claimMac(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "0A.53.49.4E.%02X.%02X", n / 256, n % 256);
    return text;
}

} // namespace

class LateAmpNetTest : public QObject {
    Q_OBJECT
private slots:
    void lateAmplifierIsOfferedOnceAndAddedWhenAccepted();
    void amplifierAddedByAddress();
    void sceneAmplifierHeardLateFillsItsOwnBox();
    void amplifiersHeardTogetherAreOfferedInOneQuestion();
    void burstOfSilentAmplifiersIsReadWhileMeteringGoesOn();
    void manyMacsClaimingOneAddressAddItOnce();
    void notReadAmplifierIsReadAgain();
};

void LateAmpNetTest::lateAmplifierIsOfferedOnceAndAddedWhenAccepted() {
    SimProcess first(lateSimArgs({"--amps", "1", "--amp", "1:name=First"}));
    QVERIFY(first.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    QCOMPARE(fondo.registry().count(), 1);
    QVERIFY(fondo.BAdd->isVisible());

    ShowCounter asked(fondo.FormNewAmplifiers);
    TFormNewAmplifiers* question = fondo.FormNewAmplifiers;

    // Switched on after start-up, and declined: read for its name, offered once, and given up
    // again.
    SimProcess declined(lateSimArgs({"--amps", "1", "--first-address", "127.0.0.4", "--amp",
                                     "1:name=Declined,mac=0A.53.49.4D.00.44"}));
    QVERIFY(declined.ready());
    QCOMPARE(waitForOffer(fondo),
             QStringList{offerLine(QStringLiteral("Declined"), QStringLiteral("0A.53.49.4D.00.44"),
                                   QStringLiteral("127.0.0.4"))});
    QTest::mouseClick(question->BAddNone, Qt::LeftButton);
    QTRY_VERIFY(!question->isVisible());
    QTRY_COMPARE(fondo.registry().count(), 1);
    QVERIFY(fondo.box(1) == nullptr || !fondo.box(1)->isVisible());

    SimProcess late(lateSimArgs({"--amps", "1", "--first-address", "127.0.0.3", "--amp",
                                 "1:name=Late,memory=3,mac=0A.53.49.4D.00.33"}));
    QVERIFY(late.ready());
    QCOMPARE(waitForOffer(fondo),
             QStringList{offerLine(QStringLiteral("Late"), QStringLiteral("0A.53.49.4D.00.33"),
                                   QStringLiteral("127.0.0.3"))});
    QTest::mouseClick(question->BAddAll, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fondo.registry().count() == 2 && fondo.box(1)->isVisible(), 15000);
    QCOMPARE(slotOf(fondo, "127.0.0.3"), 1);
    QCOMPARE(fondo.registry().slot(1).macAddress, std::string("0A.53.49.4D.00.33"));
    checkReadAsSimulator(fondo, 1, late, QStringLiteral("Late"), 3);
    checkStreaming(fondo, 1);
    checkStreaming(fondo, 0);
    // Both have announced many times since (every 20 ms): each was offered once, and no
    // message was needed.
    QCOMPARE(asked.shows, 2);
    QVERIFY(app.dialogs.shown.isEmpty());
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
    SimProcess first(lateSimArgs({"--amps", "1", "--amp", "1:name=First"}));
    QVERIFY(first.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    TFormAddress* prompt = fondo.FormAddress;
    SimProcess hidden(
        lateSimArgs({"--amps", "1", "--first-address", "127.0.0.5", "--fault", "1:no-announce",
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
    SimProcess first(lateSimArgs({"--amps", "1", "--amp", "1:name=First,mac=0A.53.49.4D.00.11"}));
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

    SimProcess second(lateSimArgs({"--amps", "1", "--first-address", "127.0.0.6", "--amp",
                                   "1:name=Second,mac=0A.53.49.4D.00.66"}));
    QVERIFY(second.ready());
    QCOMPARE(waitForOffer(fondo),
             QStringList{offerLine(QStringLiteral("Second"), QStringLiteral("0A.53.49.4D.00.66"),
                                   QStringLiteral("127.0.0.6"))});
    QTest::mouseClick(fondo.FormNewAmplifiers->BAddAll, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fondo.registry().slot(1).present && waiting->isEnabled(), 15000);
    QVERIFY(app.dialogs.shown.isEmpty());
    QCOMPARE(fondo.registry().count(), 2);
    QCOMPARE(fondo.box(1), waiting);
    QCOMPARE(waiting->pos(), QPoint(420, 90));
    checkReadAsSimulator(fondo, 1, second, QStringLiteral("Second"), 0);
    checkStreaming(fondo, 1);
}

// Three amplifiers switched on together: read one after the other, then one question lists all
// three; the one unchecked is not added.
void LateAmpNetTest::amplifiersHeardTogetherAreOfferedInOneQuestion() {
    SimProcess first(lateSimArgs({"--amps", "1", "--amp", "1:name=First"}));
    QVERIFY(first.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    ShowCounter asked(fondo.FormNewAmplifiers);
    SimProcess three(lateSimArgs({"--amps", "3", "--first-address", "127.0.0.4", "--amp",
                                  "1:name=Alpha,mac=0A.53.49.4D.00.04", "--amp",
                                  "2:name=Beta,memory=1,mac=0A.53.49.4D.00.05", "--amp",
                                  "3:name=Gamma,memory=9,mac=0A.53.49.4D.00.06"}));
    QVERIFY(three.ready());
    QStringList lines = waitForOffer(fondo);
    QCOMPARE(lines.size(), 3);
    std::sort(lines.begin(), lines.end());
    QCOMPARE(lines,
             (QStringList{offerLine(QStringLiteral("Alpha"), QStringLiteral("0A.53.49.4D.00.04"),
                                    QStringLiteral("127.0.0.4")),
                          offerLine(QStringLiteral("Beta"), QStringLiteral("0A.53.49.4D.00.05"),
                                    QStringLiteral("127.0.0.5")),
                          offerLine(QStringLiteral("Gamma"), QStringLiteral("0A.53.49.4D.00.06"),
                                    QStringLiteral("127.0.0.6"))}));

    // Beta unchecked (clicked, then Space), the checked ones added.
    QListWidget* list = fondo.FormNewAmplifiers->ListNew;
    const QList<QListWidgetItem*> beta =
        list->findItems(QStringLiteral("Beta"), Qt::MatchStartsWith);
    QCOMPARE(beta.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(beta[0]).center());
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(beta[0]->checkState(), Qt::Unchecked);
    QTest::mouseClick(fondo.FormNewAmplifiers->BAddChecked, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fondo.registry().count() == 3 && fondo.box(2) != nullptr &&
                                 fondo.box(2)->isVisible(),
                             20000);
    QCOMPARE(slotOf(fondo, "127.0.0.5"), -1);
    const int alpha = slotOf(fondo, "127.0.0.4"), gamma = slotOf(fondo, "127.0.0.6");
    QVERIFY(alpha > 0 && gamma > 0);
    QCOMPARE(fondo.box(alpha)->LabelNombre->text(), QStringLiteral("Alpha"));
    QCOMPARE(fondo.box(gamma)->LabelNombre->text(), QStringLiteral("Gamma"));
    QCOMPARE(fondo.box(gamma)->ComboMemory->currentIndex(), 9);
    checkStreaming(fondo, gamma);
    QCOMPARE(asked.shows, 1);
    QVERIFY(app.dialogs.shown.isEmpty());
}

// Thirty amplifiers switched on at once that answer nothing: a few are queued (the rest dropped
// and logged), read one at a time in the background; the metering tick and the detection of a
// stopped amplifier go on meanwhile, and nothing is offered.
void LateAmpNetTest::burstOfSilentAmplifiersIsReadWhileMeteringGoesOn() {
    SimProcess first(lateSimArgs({"--amps", "1", "--amp", "1:name=First,mac=0A.53.49.4D.10.01"}));
    QVERIFY(first.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    checkStreaming(fondo, 0);
    SimProcess hidden(
        lateSimArgs({"--amps", "1", "--first-address", "127.0.0.5", "--fault", "1:no-announce",
                     "--amp", "1:name=Hidden,memory=7,mac=0A.53.49.4D.00.55"}));
    QVERIFY(hidden.ready());
    struct Tick {
        bool reading; // an exchange ran
        bool offline; // box 1 showed its amplifier offline
        bool addEnabled;
    };
    QList<Tick> ticks;
    bool addedDuringRead = false;
    QObject::connect(&fondo, &TFormFondo::meteringTick, &fondo, [&] {
        ticks.append({fondo.link().busy(), fondo.box(0)->shownOffline(), fondo.BAdd->isEnabled()});
        // The user adds an amplifier by its address while a late one is read: it is read
        // right after that read.
        if (ticks.last().reading && ticks.last().addEnabled && !addedDuringRead) {
            addedDuringRead = true;
            typeAddress(fondo, QStringLiteral("127.0.0.5"));
        }
    });
    ::kill(first.pid(), SIGSTOP);
    SimProcess burst(
        lateSimArgs({"--amps", "30", "--first-address", "127.0.0.10", "--fault", "all:silent"}));
    QVERIFY(burst.ready());
    const auto askedAmplifiers = [&] {
        std::map<int, std::pair<double, double>> spans; // first and last command to each
        for (const Recorded& r : burst.received()) {
            if (r.localPort != 2861) continue;
            auto [it, fresh] = spans.try_emplace(r.amp, r.seconds, r.seconds);
            if (!fresh) it->second.second = r.seconds;
        }
        return spans;
    };
    // Five reads of about two seconds each: the stopped amplifier turns offline (after 3 s)
    // while they run.
    QTRY_VERIFY_WITH_TIMEOUT(askedAmplifiers().size() >= 5, 40000);
    ::kill(first.pid(), SIGCONT);

    const auto count = [&](auto&& pick) { return std::count_if(ticks.begin(), ticks.end(), pick); };
    QVERIFY2(count([](const Tick& t) { return t.reading && t.offline; }) > 0,
             qPrintable(QStringLiteral("ticks %1, while reading %2, offline %3")
                            .arg(ticks.size())
                            .arg(count([](const Tick& t) { return t.reading; }))
                            .arg(count([](const Tick& t) { return t.offline; }))));
    QVERIFY(addedDuringRead);
    // The overlay showed for the amplifier added by its address only.
    QCOMPARE(app.hudTexts.count(QStringLiteral("Reading New Amplifier...")), 1);
    QVERIFY(logged(fondo, QStringLiteral("reads waiting")));
    // One read at a time: each amplifier's commands end before the next one's begin.
    std::vector<std::pair<double, double>> spans;
    for (const auto& [amp, span] : askedAmplifiers())
        spans.push_back(span);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        QVERIFY2(spans[i].first >= spans[i - 1].second, "two late reads overlapped");
    QVERIFY(!fondo.FormNewAmplifiers->isVisible());
    QCOMPARE(fondo.registry().count(), 2);
    QCOMPARE(slotOf(fondo, "127.0.0.5"), 1);
    checkReadAsSimulator(fondo, 1, hidden, QStringLiteral("Hidden"), 7);
    QVERIFY(app.dialogs.shown.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!fondo.box(0)->shownOffline(), 10000);
    checkStreaming(fondo, 1);
}

// 300 MACs claim the address of one amplifier (which never announces itself): it is read and
// offered once, added once, and later claims are not offered.
void LateAmpNetTest::manyMacsClaimingOneAddressAddItOnce() {
    SimProcess first(lateSimArgs({"--amps", "1", "--amp", "1:name=First"}));
    QVERIFY(first.ready());
    SimProcess real(
        lateSimArgs({"--amps", "1", "--first-address", "127.0.0.3", "--fault", "1:no-announce",
                     "--amp", "1:name=Real,memory=2,mac=0A.53.49.4D.00.33"}));
    QVERIFY(real.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    QCOMPARE(fondo.registry().count(), 1);
    ShowCounter asked(fondo.FormNewAmplifiers);
    UdpPeer claimer("127.0.0.9");
    QVERIFY(claimer.ok());
    const auto claim = [&] {
        // In rounds, so that the program's socket takes them all.
        for (int n = 0; n < 300; ++n) {
            claimer.send("127.0.0.1", 1110, announcementOf(claimMac(n), "127.0.0.3"));
            if (n % 20 == 19) QCoreApplication::processEvents();
        }
    };
    claim();
    const QStringList lines = waitForOffer(fondo);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].startsWith(QStringLiteral("Real   0A.53.49.4E.")));
    QVERIFY(lines[0].endsWith(QStringLiteral("   127.0.0.3")));
    claim(); // heard while the question is open
    QTest::mouseClick(fondo.FormNewAmplifiers->BAddAll, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fondo.registry().count() == 2 && fondo.box(1)->isVisible(), 15000);
    checkReadAsSimulator(fondo, 1, real, QStringLiteral("Real"), 2);
    checkStreaming(fondo, 1);

    // Claims heard after the add: each logged as not offered, none read or asked about.
    claim();
    const std::string added = fondo.registry().slot(1).macAddress;
    const int last = added == claimMac(299) ? 298 : 299;
    QTRY_VERIFY_WITH_TIMEOUT(
        logged(fondo, QStringLiteral("not offered, its address is amplifier 2's: ") +
                          QString::fromStdString(claimMac(last))),
        10000);
    QCOMPARE(fondo.registry().count(), 2);
    QCOMPARE(asked.shows, 1);
    QVERIFY(app.dialogs.shown.isEmpty());
}

// An amplifier heard at start-up that answered nothing: its "Not Read" box offers "Read again";
// while it stays silent that is said once; once it answers (a simulator on its address again),
// ADD of its address reads it and the box becomes a normal one.
void LateAmpNetTest::notReadAmplifierIsReadAgain() {
    SimProcess first(lateSimArgs({"--amps", "1", "--amp", "1:name=First"}));
    QVERIFY(first.ready());
    const std::vector<std::string> back = {
        "--amps",    "1",     "--first-address",
        "127.0.0.3", "--amp", "1:name=Back,memory=4,mac=0A.53.49.4D.00.33"};
    std::vector<std::string> silentArgs = back;
    silentArgs.insert(silentArgs.end(), {"--fault", "1:silent"});
    auto silent = std::make_unique<SimProcess>(lateSimArgs(silentArgs));
    QVERIFY(silent->ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    QCOMPARE(fondo.registry().count(), 2);
    // Slots follow the order in which announcements arrived.
    const int slot = slotOf(fondo, "127.0.0.3");
    QVERIFY(slot >= 0);
    AmpBox* box = fondo.box(slot);
    QVERIFY(box->Labalive->isVisible());
    QCOMPARE(box->Labalive->text(), QStringLiteral("Not Read"));
    const qsizetype before = app.dialogs.shown.size(); // the start-up's message
    const std::size_t askedBefore = silent->received().size();

    QTest::mouseClick(box->Labalive, Qt::RightButton, {}, QPoint(20, 20));
    QMenu* menu = fondo.PopupNotRead;
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(fondo.MReadAgain).center());
    QTRY_COMPARE_WITH_TIMEOUT(app.dialogs.shown.size(), before + 1, 15000);
    QCOMPARE(app.dialogs.shown.last(),
             QStringLiteral("Amplifier %1 at 127.0.0.3 still does not answer: it stays \"Not "
                            "Read\".")
                 .arg(slot + 1));
    QVERIFY(silent->received().size() > askedBefore);
    QVERIFY(box->Labalive->isVisible());
    QCOMPARE(box->Labalive->text(), QStringLiteral("Not Read"));
    QVERIFY(!fondo.registry().slot(slot).statusRead);

    silent.reset();
    SimProcess answering(lateSimArgs(back));
    QVERIFY(answering.ready());
    typeAddress(fondo, QStringLiteral("127.0.0.3"));
    QTRY_VERIFY_WITH_TIMEOUT(fondo.registry().slot(slot).statusRead && !box->Labalive->isVisible(),
                             15000);
    QCOMPARE(fondo.box(slot), box);
    QCOMPARE(fondo.registry().count(), 2);
    checkReadAsSimulator(fondo, slot, answering, QStringLiteral("Back"), 4);
    QVERIFY(box->isEnabled());
    checkStreaming(fondo, slot);
    QCOMPARE(app.dialogs.shown.size(), before + 1);
}

} // namespace amp::test

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::LateAmpNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LateAmpNetTest.moc"
