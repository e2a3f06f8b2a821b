// WRITE and INIT of ampflash against the simulator, with the firmware files in a temporary
// working folder; every pause runs scaled down (AMP_TIME_SCALE, set by the test's CMake entry).
// Checked on the simulator's state: memories, factory data, DSP flash and MCU image.
#include "FirmwareImages.h"
#include "FlashLink.h"
#include "FlashLook.h"
#include "PasswordDialog.h"
#include "QtSupport.h"
#include "ScriptedDialogs.h"
#include "SimProcess.h"
#include "TempDir.h"
#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <fstream>
#include <functional>
#include <memory>

namespace amp::test {

namespace {

// Adds i >> 8 because i · 13 alone repeats every 256 bytes: byte 256 gets seed + 1 where byte 0
// gets seed, so consecutive 256-byte pages differ.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 13 + (i >> 8));
    return b;
}

// Creates or truncates the file and writes the bytes unchanged.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The firmware files in a fresh working folder, which becomes the current one.
struct WorkFolder {
    TempDir dir;
    // A 64 KiB library, that is 64 memories of 1024 bytes, a 1000-byte DSP image and a 3000-byte
    // MCU image, each with its own seed.
    std::vector<std::uint8_t> library = pattern(64 * 1024, 1);
    std::vector<std::uint8_t> dsp = pattern(1000, 2);
    std::vector<std::uint8_t> mcu = pattern(3000, 3);
    WorkFolder() {
        writeFile(dir.path() / firmware::kLibrary, library);
        writeFile(dir.path() / firmware::kDspImage, dsp);
        writeFile(dir.path() / firmware::kMcuImage, mcu);
        // Changes the working folder for the whole process; each test makes its own, and the last
        // one made stays current.
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
    }
};

std::vector<std::string> simArgs(std::vector<std::string> more) {
    std::vector<std::string> args{"--amps", "1",     "--announce-interval",
                                  "20",     "--amp", "1:firmware=22,upload-firmware=24"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct Flash {
    ScriptedDialogs dialogs;
    flash::TFormPassword password;
    FlashLink link{'.'};
    std::unique_ptr<flash::TForm1> form;

    // Options arrive by value; the host is always loopback, and the mode comes from factory, which
    // defaults to factory mode.
    explicit Flash(FlashOptions options = {}, bool factory = true) {
        flash::applyFlashLook(*qApp);
        options.hostAddress = "127.0.0.1";
        options.factoryMode = factory;
        form = std::make_unique<flash::TForm1>(link, dialogs, password, options);
        QSignalSpy shown(form.get(), &flash::TForm1::shown);
        form->show();
        // Returns once shown is emitted, or after 5 s.
        shown.wait(5000);
    }
    template <typename W> W* find(const char* name) const {
        return form->findChild<W*>(QLatin1String(name));
    }
    void click(const char* name) const {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
    }
    bool discover() const {
        click("BDiscover");
        // Waits up to 15 s for the button to come back; this harness has no closing spy.
        return QTest::qWaitFor([&] { return find<QPushButton>("BDiscover")->isEnabled(); }, 15000);
    }
    // WRITE, waiting until its buttons come back.
    bool write() const {
        click("BAll");
        // A whole WRITE may take up to 120 s, even with the pauses scaled down.
        return QTest::qWaitFor([&] { return find<QPushButton>("BAll")->isEnabled(); }, 120000);
    }
    // Reads labels only.
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    // Leaves only these sections checked, by clicking the others off.
    void onlySections(const QStringList& keep) const {
        // Clicking toggles a box, so this relies on all four boxes being checked when it is
        // called.
        for (const char* box : {"CheckMemories", "CheckParam", "CheckDsp", "CheckMcu"})
            if (!keep.contains(QLatin1String(box))) click(box);
    }
};

// Commands of these codes (kind 4) the simulator received.
int countCommands(const SimProcess& sim, std::initializer_list<int> codes) {
    // Counts port 2861 only; each record is matched against every code, so a code repeated in the
    // list would count it twice.
    int n = 0;
    for (const Recorded& r : sim.received())
        for (const int code : codes)
            n += r.localPort == 2861 && r.isCommand(code);
    return n;
}

std::vector<std::uint8_t> readAll(const std::string& path) {
    // A missing or unreadable file becomes an empty vector, so the comparison fails instead of the
    // test stopping.
    return readWholeFile(path).value_or(std::vector<std::uint8_t>{});
}

} // namespace

class FlashWriteTest : public QObject {
    Q_OBJECT
private slots:
    void writeBringsTheAmplifierUpToDate();
    void failedSectionsAreNamedAndTheOthersStillRun();
    void initUploadsTheMcuImageToTheBootAddress();
    void aFailedInitSaysWhy();
    void aFailedWriteKeepsTheFactoryControlsForFactoryMode();
    void factoryParametersNotReportedAreNotWritten();
    void aLostFlashAcknowledgementIsSentAgain();
    void paddedAndDuplicatedRepliesWriteWhatWasRead();
    void unusableFilesStopWriteBeforeAnythingIsSent();
    void anAmplifierThatStopsAnsweringEndsTheRun();
    void writeReadsAnotherFirmwareFolderAndWritesNothingIntoIt();
};

void FlashWriteTest::writeBringsTheAmplifierUpToDate() {
    WorkFolder work;
    // The amplifier starts as Old name and unlocked, and its name must survive WRITE.
    SimProcess sim(simArgs({"--amp", "1:name=Old name,lock=unlocked", "--startup-time", "200"}));
    QVERIFY(sim.ready());
    Flash app;
    QVERIFY(app.discover());
    // Firmware 22 is obsolete, so the window offers WRITE.
    QCOMPARE(app.text("Labversiondetected"),
             QStringLiteral("Obsolete version detected. Click WRITE to update"));
    QVERIFY(app.write());

    // The outcome shows over the small window, and the verdict is the new firmware's.
    QCOMPARE(app.dialogs.shown,
             QStringList{QStringLiteral("Success. Your Amplifier has been updated")});
    QCOMPARE(app.dialogs.kinds.value(0), ScriptedDialogs::Kind::Information);
    // After the run the verdict comes from the firmware 24 the amplifier now reports.
    QCOMPARE(app.text("Labversiondetected"),
             QStringLiteral("Last version detected. No need to update !"));
    QCOMPARE(app.text("L3"), QStringLiteral("Success. Your Amplifier has been updated"));
    QCOMPARE(app.text("Labstep"), QStringLiteral("5"));
    // Even in factory mode the window returns to its small size after a successful run.
    QCOMPARE(app.form->size(), QSize(460, 345));
    // The prepared MCU image is not left behind in the firmware folder.
    QVERIFY(!std::filesystem::exists(work.dir.path() / firmware::kPreparedMcuImage));

    QVERIFY(sim.dumpState());
    const auto memories = readAll(sim.ampFile(1, "lbr"));
    QCOMPARE(memories.size(), 64u * 1024u);
    for (std::size_t m = 0; m < 64; ++m)
        QVERIFY2(std::equal(work.library.begin(), work.library.begin() + 1024,
                            memories.begin() + static_cast<std::ptrdiff_t>(m * 1024)),
                 qPrintable(QString::number(m)));
    const auto flash = readAll(sim.ampFile(1, "flash.bin"));
    // The flash must equal the whole prepared DSP area, not only the 1000-byte image.
    QCOMPARE(flash, prepareDspArea(work.dsp)->bytes);
    QCOMPARE(readAll(sim.ampFile(1, "mcu.bin")), work.mcu);
    const QJsonObject state = simSettings(sim, 1);
    QCOMPARE(state.value(QStringLiteral("name")).toString(), QStringLiteral("Old name"));
    // Firmware 24 comes from the upload-firmware setting.
    QCOMPARE(state.value(QStringLiteral("firmware")).toInt(), 24);
    const QJsonObject factory = state.value(QStringLiteral("factory")).toObject();
    QCOMPARE(factory.value(QStringLiteral("day")).toInt(), 1);
    QCOMPARE(factory.value(QStringLiteral("month")).toInt(), 7);
    QCOMPARE(factory.value(QStringLiteral("year")).toInt(), 2016);
    // 68 memory writes: memories 1 to 4 twice.
    int writes = 0;
    for (const Recorded& r : sim.received())
        writes += r.localPort == 2861 && r.kind() == 8;
    QCOMPARE(writes, 68);
}

// An installed ampflash started from the menu: the files are in the installed folder, the
// start folder holds none. The prepared MCU image goes to a temporary folder, not beside them.
void FlashWriteTest::writeReadsAnotherFirmwareFolderAndWritesNothingIntoIt() {
    WorkFolder installed;
    TempDir start;
    // Starting in an empty folder means the files can only be found through
    // options.firmwareFolder.
    QDir::setCurrent(QString::fromStdString(start.path().string()));
    // Lists a folder's file names, sorted so that two listings compare equal whatever the
    // directory order.
    auto names = [](const std::filesystem::path& folder) {
        QStringList list;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            list << QString::fromStdString(entry.path().filename().string());
        list.sort();
        return list;
    };
    const QStringList before = names(installed.dir.path());
    SimProcess sim(simArgs({}));
    QVERIFY(sim.ready());
    FlashOptions options;
    options.firmwareFolder = installed.dir.path().string();
    Flash app(options);
    QVERIFY(app.discover());
    QVERIFY(app.write());
    QCOMPARE(app.text("L3"), QStringLiteral("Success. Your Amplifier has been updated"));
    // After the run the installed folder holds the same names, and the start folder stays empty.
    QCOMPARE(names(installed.dir.path()), before);
    QVERIFY(names(start.path()).isEmpty());
    QVERIFY(sim.dumpState());
    QCOMPARE(readAll(sim.ampFile(1, "mcu.bin")), installed.mcu);
    QCOMPARE(readAll(sim.ampFile(1, "flash.bin")), prepareDspArea(installed.dsp)->bytes);
}

void FlashWriteTest::failedSectionsAreNamedAndTheOthersStillRun() {
    WorkFolder work;
    // Four refused memory writes and a failed upload make the memories and the MCU fail, while the
    // DSP section must still run.
    SimProcess sim(simArgs({"--fault", "1:error-writes=4,tftp-error"}));
    QVERIFY(sim.ready());
    Flash app;
    QVERIFY(app.discover());
    QVERIFY(app.write());
    // The failed sections are named, joined by a comma, in the same text on the label and in the
    // message.
    QCOMPARE(app.text("L3"), QStringLiteral("Update failed: Memories, MCU"));
    QCOMPARE(app.dialogs.shown, QStringList{QStringLiteral("Update failed: Memories, MCU")});
    // After a failure the step label shows "!" instead of a number.
    QCOMPARE(app.text("Labstep"), QStringLiteral("!"));
    QCOMPARE(app.form->size(), QSize(460, 345)); // its message says what failed
    QVERIFY(!std::filesystem::exists(work.dir.path() / firmware::kPreparedMcuImage));
    QVERIFY(sim.dumpState());
    // The DSP section still ran.
    QCOMPARE(readAll(sim.ampFile(1, "flash.bin")), prepareDspArea(work.dsp)->bytes);
    int writes = 0;
    for (const Recorded& r : sim.received())
        writes += r.localPort == 2861 && r.kind() == 8;
    QCOMPARE(writes, 4); // four refused transmissions stop the memory writes
}

void FlashWriteTest::initUploadsTheMcuImageToTheBootAddress() {
    WorkFolder work;
    // The amplifier sits in its boot loader, and the window sends INIT to 127.0.0.2.
    SimProcess sim(simArgs({"--amp", "1:boot-loader=1", "--boot-window", "20000"}));
    QVERIFY(sim.ready());
    FlashOptions options;
    options.bootAddress = "127.0.0.2";
    Flash app(options);
    // Answers yes to the confirmation that INIT asks for.
    app.dialogs.confirmAnswers = {true};
    app.click("Radioempty");
    app.click("BupdateMCU1");
    QVERIFY(app.dialogs.shown.value(0).startsWith(QStringLiteral("Keep your device turned off")));
    // The write status lies outside the small window: the outcome comes as a message.
    QCOMPARE(app.dialogs.shown.mid(1),
             QStringList{QStringLiteral("Your MCU has been successfully updated!")});
    QCOMPARE(app.dialogs.kinds.value(1), ScriptedDialogs::Kind::Information);
    QVERIFY(sim.dumpState());
    QCOMPARE(readAll(sim.ampFile(1, "mcu.bin")), work.mcu);
    // A single-byte datagram 'R' anywhere in the record fails the test.
    for (const Recorded& r : sim.received())
        QVERIFY2(r.bytes != std::vector<std::uint8_t>{'R'}, "no reset request in INIT");
}

void FlashWriteTest::aFailedInitSaysWhy() {
    WorkFolder work;
    SimProcess sim(
        simArgs({"--amp", "1:boot-loader=1", "--boot-window", "20000", "--fault", "1:tftp-error"}));
    QVERIFY(sim.ready());
    FlashOptions options;
    options.bootAddress = "127.0.0.2";
    Flash app(options, false);
    app.dialogs.confirmAnswers = {true};
    app.click("Radioempty");
    app.click("BupdateMCU1");
    QCOMPARE(app.dialogs.shown.size(), 2);
    // The prefix has 31 characters, so a length over 32 means at least two more characters follow
    // it, that is, a reason is given.
    QVERIFY2(app.dialogs.shown[1].startsWith(QStringLiteral("The MCU was not updated. Error:")) &&
                 app.dialogs.shown[1].size() > 32,
             qPrintable(app.dialogs.shown[1]));
    QCOMPARE(app.dialogs.kinds.value(1), ScriptedDialogs::Kind::Error);
}

// A WRITE that fails in normal mode: the window returns to its size and the factory controls
// stay out of reach; Write Parameters sends nothing.
void FlashWriteTest::aFailedWriteKeepsTheFactoryControlsForFactoryMode() {
    WorkFolder work;
    SimProcess sim(simArgs({"--fault", "1:tftp-error"}));
    QVERIFY(sim.ready());
    // In normal mode the parameter group stays hidden after Discover.
    Flash app({}, false);
    QVERIFY(app.discover());
    QVERIFY(app.find<QWidget>("GroupParam")->isHidden());
    QVERIFY(app.write());
    QCOMPARE(app.dialogs.shown, QStringList{QStringLiteral("Update failed: MCU")});
    QCOMPARE(app.form->size(), QSize(460, 345));
    auto* button = app.find<QPushButton>("Button1");
    // Button1 is hidden, yet the click is delivered to it directly, and the command count must be
    // the same before and after.
    QVERIFY(!button->isVisible());
    QVERIFY(sim.barrier());
    const int before = countCommands(sim, {0x23, 0x29, 0x1B});
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(sim.barrier());
    QCOMPARE(countCommands(sim, {0x23, 0x29, 0x1B}), before);
}

// The factory section writes back only what the amplifier reported in this run: with its status
// and name replies lost, it sends nothing of itself and fails.
void FlashWriteTest::factoryParametersNotReportedAreNotWritten() {
    WorkFolder work;
    // Identity, status and name are each asked twice during Discover.
    SimProcess sim(simArgs(
        {"--amp", "1:name=Rack 3,lock=locked,password=SECRET12", "--fault", "1:lose-replies=6"}));
    QVERIFY(sim.ready());
    Flash app;
    QVERIFY(app.discover());
    // Only the factory section runs, so its outcome alone decides the messages.
    app.onlySections({QStringLiteral("CheckParam")});
    QVERIFY(app.write());
    const QString missing = QStringLiteral(
        "Factory Parameters not written: the amplifier's lock state and password and its name "
        "were not received, so nothing of this section was sent.");
    // Two messages: first what was missing, then the failed section.
    QCOMPARE(app.dialogs.shown,
             (QStringList{missing, QStringLiteral("Update failed: Factory Parameters")}));
    QVERIFY(sim.barrier());
    QCOMPARE(countCommands(sim, {0x23, 0x29, 0x1B}), 0);
    const QJsonObject state = simSettings(sim, 1);
    QCOMPARE(state.value(QStringLiteral("name")).toString(), QStringLiteral("Rack 3"));
    // The amplifier's lock, password and name are unchanged.
    QCOMPARE(state.value(QStringLiteral("lock")).toInt(), 64);
    QCOMPARE(state.value(QStringLiteral("password")).toString(), QStringLiteral("SECRET12"));

    // Typed in the window, the values are given: Write Parameters sends them.
    app.dialogs.shown.clear();
    auto* name = app.find<QLineEdit>("Editampname");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Rack 4"));
    app.click("Button1");
    // With the name typed it is no longer missing, so only the lock state and the password are
    // named, and still nothing is sent.
    QCOMPARE(app.dialogs.shown, QStringList{QStringLiteral(
                                    "Factory Parameters not written: the amplifier's lock state "
                                    "and password were not received, so nothing of this section "
                                    "was sent.")});
    auto* password = app.find<QLineEdit>("Editpassword");
    password->selectAll();
    QTest::keyClicks(password, QStringLiteral("NEWPASS1"));
    // With the password typed as well, nothing is missing: no new message is shown and all three
    // commands go out.
    app.click("Button1");
    QCOMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.text("L3"), QStringLiteral("Factory Parameters written."));
    QVERIFY(app.find<QWidget>("PBar1")->isHidden());
    QVERIFY(sim.barrier());
    QCOMPARE(countCommands(sim, {0x23, 0x29, 0x1B}), 3);
    const QJsonObject written = simSettings(sim, 1);
    QCOMPARE(written.value(QStringLiteral("name")).toString(), QStringLiteral("Rack 4"));
    QCOMPARE(written.value(QStringLiteral("lock")).toInt(), 255);
}

// Replies padded to 64 bytes and each sent twice: every one is read once, as what it answers.
void FlashWriteTest::paddedAndDuplicatedRepliesWriteWhatWasRead() {
    WorkFolder work;
    SimProcess sim(simArgs({"--amp", "1:name=Rack 3,lock=locked,password=SECRET12,reply-size=64",
                            "--fault", "1:duplicate-replies", "--startup-time", "200"}));
    QVERIFY(sim.ready());
    Flash app;
    QVERIFY(app.discover());
    // The field shows Rack 3, so the padding after the name does not appear in it.
    QCOMPARE(app.find<QLineEdit>("Editampname")->text(), QStringLiteral("Rack 3"));
    QVERIFY(app.write());
    QCOMPARE(app.dialogs.shown,
             QStringList{QStringLiteral("Success. Your Amplifier has been updated")});
    QVERIFY(sim.dumpState());
    const QJsonObject state = simSettings(sim, 1);
    QCOMPARE(state.value(QStringLiteral("name")).toString(), QStringLiteral("Rack 3"));
    QCOMPARE(state.value(QStringLiteral("lock")).toInt(), 64);
    QCOMPARE(state.value(QStringLiteral("password")).toString(), QStringLiteral("SECRET12"));
    QCOMPARE(readAll(sim.ampFile(1, "flash.bin")), prepareDspArea(work.dsp)->bytes);
    // One transmission of each memory and of each flash frame: no duplicate was taken for
    // another request's answer.
    int writes = 0, pages = 0;
    for (const Recorded& r : sim.received()) {
        writes += r.localPort == 2861 && r.kind() == 8;
        pages += r.localPort == 2861 && r.kind() == 0x12;
    }
    // 68 memory transmissions, as in a clean run, and 512 page frames, which at 256 bytes a page
    // cover the 131072-byte flash once.
    QCOMPARE(writes, 68);
    QCOMPARE(pages, 512);
}

// One lost flash acknowledgement does not abort the DSP write.
void FlashWriteTest::aLostFlashAcknowledgementIsSentAgain() {
    WorkFolder work;
    // 1 access, 2 and 3 the erases (3 lost, the erase sent again is 4), then the pages:
    // the 10th is page 5's.
    SimProcess sim(simArgs({"--fault", "1:lose-flash-ack=3,lose-flash-ack=10"}));
    QVERIFY(sim.ready());
    Flash app;
    QVERIFY(app.discover());
    app.onlySections({QStringLiteral("CheckDsp")});
    QVERIFY(app.write());
    QCOMPARE(app.dialogs.shown,
             QStringList{QStringLiteral("Success. Your Amplifier has been updated")});
    QVERIFY(sim.dumpState());
    QCOMPARE(readAll(sim.ampFile(1, "flash.bin")), prepareDspArea(work.dsp)->bytes);
    const QStringList& log = app.link.log();
    // Sector 0x010000 is the second erase, frame 3. Frames 1 to 4 are the access and the three
    // erase sends, so page n is frame 5 + n: page 5 is frame 10, at 5 × 256 = 0x000500.
    QVERIFY(log.contains(QStringLiteral("no answer to the erase of sector 0x010000, sent again")));
    QVERIFY(log.contains(QStringLiteral("no answer to the page 0x000500, sent again")));
}

// Every selected section's file is checked when WRITE is pressed: a missing, empty, oversized
// or non-regular file stops the run before it starts, with one message naming the folder and
// the files, and nothing is sent (not even the factory record, which needs no file).
void FlashWriteTest::unusableFilesStopWriteBeforeAnythingIsSent() {
    // Each case names itself, spoils a fresh folder, and gives the problems expected after the
    // folder path.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
        QString problems;
    };
    const Case cases[] = {
        {"no files",
         [](const std::filesystem::path& d) {
             for (const char* f : {firmware::kLibrary, firmware::kDspImage, firmware::kMcuImage})
                 std::filesystem::remove(d / f);
         },
         QStringLiteral("init.lbr was not found; dsp240.bin was not found; mcu240.hex was not "
                        "found.")},
        {"a folder as the DSP image",
         [](const std::filesystem::path& d) {
             std::filesystem::remove(d / firmware::kDspImage);
             std::filesystem::create_directory(d / firmware::kDspImage);
         },
         QStringLiteral("dsp240.bin is not a regular file.")},
        {"empty images",
         [](const std::filesystem::path& d) {
             std::filesystem::resize_file(d / firmware::kLibrary, 0);
             std::filesystem::resize_file(d / firmware::kMcuImage, 0);
         },
         QStringLiteral("init.lbr is empty; mcu240.hex is empty.")},
        {"a DSP image larger than the flash",
         [](const std::filesystem::path& d) {
             // One byte over the 131072-byte flash.
             std::filesystem::resize_file(d / firmware::kDspImage, 131073);
         },
         QStringLiteral("dsp240.bin is larger than 131072 bytes.")},
    };
    // One simulator serves all the cases, and each case gets its own folder and window.
    SimProcess sim(simArgs({}));
    QVERIFY(sim.ready());
    for (const Case& c : cases) {
        WorkFolder work;
        c.spoil(work.dir.path());
        Flash app;
        QVERIFY2(app.discover(), c.what);
        // The barrier before counting keeps the Discover datagrams out of those checked below.
        QVERIFY(sim.barrier());
        const std::size_t before = sim.received().size();
        const QSize size = app.form->size();
        app.click("BAll");
        // One message: the folder path, then each problem in the order library, DSP image, MCU
        // image, separated by semicolons.
        QCOMPARE(app.dialogs.shown,
                 QStringList{QStringLiteral("Nothing was written. In the firmware folder ") +
                             QString::fromStdString(work.dir.path().string()) +
                             QStringLiteral(": ") + c.problems});
        // WRITE stays available, and the section boxes stay visible.
        QVERIFY(app.find<QPushButton>("BAll")->isEnabled());
        QCOMPARE(app.form->size(), size); // the run did not start
        QVERIFY(!app.find<QWidget>("GroupBox1")->isHidden());
        QVERIFY(sim.barrier());
        const auto received = sim.received();
        for (std::size_t i = before; i < received.size(); ++i) {
            const Recorded& r = received[i];
            // After the click there may be no command on port 2861 and no 'R' datagram on any
            // port.
            QVERIFY2(r.localPort != 2861, c.what);
            QVERIFY2(r.bytes != std::vector<std::uint8_t>{'R'}, c.what);
        }
    }
}

void FlashWriteTest::anAmplifierThatStopsAnsweringEndsTheRun() {
    WorkFolder work;
    SimProcess sim(simArgs({}));
    QVERIFY(sim.ready());
    Flash app;
    // This harness has no closing spy of its own, so one is made here.
    QSignalSpy closing(app.form.get(), &flash::TForm1::programClosing);
    QVERIFY(app.discover());
    // Stopping the simulator after Discover leaves every request of WRITE unanswered.
    sim.stop();
    app.click("BAll");
    // The run must give up and close the program within 30 s.
    QTRY_COMPARE_WITH_TIMEOUT(closing.size(), 1, 30000);
    QCOMPARE(app.dialogs.shown,
             QStringList{QStringLiteral("No response from Device. Please check your network "
                                        "for active firewalls or Antivirus.")});
}

} // namespace amp::test

QTEST_MAIN(amp::test::FlashWriteTest)
#include "FlashWriteTest.moc"
