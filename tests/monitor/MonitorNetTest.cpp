// The mixer, the system window and the setting files against the simulator: every click or key
// is checked on the datagrams the simulated amplifiers received and on their memories.
#include "ChannelBlocks.h"
#include "Contrast.h"
#include "LibraryFile.h"
#include "MixerRules.h"
#include "MonitorFixture.h"
#include "PresetFile.h"
#include "QtSupport.h"
#include "SceneFile.h"
#include "StatusRecord.h"
#include "Style.h"
#include "TextBridge.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <sys/stat.h>

namespace amp::test {

namespace {

// Keeps only datagrams the simulator received on local port 2861 after index from, so the counts
// below are not swelled by traffic on other ports. Callers take from as received().size() just
// before an action.
std::vector<Recorded> commandsSince(const SimProcess& sim, std::size_t from) {
    std::vector<Recorded> out;
    for (const Recorded& r : since(sim, from))
        if (r.localPort == 2861) out.push_back(r);
    return out;
}

// The simulator's own copy of amplifier n's memories (a fresh state dump).
QByteArray simulatorLibrary(SimProcess& sim, int n) {
    // Asks the simulator to write out its state, then reads amplifier n's library file. Any
    // failure yields an empty array, which makes the comparisons that use it fail without stopping
    // the run.
    if (!sim.dumpState()) return {};
    QFile f(QString::fromStdString(sim.ampFile(n, "lbr")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray recordBytes(const MemoryImage& record) {
    // Views the record's kSize bytes as a QByteArray so they compare directly with datagram
    // payloads and file contents.
    return QByteArray(reinterpret_cast<const char*>(record.bytes.data()), MemoryImage::kSize);
}

QByteArray memoryOf(const QByteArray& library, int memory) {
    // Each memory is a 1024-byte slice of a library; memory 3, for example, is bytes 3072 to 4095.
    // mid() returns fewer bytes past the end, so a short library compares unequal.
    return library.mid(memory * 1024, 1024);
}

// True only when all four meter labels show the text that meterLook gives for the selected slot's
// status and decimal separator. It is polled with QTRY so the status has time to arrive.
bool metersShowStatus(MonitorFixture& app) {
    const StatusRecord status{app.registry().selectedSlot().status};
    const char sep = app.registry().decimalSeparator();
    for (int k = 0; k < 4; ++k) {
        const MeterLook look = meterLook(status.signalLevel(k), sep);
        if (app.vu->Labvumeter[static_cast<std::size_t>(k)]->text() !=
            QString::fromStdString(look.text))
            return false;
    }
    return true;
}

void saveScreenshot(QWidget& window, const char* name) {
    // Writes a screenshot only when AMP_SCREENSHOT_DIR is set; otherwise the call does nothing.
    const QString dir = qEnvironmentVariable("AMP_SCREENSHOT_DIR");
    if (!dir.isEmpty()) window.grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

// Qt Test runs these private slots in declaration order, and the _data slot supplies rows to the
// clipboard test. Each test builds its own fixture, and most also start their own simulator.
class MonitorNetTest : public QObject {
    Q_OBJECT
private slots:
    void mixerRoutesMutesAndFollowsTheMeters();
    void systemWindowEarthLabelsPresetNamesAndClipboard();
    void clipboardHoldsTheAmplifiersIdentityAsShown_data();
    void clipboardHoldsTheAmplifiersIdentityAsShown();
    void mixerAndSystemChangesUndoAndRedoInOrder();
    void presetSavedFromOneAmplifierLoadsIntoAnotherOutput();
    void librarySavedFromOneAmplifierLoadsOnAnother();
    void sceneSavedWithThreeAmplifiersIsReadBackAtStartUp();
    void savingKeepsTheKeyOfAnUnheardSceneSlot();
    void demoModeChangesTheRecordsAndSendsNothing();
    void levelsAndLabelsAreShownWhole();
    void aNamedPipeIsRefusedAsAFile();
    void earthLiftSwitchStandsOutUnchecked();
};

void MonitorNetTest::mixerRoutesMutesAndFollowsTheMeters() {
    // One simulated amplifier, and the fixture answers the start question with a new scene.
    SimProcess sim(simArgs({"--amps", "1"}));
    QVERIFY(sim.ready());
    MonitorFixture app(StartChoice::NewScene);
    TFormvu& vu = *app.vu;
    // The meters follow TimerVU while the window is hidden.
    QVERIFY(!vu.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(metersShowStatus(app), 5000);

    QTest::mouseClick(app.fondo->Bvumeters, Qt::LeftButton);
    QVERIFY(vu.isVisible());
    QCOMPARE(vu.windowTitle(), QStringLiteral("Model: Tavik DSP  >  IP: 127.0.0.2 > Mixer"));
    QCOMPARE(vu.height(), 250);
    QCOMPARE(app.registry().selectedRecord().routing(), 0x8421u);
    // Routing 0x8421 sets bits 0, 5, 10 and 15, and bit n lights crosspoint n. Those are exactly
    // the n with n % 5 == 0.
    for (int n = 0; n < 16; ++n)
        QCOMPARE(vu.Shapein[static_cast<std::size_t>(n)]->fill(),
                 n % 5 == 0 ? colour::Blue : colour::Gray);
    QTRY_VERIFY_WITH_TIMEOUT(metersShowStatus(app), 5000);
    saveScreenshot(vu, "mixer.png");

    // C -> 4.
    std::size_t before = sim.received().size();
    // Crosspoint 11 sets bit 11: 0x8421 | 0x0800 = 0x8C21. The single command carries this low
    // byte first as 21 8C, and the simulator stores it at record bytes 2 to 5.
    QTest::mouseClick(vu.Shapein[11], Qt::LeftButton);
    std::vector<Recorded> sent = commandsSince(sim, before);
    QCOMPARE(sent.size(), 1u);
    QVERIFY(sent[0].isCommand(7));
    QCOMPARE(qbytes(sent[0].bytes).mid(3, 6), QByteArray::fromHex("0100218c0000"));
    QCOMPARE(app.registry().selectedRecord().routing(), 0x8C21u);
    QCOMPARE(vu.Shapein[11]->fill(), colour::Blue);
    QCOMPARE(memoryOf(simulatorLibrary(sim, 1), 0).mid(2, 4), QByteArray::fromHex("218c0000"));

    // The box's MUTE paints from the slot's flags: lit only while every output is muted.
    AmpBox* box = app.box(0);
    before = sim.received().size();
    // Muting one output sends one frame and paints that circle red with a maroon stroke. The box
    // stays DimGray because not all four outputs are muted.
    QTest::mouseClick(vu.Swmute[1], Qt::LeftButton);
    sent = commandsSince(sim, before);
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(qbytes(sent[0].bytes).left(5), QByteArray::fromHex("0400250001"));
    QCOMPARE(vu.Swmute[1]->fill(), colour::Red);
    QCOMPARE(vu.Swmute[1]->stroke(), colour::Maroon);
    QCOMPARE(box->SBmute->fill(), colour::DimGray);

    // The box then mutes all four; unmuting output 2 here shows the box's button DimGray.
    QTest::mouseClick(box->SBmute, Qt::LeftButton);
    // The box's click mutes every output, and the mixer's circle 0 turns red too, since both read
    // the same slot flags.
    QCOMPARE(box->SBmute->fill(), colour::Red);
    QCOMPARE(vu.Swmute[0]->fill(), colour::Red);
    before = sim.received().size();
    QTest::mouseClick(vu.Swmute[1], Qt::LeftButton);
    sent = commandsSince(sim, before);
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(qbytes(sent[0].bytes).left(5), QByteArray::fromHex("0400250101"));
    QCOMPARE(box->SBmute->fill(), colour::DimGray);
    QCOMPARE(vu.Swmute[1]->fill(), colour::Gray);
    QCOMPARE(vu.Swmute[1]->stroke(), kSilver);
    // The slot's mute flags and the simulator's saved settings agree: only index 1, output 2, is
    // open.
    QCOMPARE(app.registry().slot(0).mutes, (std::array<bool, 4>{true, false, true, true}));
    QCOMPARE(simSettings(sim, 1).value(QStringLiteral("muted")).toArray(),
             QJsonArray({true, false, true, true}));
}

void MonitorNetTest::systemWindowEarthLabelsPresetNamesAndClipboard() {
    // Model 6 is treated below as a two-channel model, with a shorter mixer and half its controls
    // hidden.
    SimProcess sim(simArgs({
        "--amps",
        "1",
        "--models",
        "6",
    }));
    QVERIFY(sim.ready());
    MonitorFixture app(StartChoice::NewScene);
    TFormInfo& info = *app.info;
    QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
    QVERIFY(info.isVisible());
    QCOMPARE(info.windowTitle(), QStringLiteral("Model: Quenz DSP  >  IP: 127.0.0.2 > System"));
    // The serial shows the last three groups of the MAC.
    QCOMPARE(info.Labmac->text(), QStringLiteral("0A.53.49.4D.00.01"));
    QCOMPARE(info.Labserial->text(), QStringLiteral("4D.00.01"));
    // The date and revisions must come from the amplifier, not the dashes shown when nothing was
    // heard.
    QVERIFY(info.Labdate->text() != QStringLiteral("--/--/----"));
    QVERIFY(info.Labaux->text().startsWith(QStringLiteral("Rev ")));
    QVERIFY(info.Labaux->text() != QStringLiteral("Rev --"));

    // The mixer of a 2-channel model: outputs and inputs 3 and 4 are hidden, the window shorter.
    TFormvu& vu = *app.vu;
    QCOMPARE(vu.height(), 190);
    // Writing n = 4a + b, the crosspoints still visible are those with both a and b below 2. Every
    // hidden one checked has a or b of 2 or 3.
    for (int n : {0, 1, 4, 5})
        QVERIFY(vu.Shapein[static_cast<std::size_t>(n)]->isVisibleTo(&vu));
    for (int n : {2, 3, 6, 8, 11, 15})
        QVERIFY(!vu.Shapein[static_cast<std::size_t>(n)]->isVisibleTo(&vu));
    QVERIFY(vu.VUMETER[1]->isVisibleTo(&vu));
    QVERIFY(!vu.VUMETER[2]->isVisibleTo(&vu));
    QVERIFY(!vu.Swmute[3]->isVisibleTo(&vu));
    QVERIFY(!vu.LedLim[2]->isVisibleTo(&vu));

    // Earth lift.
    std::size_t before = sim.received().size();
    QTest::mouseClick(info.SwitchEarth, Qt::LeftButton);
    std::vector<Recorded> sent = commandsSince(sim, before);
    QCOMPARE(sent.size(), 1u);
    // Earth lift sends one frame, and the simulator's memory 0 then holds 1 at byte 6.
    QCOMPARE(qbytes(sent[0].bytes).left(5), QByteArray::fromHex("0400070901"));
    QCOMPARE(memoryOf(simulatorLibrary(sim, 1), 0).at(6), char(1));

    // A 20-character label: 16 bytes without a terminator, everywhere.
    before = sim.received().size();
    QLineEdit* label = info.Lablabel[1];
    label->clear();
    QTest::keyClicks(label, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    QTest::keyClick(label, Qt::Key_Return);
    sent = commandsSince(sim, before);
    QCOMPARE(sent.size(), 1u);
    // The frame carries sixteen characters with no terminator. The edit, the mixer label and the
    // simulator's record at 936 (labels start at 920, 16 bytes each) all show the truncated text.
    QCOMPARE(qbytes(sent[0].bytes).left(20),
             QByteArrayLiteral("\x04\x00\x2b\x01") + QByteArrayLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(label->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(app.vu->Lab[1]->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(memoryOf(simulatorLibrary(sim, 1), 0).mid(936, 16),
             QByteArrayLiteral("ABCDEFGHIJKLMNOP"));

    // A preset name.
    before = sim.received().size();
    QLineEdit* preset = info.Labpreset[0];
    preset->clear();
    QTest::keyClicks(preset, QStringLiteral("Sub 18"));
    QTest::keyClick(preset, Qt::Key_Return);
    sent = commandsSince(sim, before);
    QCOMPARE(sent.size(), 1u);
    // A short name is padded with zero bytes to sixteen in the frame. In the record it lands at
    // 450, which is output 0's block at 320 plus the name offset 130.
    QCOMPARE(qbytes(sent[0].bytes).left(20),
             QByteArray::fromHex("04001d00") + QByteArrayLiteral("Sub 18") + QByteArray(10, 0));
    QCOMPARE(memoryOf(simulatorLibrary(sim, 1), 0).mid(450, 7),
             QByteArrayLiteral("Sub 18") + QByteArray(1, 0));

    // Outside factory mode the lock image does nothing.
    const MemoryImage kept = app.registry().selectedRecord();
    QTest::mouseClick(info.Im[0], Qt::LeftButton);
    QCOMPARE(app.registry().selectedRecord(), kept);

    // The clipboard holds the IP line and nine identity lines, each ending in CRLF, hence ten
    // CRLFs.
    QTest::mouseClick(info.Bclip, Qt::LeftButton);
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY2(text.startsWith(QStringLiteral("IP: 127.0.0.2\r\nModel: Quenz DSP\r\n")),
             qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("\r\n")), 10);
    QVERIFY(text.endsWith(QStringLiteral("DSP: ") + info.Labdsp->text() + QStringLiteral("\r\n")));
    saveScreenshot(info, "system.png");
}

void MonitorNetTest::clipboardHoldsTheAmplifiersIdentityAsShown_data() {
    // Each row gives the model number and the identity passed to --amp, plus the lines the window
    // must show for them.
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QStringList>("lines"); // after "IP: ", with '.' for the decimal separator
    QTest::newRow("2 outputs") << QStringLiteral("6")
                               << QStringLiteral("mac=0A.53.49.7E.10.2A,firmware=31,date=3/11/"
                                                 "2019,revisions=1.2.3.9")
                               << QStringList{QStringLiteral("Model: Quenz DSP"),
                                              QStringLiteral("Firmware: 3.1"),
                                              QStringLiteral("MAC: 0A.53.49.7E.10.2A"),
                                              QStringLiteral("Serial: 7E.10.2A"),
                                              QStringLiteral("Manufactured: 3/11/2019"),
                                              QStringLiteral("AUX PSU: Rev 1"),
                                              QStringLiteral("MAIN PSU: Rev 2"),
                                              QStringLiteral("AMPLIFIER: Rev 3"),
                                              QStringLiteral("DSP: Rev 9")};
    QTest::newRow("4 outputs") << QStringLiteral("7")
                               << QStringLiteral("mac=0A.53.49.00.FF.07,firmware=24,date=28/2/"
                                                 "2021,revisions=7.6.5.4")
                               << QStringList{QStringLiteral("Model: Tavik DSP"),
                                              QStringLiteral("Firmware: 2.4"),
                                              QStringLiteral("MAC: 0A.53.49.00.FF.07"),
                                              QStringLiteral("Serial: 00.FF.07"),
                                              QStringLiteral("Manufactured: 28/2/2021"),
                                              QStringLiteral("AUX PSU: Rev 7"),
                                              QStringLiteral("MAIN PSU: Rev 6"),
                                              QStringLiteral("AMPLIFIER: Rev 5"),
                                              QStringLiteral("DSP: Rev 4")};
}

// "-> ClipBoard" copies the selected amplifier's identity, line for line what the window shows.
void MonitorNetTest::clipboardHoldsTheAmplifiersIdentityAsShown() {
    QFETCH(QString, model);
    QFETCH(QString, identity);
    QFETCH(QStringList, lines);
    // The --amp 1: option overrides amplifier 1's MAC, firmware, manufacture date and revisions
    // with the row's values.
    SimProcess sim(simArgs(
        {"--amps", "1", "--models", model.toStdString(), "--amp", "1:" + identity.toStdString()}));
    QVERIFY(sim.ready());
    MonitorFixture app(StartChoice::NewScene);
    TFormInfo& info = *app.info;
    QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
    QVERIFY(info.isVisible());
    // Clearing first proves that the button itself writes the text.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(info.Bclip, Qt::LeftButton);

    // The firmware line holds a decimal number, so its point becomes the program's separator:
    // firmware=31 shows as 3.1 or 3,1.
    lines[1].replace(QLatin1Char('.'), QLatin1Char(app.registry().decimalSeparator()));
    QString expected = QStringLiteral("IP: 127.0.0.2\r\n");
    QString shown = expected;
    const std::array<QLabel*, 9> values{info.Labmodelo, info.Labfirmware, info.Labmac,
                                        info.Labserial, info.Labdate,     info.Labaux,
                                        info.Labmain,   info.Labamp,      info.Labdsp};
    // Both strings are built from the same rows. The clipboard must equal the expected lines, and
    // the window's captions and values joined the same way must equal them too, so what is copied
    // is what is shown.
    for (std::size_t i = 0; i < values.size(); ++i) {
        expected += lines[static_cast<qsizetype>(i)] + QStringLiteral("\r\n");
        shown +=
            info.Label[i]->text() + QLatin1Char(' ') + values[i]->text() + QStringLiteral("\r\n");
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(shown, expected);
}

// Routing, a mute, a label and a preset name are four steps of the amplifier's history: Ctrl+Z
// in the mixer and the system window takes them back one by one, newest first, each with the
// frame its control sends, until the amplifier holds its memory as before; Ctrl+Y redoes.
void MonitorNetTest::mixerAndSystemChangesUndoAndRedoInOrder() {
    SimProcess sim(simArgs({"--amps", "1"}));
    QVERIFY(sim.ready());
    MonitorFixture app(StartChoice::NewScene);
    TFormvu& vu = *app.vu;
    TFormInfo& info = *app.info;
    QTest::mouseClick(app.fondo->Bvumeters, Qt::LeftButton);
    QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
    // The start record is kept to show that four undos restore it exactly, both in the registry
    // and in the simulator.
    const MemoryImage start = app.registry().selectedRecord();

    QTest::mouseClick(vu.Shapein[11], Qt::LeftButton); // C -> 4
    QTest::mouseClick(vu.Swmute[1], Qt::LeftButton);
    info.Lablabel[2]->clear();
    QTest::keyClicks(info.Lablabel[2], QStringLiteral("Fill"));
    QTest::keyClick(info.Lablabel[2], Qt::Key_Return);
    info.Labpreset[0]->clear();
    QTest::keyClicks(info.Labpreset[0], QStringLiteral("Sub 18"));
    QTest::keyClick(info.Labpreset[0], Qt::Key_Return);
    QCOMPARE(app.registry().selectedRecord().routing(), 0x8C21u);

    // Makes the window active and sends the key there. It returns the one frame sent, or an empty
    // array when none or more than one went out, so an undo with nothing left comes back empty.
    const auto undoIn = [&](QWidget* window, Qt::KeyboardModifiers keys, Qt::Key key) {
        const std::size_t before = sim.received().size();
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, key, keys);
        const std::vector<Recorded> sent = commandsSince(sim, before);
        return sent.size() == 1 ? qbytes(sent[0].bytes) : QByteArray();
    };
    // The preset name, with the field holding the keyboard: the history's undo, not the text's.
    info.Labpreset[0]->setFocus();
    // Newest first: the preset name goes back with a 04 00 1d 00 frame, and the edit shows the
    // start record's name.
    QByteArray frame = undoIn(&info, Qt::ControlModifier, Qt::Key_Z);
    QCOMPARE(frame.left(4), QByteArray::fromHex("04001d00"));
    QCOMPARE(info.Labpreset[0]->text(), fromRecordText(outputChannel(start, 0).presetName()));
    frame = undoIn(&info, Qt::ControlModifier, Qt::Key_Z);
    // Next is label 2, whose frame header ends in the label number 02, as label 1's ended in 01.
    QCOMPARE(frame.left(4), QByteArray::fromHex("04002b02"));
    QCOMPARE(vu.Lab[2]->text(), fromRecordText(start.label(2)));
    // The history belongs to the amplifier, not to a window, so the mixer now undoes the mute and
    // sends the unmute frame.
    frame = undoIn(&vu, Qt::ControlModifier, Qt::Key_Z);
    QCOMPARE(frame.left(5), QByteArray::fromHex("0400250101")); // output 2 unmuted
    QCOMPARE(vu.Swmute[1]->fill(), colour::Gray);
    QCOMPARE(app.registry().slot(0).mutes, (std::array<bool, 4>{}));
    frame = undoIn(&vu, Qt::ControlModifier, Qt::Key_Z);
    // The routing frame carries 0x8421 again, and both the registry and the simulator's memory 0
    // equal the start record.
    QCOMPARE(frame.mid(3, 6), QByteArray::fromHex("010021840000"));
    QCOMPARE(vu.Shapein[11]->fill(), colour::Gray);
    QCOMPARE(app.registry().selectedRecord(), start);
    QCOMPARE(memoryOf(simulatorLibrary(sim, 1), 0), recordBytes(start));
    QCOMPARE(undoIn(&vu, Qt::ControlModifier, Qt::Key_Z), QByteArray()); // nothing left

    // Ctrl+Y redoes the step undone last, the routing change, so 0x8C21 is sent again.
    frame = undoIn(&vu, Qt::ControlModifier, Qt::Key_Y);
    QCOMPARE(frame.mid(3, 6), QByteArray::fromHex("0100218c0000"));
    QCOMPARE(vu.Shapein[11]->fill(), colour::Blue);
}

void MonitorNetTest::presetSavedFromOneAmplifierLoadsIntoAnotherOutput() {
    // Two amplifiers; the second reports memory 4 as its active one, so loads into it target
    // memory 4.
    SimProcess sim(simArgs({"--amps", "2", "--amp", "2:memory=4"}));
    QVERIFY(sim.ready());
    MonitorFixture app(StartChoice::NewScene);
    TFormInfo& info = *app.info;
    QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
    QLineEdit* preset = info.Labpreset[0];
    preset->clear();
    QTest::keyClicks(preset, QStringLiteral("Tops 12"));
    QTest::keyClick(preset, Qt::Key_Return);

    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("tops.prs"));
    app.dialogs.saveAnswers << file;
    // Saving output 0's preset writes its 150-byte block, with the new name at offset 130.
    QTest::mouseClick(info.Bsave[0], Qt::LeftButton);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray block = saved.readAll();
    const auto out1 = app.registry().record(0, 0).outputBlock(0);
    QCOMPARE(block, QByteArray(reinterpret_cast<const char*>(out1.data()), 150));
    QCOMPARE(block.mid(130, 8), QByteArrayLiteral("Tops 12") + QByteArray(1, 0));

    // Selecting the second box makes later loads target amplifier 2. expected is its memory 4 with
    // output 2's block replaced by the file, and it must differ from the current record so that
    // the load has a visible effect.
    QTest::mouseClick(app.box(1)->ledSel, Qt::LeftButton);
    QCOMPARE(app.registry().selected(), 1);
    MemoryImage expected = app.registry().record(1, 4);
    std::copy(block.begin(), block.end(), expected.outputBlock(2).begin());
    QVERIFY(expected != app.registry().record(1, 4));

    // A file that cannot be read changes nothing and sends nothing.
    std::size_t before = sim.received().size();
    // The missing file is answered first, so its error dialog is the only one shown and no
    // datagram goes out.
    app.dialogs.openAnswers << files.filePath(QStringLiteral("missing.prs"));
    QTest::mouseClick(info.Bload[0], Qt::LeftButton);
    QCOMPARE(app.dialogs.shown, QStringList{QStringLiteral("Error Loading Preset File")});
    QVERIFY(commandsSince(sim, before).empty());

    before = sim.received().size();
    app.dialogs.openAnswers << file;
    QTest::mouseClick(info.Bload[2], Qt::LeftButton);
    QCOMPARE(app.registry().record(1, 4), expected);
    QCOMPARE(info.Labpreset[2]->text(), QStringLiteral("Tops 12"));
    const std::vector<Recorded> sent = commandsSince(sim, before);
    // A load sends a write header (kind 8, code 4 for memory 4), then a 1026-byte datagram with
    // the record in its first 1024 bytes, and finally command 5, whose first argument activates
    // memory 4.
    QVERIFY(sent.size() >= 3u);
    QCOMPARE(sent[0].amp, 2);
    QCOMPARE(sent[0].kind(), 8);
    QCOMPARE(sent[0].code(), 4);
    QCOMPARE(sent[1].bytes.size(), 1026u);
    QCOMPARE(qbytes(sent[1].bytes).left(1024), recordBytes(expected));
    QVERIFY(sent.back().isCommand(5));
    QCOMPARE(sent.back().arg(0), 4);
    // The overlay counts memories from one, so memory 4 is shown as 05; amplifier 2 is 127.0.0.3.
    QVERIFY(app.shownHudTexts.contains(QStringLiteral("Sending Memory: 05 to IP: 127.0.0.3")));
    QCOMPARE(memoryOf(simulatorLibrary(sim, 2), 4), recordBytes(expected));

    // Three file dialogs in order; each used the Presets folder, and the first got the preset
    // filter.
    QCOMPARE(app.dialogs.fileTitles,
             (QStringList{QStringLiteral("Save Preset File"), QStringLiteral("Load Preset File"),
                          QStringLiteral("Load Preset File")}));
    for (const QString& folder : app.dialogs.folders)
        QVERIFY2(folder.endsWith(QStringLiteral("/Presets/")), qPrintable(folder));
    QCOMPARE(app.dialogs.filters.first(), QStringLiteral("Preset Files(*.prs *.PRS)"));
}

void MonitorNetTest::librarySavedFromOneAmplifierLoadsOnAnother() {
    // Amplifier 2 reports memory 3 as active, which the final activation must restore.
    SimProcess sim(simArgs({"--amps", "2", "--amp", "2:memory=3"}));
    QVERIFY(sim.ready());
    MonitorFixture app(StartChoice::NewScene);
    TFormInfo& info = *app.info;
    QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
    QLineEdit* label = info.Lablabel[0];
    label->clear();
    QTest::keyClicks(label, QStringLiteral("Library test"));
    QTest::keyClick(label, Qt::Key_Return);

    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("venue.lbr"));
    app.dialogs.saveAnswers << file;
    // Saving a library writes 64 memories of 1024 bytes, 65536 in all. The meter timer must be
    // running again afterwards.
    QTest::mouseClick(info.Bsavelibrary, Qt::LeftButton);
    QVERIFY(app.fondo->TimerVU->isActive());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray library = saved.readAll();
    QCOMPARE(library.size(), 65536);
    QCOMPARE(memoryOf(library, 0), recordBytes(app.registry().record(0, 0)));

    QTest::mouseClick(app.box(1)->ledSel, Qt::LeftButton);
    const std::size_t before = sim.received().size();
    app.dialogs.openAnswers << file;
    QTest::mouseClick(info.Bloadlibrary, Qt::LeftButton);
    QVERIFY(app.dialogs.shown.isEmpty());
    // The second amplifier's whole bank now equals the first's, and the label edit shows the label
    // from memory 3, the active one.
    QVERIFY(app.registry().bank(1) == app.registry().bank(0));
    QCOMPARE(info.Lablabel[0]->text(), fromRecordText(app.registry().record(0, 3).label(0)));
    QVERIFY(app.fondo->TimerVU->isActive());

    // 64 writes in memory order, each frame followed by its record, then one activation.
    const std::vector<Recorded> sent = commandsSince(sim, before);
    // head.code() must equal the memory index, so a missing or reordered memory fails here.
    QCOMPARE(sent.size(), 64u * 2 + 1);
    for (int m = 0; m < 64; ++m) {
        const Recorded& head = sent[2 * m];
        QCOMPARE(head.amp, 2);
        QCOMPARE(head.kind(), 8);
        QCOMPARE(head.code(), m);
        QCOMPARE(qbytes(sent[2 * m + 1].bytes).left(1024), memoryOf(library, m));
    }
    QVERIFY(sent.back().isCommand(5));
    QCOMPARE(sent.back().arg(0), 3);
    // The overlay shows the last memory as 64 and the activation of memory 3 as 04, and it is
    // hidden once done.
    QVERIFY(app.shownHudTexts.contains(QStringLiteral("Sending Memory: 64 to IP: 127.0.0.3")));
    QVERIFY(app.shownHudTexts.contains(QStringLiteral("Activating Memory: 04 at IP: 127.0.0.3")));
    QVERIFY(!app.hud.isVisible());
    QCOMPARE(simulatorLibrary(sim, 2), library);
    QCOMPARE(app.dialogs.fileTitles, (QStringList{QStringLiteral("Save Library File"),
                                                  QStringLiteral("Load Library File")}));
    QVERIFY(app.dialogs.folders.first().endsWith(QStringLiteral("/Libraries/")));
    QCOMPARE(app.dialogs.filters.last(), QStringLiteral("Library Files(*.lbr *.LBR)"));

    // A short file is refused whole: an error, and no memory is sent.
    QFile shortFile(files.filePath(QStringLiteral("short.lbr")));
    QVERIFY(shortFile.open(QIODevice::WriteOnly));
    // Only three memories, 3072 of the 65536 bytes a library holds.
    shortFile.write(library.left(3 * 1024));
    shortFile.close();
    const std::size_t later = sim.received().size();
    app.dialogs.openAnswers << shortFile.fileName();
    QTest::mouseClick(info.Bloadlibrary, Qt::LeftButton);
    QCOMPARE(app.dialogs.shown, QStringList{QStringLiteral("Error Loading Library File")});
    QVERIFY(commandsSince(sim, later).empty());
}

void MonitorNetTest::sceneSavedWithThreeAmplifiersIsReadBackAtStartUp() {
    // Three amplifiers. The first fixture lives in a block, so its windows are gone before the
    // scene is read back at a fresh start-up.
    SimProcess sim(simArgs({"--amps", "3"}));
    QVERIFY(sim.ready());
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("main hall.scn"));
    {
        MonitorFixture app(StartChoice::NewScene);
        // Box 1 is moved so its position, 400 by 333, can be found in the file.
        app.box(1)->move(400, 333);
        QTest::keyClicks(app.fondo->EditScene, QStringLiteral("Main hall"));
        app.dialogs.saveAnswers << file;
        QTest::mouseClick(app.fondo->BSave, Qt::LeftButton);
        QCOMPARE(app.dialogs.fileTitles, QStringList{QStringLiteral("Save Scene File")});
        QVERIFY(app.dialogs.folders.first().endsWith(QStringLiteral("/Scenes/")));
        QCOMPARE(app.dialogs.filters.first(), QStringLiteral("Scene Files(*.scn *.SCN)"));
        QVERIFY(app.dialogs.shown.isEmpty());
        QCOMPARE(app.registry().sceneCount(), 3);
    }
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // 1153 bytes: 28-byte entries, the scene name at 896, and the count in the last byte.
    QCOMPARE(bytes.size(), 1153);
    // Entry 1 starts at 28 with the second amplifier's MAC and a zero byte. Twenty bytes in, it
    // holds x and y as little-endian 32-bit 400 and 333.
    QCOMPARE(bytes.mid(28, 18), QByteArrayLiteral("0A.53.49.4D.00.02") + QByteArray(1, 0));
    QCOMPARE(bytes.mid(28 + 20, 8), QByteArray::fromHex("900100004d010000")); // 400, 333
    // Entry 3 is unused: its key is zero groups ended by a newline, and 0xFF fills its position.
    QCOMPARE(bytes.mid(3 * 28, 18), QByteArrayLiteral("00.00.00.00.00.00\n"));
    QCOMPARE(bytes.mid(3 * 28 + 20, 8), QByteArray(8, '\xff'));
    QCOMPARE(bytes.mid(896, 10), QByteArrayLiteral("Main hall") + QByteArray(1, 0));
    QCOMPARE(bytes.at(1152), char(3));

    // Starting from the saved scene restores the name, three slots in file order, and box 1's
    // position; box 0, never moved, stays at 20, 80.
    MonitorFixture again(StartChoice::Scene, false, file);
    QVERIFY(again.fondo->windowTitle().endsWith(QStringLiteral("   >   Scene: main hall")));
    QCOMPARE(again.fondo->EditScene->text(), QStringLiteral("Main hall"));
    QCOMPARE(again.registry().count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(again.registry().slot(i).macAddress, "0A.53.49.4D.00.0" + std::to_string(i + 1));
    QCOMPARE(again.box(1)->pos(), QPoint(400, 333));
    QCOMPARE(again.box(0)->pos(), QPoint(20, 80));
}

// A scene slot whose amplifier is switched off keeps its key when the scene is saved again.
void MonitorNetTest::savingKeepsTheKeyOfAnUnheardSceneSlot() {
    // Only amplifiers ending 01 and 02 are simulated; the scene names 02 and a 99 that never
    // answers.
    SimProcess sim(simArgs({"--amps", "2"}));
    QVERIFY(sim.ready());
    Scene scene;
    setSceneEntry(scene.entries[0], "0A.53.49.4D.00.02", 20, 80);
    setSceneEntry(scene.entries[1], "0A.53.49.4D.00.99", 350, 80);
    scene.count = 2;
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("old.scn"));
    QVERIFY(writeSceneFile(file.toStdString(), scene));

    MonitorFixture app(StartChoice::Scene, false, file);
    // Three slots: the two scene entries, the second of them absent, and 01 appended once it is
    // found.
    QCOMPARE(app.registry().count(), 3);
    QVERIFY(!app.registry().slot(1).present);
    const QString again = files.filePath(QStringLiteral("again.scn"));
    app.dialogs.saveAnswers << again;
    QTest::mouseClick(app.fondo->BSave, Qt::LeftButton);
    Scene saved;
    QVERIFY(readSceneFile(again.toStdString(), saved));
    // The first 17 key bytes are the MAC text; the rest is not compared.
    const auto key = [&](int i) {
        const SceneKey& k = saved.entries[static_cast<std::size_t>(i)].key;
        return std::string(k.begin(), k.begin() + 17);
    };
    QCOMPARE(key(0), std::string("0A.53.49.4D.00.02"));
    QCOMPARE(key(1), std::string("0A.53.49.4D.00.99"));
    // The unheard slot keeps its key and x of 350, and the newly found amplifier fills the third
    // entry.
    QCOMPARE(saved.entries[1].x, 350);
    QCOMPARE(key(2), std::string("0A.53.49.4D.00.01"));
    QCOMPARE(saved.count, 3);
}

void MonitorNetTest::demoModeChangesTheRecordsAndSendsNothing() {
    SimProcess sim(simArgs({"--amps", "1"}));
    QVERIFY(sim.ready());
    // Demo start with factory mode on: changes go to the program's own records only, which the
    // barrier check at the end proves.
    MonitorFixture app(StartChoice::Demo, true);
    TFormvu& vu = *app.vu;
    TFormInfo& info = *app.info;
    QTest::mouseClick(app.fondo->Bvumeters, Qt::LeftButton);
    QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
    // With no status heard, the meter shows dashes around the program's decimal separator, the bar
    // sits at -30, and the limiter bar is hidden.
    const QString dashes = QStringLiteral("---") +
                           QChar::fromLatin1(app.registry().decimalSeparator()) +
                           QStringLiteral("-dBu");
    QTRY_COMPARE_WITH_TIMEOUT(vu.Labvumeter[0]->text(), dashes, 3000);
    QCOMPARE(vu.VUMETER[3]->value(), -30);
    QVERIFY(!vu.ShapeLIMbar[0]->isVisible());
    QCOMPARE(info.Labdate->text(), QStringLiteral("--/--/----"));
    QCOMPARE(info.Labdsp->text(), QStringLiteral("Rev --"));

    // Each kind of change is made once: routing, a mute, earth lift, a label, and a preset loaded
    // into output 1 from a file that begins 7, 7, 7.
    QTest::mouseClick(vu.Shapein[1], Qt::LeftButton);
    QTest::mouseClick(vu.Swmute[0], Qt::LeftButton);
    QTest::mouseClick(info.SwitchEarth, Qt::LeftButton);
    info.Lablabel[0]->clear();
    QTest::keyClicks(info.Lablabel[0], QStringLiteral("Demo"));
    QTest::keyClick(info.Lablabel[0], Qt::Key_Return);
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("p.prs"));
    QVERIFY(writePresetFile(file.toStdString(), std::array<std::uint8_t, 150>{7, 7, 7}));
    app.dialogs.openAnswers << file;
    QTest::mouseClick(info.Bload[1], Qt::LeftButton);

    // Factory mode: the lock image steps the marker 64 -> 0 -> 64 (locked, locked, unlocked).
    const MemoryImage& record = app.registry().selectedRecord();
    // Byte 917 is output 3's lock marker: block 3 starts at 770, and its four flag bytes start at
    // 916.
    QCOMPARE(record.bytes[917], 64);
    QTest::mouseClick(info.Im[3], Qt::LeftButton);
    QCOMPARE(record.bytes[917], 0);
    QVERIFY(info.Im[3]->pixmap().toImage() == lockImage(1).toImage());
    QTest::mouseClick(info.Im[3], Qt::LeftButton);
    QCOMPARE(record.bytes[917], 64);
    QVERIFY(info.Im[3]->pixmap().toImage() == lockImage(0).toImage());

    // Crosspoint 1 set bit 1: 0x8421 | 0x0002 = 0x8423. The preset file's first byte landed at the
    // start of output 1's block.
    QCOMPARE(record.routing(), 0x8423u);
    QVERIFY(app.registry().selectedSlot().mutes[0]);
    QVERIFY(record.earthLift());
    QCOMPARE(record.label(0), std::string("Demo"));
    QCOMPARE(record.outputBlock(1)[0], 7);

    // Locking the amplifier: the system window hides, SYS and the routing are disabled, the
    // mute circles stay usable.
    QTest::mouseClick(app.box(0)->ImLock, Qt::LeftButton);
    QVERIFY(app.registry().selectedSlot().locked());
    QVERIFY(!info.isVisible());
    QVERIFY(!app.fondo->BInfo->isEnabled());
    QVERIFY(vu.isVisible());
    // The mixer shows why its routing takes no click: "LOCKED" and dimmed crosspoints.
    QVERIFY(vu.LabLocked->isVisible());
    // While locked, active crosspoints dim to Navy and inactive ones to DimGray with a forbidden
    // cursor.
    QCOMPARE(vu.Shapein[0]->fill(), colour::Navy);
    QCOMPARE(vu.Shapein[2]->fill(), colour::DimGray);
    QCOMPARE(vu.Shapein[2]->cursor().shape(), Qt::ForbiddenCursor);
    // While locked, a routing click changes nothing, but a mute click still toggles the slot's
    // flag.
    QTest::mouseClick(vu.Shapein[1], Qt::LeftButton);
    QCOMPARE(record.routing(), 0x8423u);
    QTest::mouseClick(vu.Swmute[0], Qt::LeftButton);
    QVERIFY(!app.registry().selectedSlot().mutes[0]);
    QTest::mouseClick(app.box(0)->ImLock, Qt::LeftButton);
    QVERIFY(app.fondo->BInfo->isEnabled());
    QVERIFY(!vu.LabLocked->isVisible());
    QCOMPARE(vu.Shapein[2]->fill(), colour::Gray);
    // After unlocking, crosspoint 1 takes clicks again and clears bit 1, giving 0x8421 again.
    QTest::mouseClick(vu.Shapein[1], Qt::LeftButton);
    QCOMPARE(record.routing(), 0x8421u);

    // Once the simulator has taken a marker sent after all this, it must have received nothing
    // else.
    QVERIFY(sim.barrier());
    // received() must be empty, not merely free of commands: no datagram of any kind reached the
    // simulator.
    QVERIFY(sim.received().empty());
}

// "-41.0dBu" lost its minus sign to the meter beside it, and 16-character output labels did
// not fit the mixer's label or the system window's edit: each is shown whole.
void MonitorNetTest::levelsAndLabelsAreShownWhole() {
    // No simulator is needed; demo mode is enough for layout checks.
    MonitorFixture app(StartChoice::Demo);
    TFormvu& vu = *app.vu;
    TFormInfo& info = *app.info;
    QTest::mouseClick(app.fondo->Bvumeters, Qt::LeftButton);
    QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
    // A label fits when its text's width in its own font is no more than its contents rectangle.
    const auto fits = [](const QLabel* l) {
        return l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width();
    };

    // Every reading the meter can show: -56.0 up to 100.0 dBu and the dashes below it.
    StatusRecord& status = app.registry().selectedSlot().status;
    // Levels run from -80 to 78 in steps of 1, with each meter 0.5 below the one before, so tenths
    // appear too. meteringTick makes the mixer update the labels before each check.
    for (float level = -80.0f; level <= 78.0f; level += 1.0f) {
        for (int k = 0; k < 4; ++k)
            status.setSignalLevel(k, level - 0.5f * static_cast<float>(k));
        emit app.fondo->meteringTick();
        for (const QLabel* l : vu.Labvumeter)
            QVERIFY2(fits(l), qPrintable(l->text()));
    }

    // Wide letters and a full 16-character phrase test the widest texts; "Out 4" is the short
    // case.
    const QStringList labels{QStringLiteral("WWWWWWWWWWWWWWWW"), QStringLiteral("SUBWOOFER LEFT 1"),
                             QStringLiteral("MMMMMMMMMMMMMMMM"), QStringLiteral("Out 4")};
    for (int o = 0; o < 4; ++o) {
        QLineEdit* edit = info.Lablabel[static_cast<std::size_t>(o)];
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, labels[o]);
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        // The room is the style's contents rectangle for a line edit, less 4 pixels of inner
        // margin.
        const int room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - 4;
        QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) <= room,
                 qPrintable(edit->text()));
        QTest::keyClick(edit, Qt::Key_Return);
        const QLabel* shown = vu.Lab[static_cast<std::size_t>(o)];
        QCOMPARE(shown->text(), labels[o]);
        QVERIFY2(fits(shown), qPrintable(shown->text()));
    }
    // A short label keeps the full size.
    QCOMPARE(vu.Lab[3]->font().pointSize(), 9);
}

// A named pipe chosen as a preset or library file froze the program for good (an open that
// waits for a writer): it is refused at once with the load or save error, and nothing changes.
void MonitorNetTest::aNamedPipeIsRefusedAsAFile() {
    MonitorFixture app(StartChoice::Demo);
    TFormInfo& info = *app.info;
    QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("show.prs"));
    // mkfifo makes a named pipe that only the owner may read or write. The queued answers offer it
    // to two loads and one save.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const MemoryImage before = app.registry().selectedRecord();
    app.dialogs.openAnswers << pipe << pipe;
    app.dialogs.saveAnswers << pipe;
    QTest::mouseClick(info.Bload[1], Qt::LeftButton);
    QTest::mouseClick(info.Bloadlibrary, Qt::LeftButton);
    QTest::mouseClick(info.Bsave[2], Qt::LeftButton);
    QCOMPARE(app.dialogs.shown, (QStringList{QStringLiteral("Error Loading Preset File"),
                                             QStringLiteral("Error Loading Library File"),
                                             QStringLiteral("Error Saving Preset File")}));
    // Nothing was loaded, and the pipe still exists and is still not a regular file, so the save
    // did not replace it.
    QVERIFY(app.registry().selectedRecord() == before);
    QVERIFY(QFileInfo(pipe).isFile() == false && QFileInfo::exists(pipe));
}

// EARTH LIFT's box, unchecked, was drawn in the field colour on the dark window (about 1.1:1).
void MonitorNetTest::earthLiftSwitchStandsOutUnchecked() {
    MonitorFixture app(StartChoice::Demo);
    TFormInfo& info = *app.info;
    QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
    // Waits until the window is exposed so the grab shows painted pixels.
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    QVERIFY(!info.SwitchEarth->isChecked());
    const QImage shown = info.grab().toImage();
    QStyleOptionButton option;
    option.initFrom(info.SwitchEarth);
    const QRect box = info.SwitchEarth->style()
                          ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, info.SwitchEarth)
                          .translated(info.SwitchEarth->pos());
    // Compares the indicator's centre pixel with the pixel 3 pixels right of its box, where the
    // window shows. The test requires a ratio of at least 3:1.
    const double ratio = contrast(shown.pixelColor(box.center()),
                                  shown.pixelColor(box.right() + 3, box.center().y()));
    QVERIFY2(ratio >= 3.0, qPrintable(QString::number(ratio)));
}

} // namespace amp::test

int main(int argc, char** argv) {
    // Pauses and time-outs at a quarter of their length.
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    // Applied before any window is built, so sizes, fits and pixel colours are measured in the
    // program's own style.
    amp::applyDarkStyle(app); // as the program looks (screenshots)
    amp::test::MonitorNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MonitorNetTest.moc"
