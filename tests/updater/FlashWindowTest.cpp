// ampflash's window against the simulator: Discover, the responsiveness message, Write
// Parameters, LEDs ON, sensor detection and the F8 password paths, asserted on the widgets and
// on the datagrams the simulated amplifier received.
#include "FlashLink.h"
#include "FlashLook.h"
#include "FlashShape.h"
#include "PasswordDialog.h"
#include "QtSupport.h"
#include "ScriptedDialogs.h"
#include "SimProcess.h"
#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>
#include <memory>

namespace amp::test {

namespace {

// The message shown when the amplifier stops answering; two tests compare the dialog texts with
// it.
const QString kNoResponse = QStringLiteral(
    "No response from Device. Please check your network for active firewalls or Antivirus.");

// One amplifier announcing every 20 ms, with these settings (and more arguments).
std::vector<std::string> simArgs(const std::string& amp, std::vector<std::string> more = {}) {
    // The amplifier's settings come through --amp, ahead of any further arguments such as --fault.
    std::vector<std::string> args{"--amps", "1", "--announce-interval", "20", "--boot-port", "6969",
                                  "--amp",  amp};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The window as the program builds it, on the loopback host address.
struct Flash {
    // Records each message the window shows, with its kind, in place of real dialogs; the tests
    // read shown, kinds and confirmAnswers.
    ScriptedDialogs dialogs;
    flash::TFormPassword password;
    FlashLink link{'.'};
    std::unique_ptr<flash::TForm1> form;
    // Created right after the form and before show, so a close during startup, as with no adapter
    // or with the ports held, is counted.
    std::unique_ptr<QSignalSpy> closing;

    // An empty host leaves hostAddress empty, which the first test uses to start without an
    // adapter address; factory mode is set only when asked for.
    explicit Flash(bool factory, const QString& host = QStringLiteral("127.0.0.1")) {
        flash::applyFlashLook(*qApp);
        FlashOptions options;
        options.hostAddress = host.toStdString();
        if (factory) options.factoryMode = true;
        form = std::make_unique<flash::TForm1>(link, dialogs, password, options);
        closing = std::make_unique<QSignalSpy>(form.get(), &flash::TForm1::programClosing);
        // The constructor returns once the form emits shown, or after 5 s at most.
        QSignalSpy shown(form.get(), &flash::TForm1::shown);
        form->show();
        shown.wait(5000);
    }
    template <typename W> W* find(const char* name) const {
        return form->findChild<W*>(QLatin1String(name));
    }
    QString text(const char* name) const {
        // Tries a label, then a line edit, then any button; a missing widget gives "<no name>", so
        // the comparison fails and names the widget instead of dereferencing null.
        if (auto* l = find<QLabel>(name)) return l->text();
        if (auto* e = find<QLineEdit>(name)) return e->text();
        if (auto* b = find<QAbstractButton>(name)) return b->text();
        return QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    void click(const char* name) const {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
    }
    // Discover, waiting until it has run to its end (the button comes back, or the program ends).
    bool discover() const {
        click("BDiscover");
        // The closing spy is part of the condition because a program that closes never gives the
        // button back; in either case the wait ends after 30 s at most.
        return QTest::qWaitFor(
            [&] { return find<QPushButton>("BDiscover")->isEnabled() || !closing->isEmpty(); },
            30000);
    }
    void screenshot(const QString& name) const {
        // A screenshot is saved only when AMP_SCREENSHOT_DIR is set; otherwise nothing is written.
        const QString dir = qEnvironmentVariable("AMP_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            form->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// Keeps, in arrival order, only the datagrams the simulator received on its port 2861, which these
// tests read as the command port.
std::vector<Recorded> commands(const SimProcess& sim) {
    std::vector<Recorded> out;
    for (const Recorded& r : sim.received())
        if (r.localPort == 2861) out.push_back(r);
    return out;
}

// A negative arg0, the default, matches any first argument.
bool hasCommand(const SimProcess& sim, int code, int arg0 = -1) {
    for (const Recorded& r : commands(sim))
        if (r.isCommand(code) && (arg0 < 0 || r.arg(0) == arg0)) return true;
    return false;
}

// Answers the password prompt from a list: each entry is typed into Edit1 and confirmed with OK,
// or, when null, cancelled. Returns how many prompts it answered through `answered`.
void answerPrompts(flash::TFormPassword& dialog, QList<QString> answers, int* answered) {
    // The timer is parented to the dialog and ticks every 20 ms. It acts only while the dialog is
    // the active modal widget, so ticks between prompts do nothing, and it deletes itself at the
    // first showing after the list is used up.
    auto* timer = new QTimer(&dialog);
    QObject::connect(timer, &QTimer::timeout, &dialog,
                     [&dialog, answers, answered, timer]() mutable {
                         if (!dialog.isVisible() || QApplication::activeModalWidget() != &dialog)
                             return;
                         if (answers.isEmpty()) {
                             timer->deleteLater();
                             return;
                         }
                         // The lambda's own copy of the list is used up one entry per prompt; a
                         // cancel counts as an answer too.
                         const QString next = answers.takeFirst();
                         ++*answered;
                         if (next.isNull()) {
                             QTest::mouseClick(dialog.ButtonCancel, Qt::LeftButton);
                             return;
                         }
                         // Cleared first so that text left from an earlier prompt is not joined to
                         // the new entry.
                         dialog.Edit1->clear();
                         QTest::keyClicks(dialog.Edit1, next);
                         QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
                     });
    timer->start(20);
}

} // namespace

class FlashWindowTest : public QObject {
    Q_OBJECT
private slots:
    void withoutAdapterTheProgramSaysSoAndCloses();
    void portsHeldByAnotherProgramEndWithoutSending();
    void discoverFillsTheWindow();
    void anAmplifierThatDoesNotAnswerClosesTheProgram();
    void aSecondDiscoverAfterTheAmplifierLeftFindsItSilent();
    void writeParametersSendsRecordLockAndName();
    void ledsOnShowsTheStatusStream();
    void sensorDetection();
    void latchedButtonsLookPressed();
    void f8WithTheCodeEntersFactoryModeThreeFailuresClose();
    void initializationModeOffersInitInsteadOfDiscover();
};

void FlashWindowTest::withoutAdapterTheProgramSaysSoAndCloses() {
    // The test's network namespace has no 192.168.0.x address.
    Flash app(false, QString());
    // The close may come after the constructor returns, so QTRY polls until the spy holds one
    // entry.
    QTRY_COMPARE(app.closing->size(), 1);
    QCOMPARE(app.dialogs.shown, QStringList{QStringLiteral(
                                    "!!No Adapter found!!.The IP range must be: 192.168.0.xxx")});
    QCOMPARE(app.dialogs.kinds.value(0), ScriptedDialogs::Kind::Information);
}

void FlashWindowTest::portsHeldByAnotherProgramEndWithoutSending() {
    SimProcess sim(simArgs("1:firmware=24"));
    QVERIFY(sim.ready());
    QUdpSocket other; // ampdesk holds the command port while it runs
    // Holding 30305 exclusively, as another program would, makes the window's port claim fail.
    QVERIFY(other.bind(QHostAddress::AnyIPv4, 30305, QAbstractSocket::DontShareAddress));
    Flash app(false);
    QTRY_COMPARE(app.closing->size(), 1);
    QCOMPARE(app.dialogs.shown,
             QStringList{QStringLiteral(
                 "Another program holds the amplifier ports (UDP 1110, 30305 and 30306), "
                 "probably ampdesk. Close it and start ampflash again.")});
    QCOMPARE(app.dialogs.kinds.value(0), ScriptedDialogs::Kind::Error);
    QVERIFY(sim.barrier());
    // The simulator recorded nothing on any port, so the program ended before sending anything.
    QVERIFY(sim.received().empty());
}

void FlashWindowTest::discoverFillsTheWindow() {
    SimProcess sim(
        simArgs("1:model=6,firmware=24,date=1/7/2016,revisions=2.3.4.5,lock=locked,password=abc,"
                "name=A name of thirty characters!!"));
    QVERIFY(sim.ready());
    Flash app(false);
    // Without factory mode the window has its small size, and the parameter group and the WRITE
    // button stay hidden until Discover.
    QCOMPARE(app.form->windowTitle(), QStringLiteral("Vornu Ampflash v2.30V025"));
    QCOMPARE(app.form->size(), QSize(460, 345));
    QVERIFY(app.find<QWidget>("GroupParam")->isHidden());
    QVERIFY(app.find<QWidget>("BAll")->isHidden());

    QVERIFY(app.discover());
    QVERIFY(app.closing->isEmpty());
    QCOMPARE(app.text("LabelIP"), QStringLiteral("Amplifier Found = 127.0.0.2"));
    // The serial shows the last three bytes of the MAC that the log prints.
    QCOMPARE(app.text("LabSerial1"), QStringLiteral("4D.00.01"));
    QCOMPARE(app.text("LabModel1"), QStringLiteral("Quenz DSP"));
    // firmware=24 shows as 2.4, and since that is the current version the verdict says no update
    // is needed.
    QCOMPARE(app.text("EditFirmware"), QStringLiteral("2.4"));
    QCOMPARE(app.text("Labversiondetected"),
             QStringLiteral("Last version detected. No need to update !"));
    QCOMPARE(app.text("LabDate1"), QStringLiteral("1/7/2016"));
    QCOMPARE(app.text("EditMain"), QStringLiteral("3"));
    QCOMPARE(app.text("EditDsp"), QStringLiteral("5"));
    QCOMPARE(app.text("Checklock"), QStringLiteral("LOCKED"));
    QVERIFY(app.find<QCheckBox>("Checklock")->isChecked());
    QCOMPARE(app.text("Editpassword"), QStringLiteral("abc"));
    // The name field holds the first 23 of the 29 characters the simulator was given.
    QCOMPARE(app.text("Editampname"), QStringLiteral("A name of thirty charac"));
    QVERIFY(app.find<QWidget>("Groupmode")->isHidden());
    QVERIFY(!app.find<QWidget>("BAll")->isHidden());
    QVERIFY(!app.find<QWidget>("BTimer")->isHidden());
    QVERIFY2(app.find<QWidget>("SBtemp")->isHidden(), "sensor detection is for factory mode");
    QVERIFY(app.dialogs.shown.isEmpty());
    const QString log = app.find<QWidget>("Memo1")->property("plainText").toString();
    QVERIFY(log.contains(QStringLiteral("MAC:0A.53.49.4D.00.01")));
    QVERIFY(log.contains(QStringLiteral("IP:127.0.0.2")));

    // Identity, status, name, then the responsiveness check's identity request.
    QVERIFY(sim.barrier());
    const std::vector<Recorded> sent = commands(sim);
    // Exactly four, so Discover sends nothing else on port 2861.
    QCOMPARE(sent.size(), 4u);
    QVERIFY(sent[0].isCommand(12) && sent[1].isCommand(6) && sent[2].isCommand(28) &&
            sent[3].isCommand(12));
    app.screenshot(QStringLiteral("ampflash-small"));
}

void FlashWindowTest::anAmplifierThatDoesNotAnswerClosesTheProgram() {
    SimProcess sim(simArgs("1:firmware=24", {"--fault", "1:silent"}));
    QVERIFY(sim.ready());
    Flash app(false);
    // Here discover() returns true because the program closed, not because the button came back.
    QVERIFY(app.discover());
    QCOMPARE(app.closing->size(), 1);
    QCOMPARE(app.dialogs.shown, QStringList{kNoResponse});
    QCOMPARE(app.dialogs.kinds.value(0), ScriptedDialogs::Kind::Error);
    QVERIFY(!app.form->isVisible());
}

void FlashWindowTest::aSecondDiscoverAfterTheAmplifierLeftFindsItSilent() {
    SimProcess sim(simArgs("1:firmware=24"));
    QVERIFY(sim.ready());
    Flash app(false);
    QVERIFY(app.discover());
    QVERIFY(app.closing->isEmpty());
    // Stops the simulator, so nothing announces or answers any more.
    sim.stop();
    // No announcement comes, but the amplifier stays found: the requests go to its old address
    // and the responsiveness check fails.
    QVERIFY(app.discover());
    QCOMPARE(app.closing->size(), 1);
    QCOMPARE(app.dialogs.shown, QStringList{kNoResponse});
}

void FlashWindowTest::writeParametersSendsRecordLockAndName() {
    SimProcess sim(simArgs("1:firmware=24"));
    QVERIFY(sim.ready());
    Flash app(true);
    // Factory mode opens the large window.
    QCOMPARE(app.form->size(), QSize(890, 650));
    QVERIFY(app.discover());
    QVERIFY(app.find<QWidget>("Groupstatus")->isHidden());

    auto* name = app.find<QLineEdit>("Editampname");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Stage left amplifier with a very long name"));
    auto* main = app.find<QLineEdit>("EditMain");
    main->selectAll();
    QTest::keyClicks(main, QStringLiteral("9"));
    auto* password = app.find<QLineEdit>("Editpassword");
    password->selectAll();
    QTest::keyClicks(password, QStringLiteral("abcde"));
    // One click checks the box, and its text follows at once.
    app.click("Checklock");
    QCOMPARE(app.text("Checklock"), QStringLiteral("LOCKED"));
    // Counted before the click so that the Discover commands can be cut off below, leaving only
    // those of Write Parameters.
    const std::size_t before = commands(sim).size();
    app.click("Button1");
    QVERIFY(sim.barrier());
    // Once written, the status says so; no empty progress bar is left.
    QVERIFY(!app.find<QWidget>("Groupstatus")->isHidden());
    QCOMPARE(app.text("L3"), QStringLiteral("Factory Parameters written."));
    QVERIFY(app.find<QWidget>("PBar1")->isHidden());
    QCOMPARE(app.text("Labstep"), QStringLiteral("2"));

    std::vector<Recorded> sent = commands(sim);
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
    // Three commands in this order, 0x23, 0x29 and 0x1B, as the test's name lists record, lock and
    // name; each payload is compared from byte 3 on.
    QCOMPARE(sent.size(), 3u);
    QVERIFY(sent[0].isCommand(0x23));
    QCOMPARE(qbytes(sent[0].bytes).mid(3, 8), QByteArray::fromHex("0107100006060606"));
    QVERIFY(sent[1].isCommand(0x29));
    QCOMPARE(qbytes(sent[1].bytes).mid(3, 9), QByteArray::fromHex("406162636465000000"));
    QVERIFY(sent[2].isCommand(0x1B));
    // Of the 43 characters typed, the first 32 and a terminating zero are sent, and the simulator
    // stores those 32.
    QCOMPARE(qbytes(sent[2].bytes).mid(3, 33),
             QByteArray("Stage left amplifier with a very") + '\0');
    const QJsonObject state = simSettings(sim, 1);
    QCOMPARE(state.value(QStringLiteral("name")).toString(),
             QStringLiteral("Stage left amplifier with a very"));
    app.screenshot(QStringLiteral("ampflash-large"));

    // Unchecking changes the text at once and sends nothing.
    const std::size_t after = sim.received().size();
    app.click("Checklock");
    QCOMPARE(app.text("Checklock"), QStringLiteral("UNLOCKED"));
    QVERIFY(sim.barrier());
    QCOMPARE(sim.received().size(), after);
}

void FlashWindowTest::ledsOnShowsTheStatusStream() {
    SimProcess sim(simArgs("1:firmware=24"));
    QVERIFY(sim.ready());
    Flash app(true);
    QVERIFY(app.discover());
    const std::size_t before = sim.received().size();
    // Latches LEDs ON; while it is pressed, WRITE, the parameters and GroupBox1 are hidden.
    app.click("BTimer");
    QVERIFY(app.find<QWidget>("BAll")->isHidden());
    QVERIFY(app.find<QWidget>("GroupParam")->isHidden());
    QVERIFY(app.find<QWidget>("GroupBox1")->isHidden());
    // The simulator plays: its amplifier is active and its temperatures are readings.
    auto* ledon = app.find<FlashShape>("ledon");
    // The status stream arrives at the simulator's own pace, so the LED colour and the readings
    // are polled, the colour for up to 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(ledon->fill(), colour::kAqua, 5000);
    QCOMPARE(ledon->stroke(), colour::kBlue);
    QTRY_VERIFY(app.text("Labtemp1") != QStringLiteral("--") && !app.text("Labtemp1").isEmpty());
    bool number = false;
    // The hall reading must parse as an integer, which "--" does not.
    app.text("Labhall1").toInt(&number);
    QVERIFY(number);
    app.screenshot(QStringLiteral("ampflash-leds"));

    // The subscription on the metering port, then code 13 and metering on, in this order on
    // the command port (the simulator may record its two ports in either order).
    std::vector<Recorded> on, subscription;
    for (const Recorded& r : since(sim, before))
        (r.localPort == 2862 ? subscription : on).push_back(r);
    QVERIFY(!subscription.empty());
    // The subscription is a datagram of 64 zero bytes.
    QCOMPARE(qbytes(subscription[0].bytes), QByteArray(64, '\0'));
    QVERIFY(on.size() >= 2);
    QVERIFY(on[0].isCommand(13) && on[0].arg(0) == 0);
    QVERIFY(on[1].isCommand(34) && on[1].arg(0) == 1);

    // The second click ends the stream: code 34 goes out with 0, the hidden controls return, and
    // the readings fall back to "--".
    app.click("BTimer");
    QVERIFY(sim.barrier());
    QVERIFY(hasCommand(sim, 34, 0));
    QVERIFY(!app.find<QWidget>("BAll")->isHidden());
    QVERIFY(!app.find<QWidget>("GroupParam")->isHidden());
    QCOMPARE(ledon->fill(), colour::kGrey);
    QCOMPARE(app.text("Labtemp1"), QStringLiteral("--"));
    QCOMPARE(app.text("Labhall4"), QStringLiteral("--"));
}

void FlashWindowTest::sensorDetection() {
    // sensors=1010 gives one digit per sensor, in order: 1 shows OK and 0 shows NC, with the
    // rectangle red for NC and green for OK.
    SimProcess sim(simArgs("1:sensors=1010"));
    QVERIFY(sim.ready());
    Flash app(true);
    QVERIFY(app.discover());
    // The button shows only in factory mode, after Discover.
    QVERIFY(!app.find<QWidget>("SBtemp")->isHidden());
    app.click("SBtemp");
    QTRY_COMPARE(app.text("Labtemp11"), QStringLiteral("OK"));
    QCOMPARE(app.text("Labtemp22"), QStringLiteral("NC"));
    QCOMPARE(app.text("Labtemp33"), QStringLiteral("OK"));
    QCOMPARE(app.text("Labtemp44"), QStringLiteral("NC"));
    QCOMPARE(app.find<FlashShape>("Recttemp2")->fill(), colour::kRed);
    QCOMPARE(app.find<FlashShape>("Recttemp3")->fill(), colour::kGreen);
    // A second click hides the results and clears their text.
    app.click("SBtemp");
    QVERIFY(app.find<QWidget>("Labtemp11")->isHidden());
    QCOMPARE(app.text("Labtemp11"), QString());
}

// The two buttons that stay pressed show it: pressed, most of the button takes another colour.
void FlashWindowTest::latchedButtonsLookPressed() {
    SimProcess sim(simArgs("1:firmware=24"));
    QVERIFY(sim.ready());
    Flash app(true);
    QVERIFY(app.discover());
    // Each button is latched and then released again, so each one leaves the window as it found
    // it.
    for (const char* name : {"BTimer", "SBtemp"}) {
        auto* button = app.find<QPushButton>(name);
        const QImage released = button->grab().toImage();
        app.click(name);
        QVERIFY(button->isChecked());
        const QImage pressed = button->grab().toImage();
        QCOMPARE(pressed.size(), released.size());
        int changed = 0;
        for (int y = 0; y < pressed.height(); ++y)
            for (int x = 0; x < pressed.width(); ++x) {
                const QColor a = released.pixelColor(x, y), b = pressed.pixelColor(x, y);
                // A pixel counts as changed when its red, green and blue differences add up to
                // more than 60.
                changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                               std::abs(a.blue() - b.blue()) >
                           60;
            }
        // More than half the pixels must change: a 100 × 30 button has 3000 pixels, so more than
        // 1500 must change.
        QVERIFY2(changed > pressed.width() * pressed.height() / 2,
                 qPrintable(QStringLiteral("%1: %2 of %3 pixels changed")
                                .arg(QLatin1String(name))
                                .arg(changed)
                                .arg(pressed.width() * pressed.height())));
        app.click(name);
        QVERIFY(!button->isChecked());
    }
}

void FlashWindowTest::f8WithTheCodeEntersFactoryModeThreeFailuresClose() {
    Flash app(false);
    QCOMPARE(app.form->size(), QSize(460, 345));
    int answered = 0;
    answerPrompts(app.password, {QStringLiteral("wrong"), QStringLiteral("QWXZB7391kbnpa")},
                  &answered);
    // The prompts run while the key is being handled, so both are answered by the time keyClick
    // returns: the wrong code first, then the right one.
    QTest::keyClick(app.find<QWidget>("BDiscover"), Qt::Key_F8);
    QCOMPARE(answered, 2);
    QVERIFY(app.form->factoryMode());
    QCOMPARE(app.form->size(), QSize(890, 650));
    QVERIFY(app.closing->isEmpty());

    // Each F8 starts a fresh count: Cancel three times closes the program.
    answered = 0;
    answerPrompts(app.password, {QString(), QString(), QString()}, &answered);
    // This time the key goes to the form itself.
    QTest::keyClick(app.form.get(), Qt::Key_F8);
    QCOMPARE(answered, 3);
    QVERIFY(!app.form->factoryMode());
    QCOMPARE(app.closing->size(), 1);
    // The code typed at the last F8 was not left in the entry for the next showings.
    QCOMPARE(app.password.Edit1->text(), QString());
}

void FlashWindowTest::initializationModeOffersInitInsteadOfDiscover() {
    Flash app(true);
    // Hidden until the empty-amplifier mode is chosen.
    auto* init = app.find<QWidget>("BupdateMCU1");
    QVERIFY(init->isHidden());
    app.click("Radioempty");
    QVERIFY(!init->isHidden());
    QVERIFY(app.find<QWidget>("BDiscover")->isHidden());
    QVERIFY(app.find<QWidget>("Rectangle1")->isHidden());
    QVERIFY(app.find<QWidget>("GroupVU")->isHidden());
    QVERIFY(app.find<QWidget>("GroupHALL")->isHidden());
    // The step labels follow the mode, and in this mode there is no third step.
    QCOMPARE(app.text("Label12"), QStringLiteral("    2-Click INIT button"));
    QCOMPARE(app.text("Label13"), QString());
    // Going back to operational mode undoes every change.
    app.click("Radiooperational");
    QVERIFY(init->isHidden());
    QVERIFY(!app.find<QWidget>("BDiscover")->isHidden());
    QVERIFY(!app.find<QWidget>("GroupVU")->isHidden());
    QCOMPARE(app.text("Label12"), QStringLiteral("    2-Click Discover button"));
    QCOMPARE(app.text("Label13"), QStringLiteral("    3-Click WRITE if needed"));
}

} // namespace amp::test

QTEST_MAIN(amp::test::FlashWindowTest)
#include "FlashWindowTest.moc"
