// TForm1's life and its clicks: FormCreate, FormShow and closing, F8 and the password, the
// mode, Discover, the sensor request, Write Parameters and LEDs ON.
#include "Unit1.h"

#include "Commands.h"
#include "FlashLink.h"
#include "FlashShape.h"
#include "Look.h"
#include "PasswordDialog.h"
#include "Text8.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace amp::flash {

namespace {

// FormShow shows this when the link found no local adapter, and the program then closes.
const QString kNoAdapter =
    QStringLiteral("!!No Adapter found!!.The IP range must be: 192.168.0.xxx");
const QString kNoResponse = QStringLiteral(
    "No response from Device. Please check your network for active firewalls or Antivirus.");
// Milliseconds FormShow waits through link_.Pause after claiming the ports, before it lays out the
// controls.
constexpr int kShowPause = 200;
// Milliseconds BTimerClick waits after each metering command it sends.
constexpr int kMeteringPause = 500;
// TimerVU's interval: each tick repaints the status display from the link's status block.
constexpr int kRefreshMs = 200;
// Passed to askForCode as the number of wrong entries it allows before it reports failure.
constexpr int kMaxPasswordFailures = 3;

// Converts the link's std::string text, read as UTF-8, to a QString.
QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// ---- FormCreate

TForm1::TForm1(FlashLink& link, Dialogs& dialogs, TFormPassword& password,
               const FlashOptions& options, QWidget* parent)
    : QWidget(parent), link_(link), dialogs_(dialogs), password_(password), options_(options),
      shell_(*this, link,
             options.firmwareFolder.empty() ? QDir::currentPath()
                                            : QString::fromStdString(options.firmwareFolder)) {
    // The fixed-size hint and an explicit hint set give a title, system menu, minimise and close
    // button but no maximise button.
    setObjectName(QStringLiteral("TForm1"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Both timers are only wired here; BTimerClick starts and stops TimerVU, and closeEvent stops
    // both.
    TimerVU.setObjectName(QStringLiteral("TimerVU"));
    TimerVU.setInterval(kRefreshMs);
    connect(&TimerVU, &QTimer::timeout, this, &TForm1::TimerVUTimer);
    Timerall.setObjectName(QStringLiteral("Timerall"));
    Timerall.setInterval(1000);
    connect(&Timerall, &QTimer::timeout, this, &TForm1::TimerallTimer);
    // build must run before connectLink, which connects the link to Memo1 and Editampname and
    // needs them to exist.
    build();
    connectLink();

    // The window starts reduced: the sensor labels and button, factory parameters, sections, WRITE
    // and LEDs ON stay hidden until Discover, the announcement or factory mode show them.
    setSensorLabelsVisible(false);
    SBtemp->hide();
    GroupParam->hide();
    GroupBox1->hide();
    BAll->hide();
    BTimer->hide();
    Memo1->clear();
    // A host address from the options replaces the adapter search; FormShow then checks
    // adapterFound either way.
    if (!options_.hostAddress.empty())
        link_.setHostAddress(utf8(options_.hostAddress));
    else
        link_.FindLocalAdapter();
    setFixedSize(kSmall);
    // Filtering on the whole application lets F8 reach eventFilter whichever child has the focus;
    // the destructor removes the filter again.
    qApp->installEventFilter(this);
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
}

// ---- FormShow and closing

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // firstShow_ makes FormShow run only for the first show, so restoring a minimised window
    // repeats none of it.
    if (!firstShow_) return;
    firstShow_ = false;
    // Runs once the window is on screen, so its messages and pause happen over it.
    QTimer::singleShot(0, this, &TForm1::FormShow);
}

void TForm1::FormShow() {
    factoryMode_ = false;
    setWindowTitle(QStringLiteral("Vornu Ampflash ") + utf8(std::string(FlashOptions::kVersion)));
    if (!link_.adapterFound()) {
        dialogs_.information(kNoAdapter);
        closeProgram();
        return;
    }
    // If another program already holds the ports, the dialog names both programs and the program
    // closes.
    if (!link_.claimPorts()) {
        // Sharing the ports would hand this program's replies to the other one.
        const QString text =
            ui::portsHeldText(QStringLiteral("ampflash"), QStringLiteral("ampdesk"));
        qWarning("ampflash: %s", qPrintable(text));
        dialogs_.error(text);
        closeProgram();
        return;
    }
    // The window can be closed during this wait, so closing_ is checked before anything else is
    // touched.
    link_.Pause(kShowPause);
    if (closing_) return;
    // In Update mode Discover and its amplifier line are shown; in Initialization mode both stay
    // hidden.
    const bool update = Radiooperational->isChecked();
    BDiscover->setVisible(update);
    Rectangle1->setVisible(update);
    setLarge(false);
    // Centres the window on the available area of its screen, once it is at the small size.
    if (screen()) move(screen()->availableGeometry().center() - rect().center());
    // Factory mode from the options skips the F8 password.
    if (options_.factoryMode) enterFactoryMode();
    emit shown();
}

void TForm1::closeProgram() {
    // closing_ makes programClosing fire once; closeEvent sets closing_ without emitting it, so a
    // close from the title bar does not emit programClosing.
    if (closing_) return;
    closing_ = true;
    emit programClosing();
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // FormCloseQuery: the timers stop and the sockets close.
    closing_ = true;
    TimerVU.stop();
    Timerall.stop();
    link_.Shutdown();
    QWidget::closeEvent(event);
}

void TForm1::setLarge(bool large) {
    setFixedSize(large ? kLarge : kSmall);
}

void TForm1::enterFactoryMode() {
    factoryMode_ = true;
    Groupstatus->hide();
    setLarge(true);
    // GroupParam stays hidden while writing or while LEDs ON is pressed, because BTimerClick hides
    // it and restores it later.
    if (!writing_ && !BTimer->isChecked()) showFactoryControls();
}

void TForm1::showFactoryControls() {
    // For example, factory mode with no amplifier found yet keeps the group hidden;
    // showAnnouncement calls this again once one is taken.
    GroupParam->setVisible(factoryMode_ && link_.core().amplifierFound());
}

// ---- F8 and the password

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Every key press in the window reaches FormKeyDown, whichever control has the focus.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat is ignored, so holding F8 opens one prompt; returning true keeps the key
        // from the focused control.
        if (key->key() == Qt::Key_F8 && !key->isAutoRepeat()) {
            FormKeyDown(key->key());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormKeyDown(int key) {
    if (key != Qt::Key_F8) return;
    // Factory mode is cleared first, so a failed prompt leaves it off; the callback lets the
    // prompt stop once the window is closing.
    factoryMode_ = false;
    if (password_.askForCode(FlashOptions::kAccessCode, kMaxPasswordFailures,
                             [this] { return closing_; }))
        enterFactoryMode();
    else if (!closing_)
        closeProgram();
}

// ---- mode

void TForm1::RadioemptyChange() {
    const bool init = Radioempty->isChecked();
    BDiscover->setVisible(!init);
    Rectangle1->setVisible(!init);
    BupdateMCU1->setVisible(init);
    Label12->setText(init ? QStringLiteral("    2-Click INIT button")
                          : QStringLiteral("    2-Click Discover button"));
    Label13->setText(init ? QString() : QStringLiteral("    3-Click WRITE if needed"));
    GroupVU->setVisible(!init);
    GroupHALL->setVisible(!init);
    SBtemp->hide();
    setSensorLabelsVisible(false);
}

// ---- Discover

void TForm1::DiscoverAmplifier() {
    BDiscover->setEnabled(false); // one Discover at a time: its waits keep the window live
    LabelIP->setText(QStringLiteral("Searching..."));
    const bool found = link_.Discover();
    // Discover waits with the window live, so the window may already be closing when it returns.
    if (closing_) return;
    if (!found) {
        LabelIP->setText(QStringLiteral("Amplifier not Found"));
        SBtemp->hide();
        setSensorLabelsVisible(false);
        BDiscover->setEnabled(true);
        return;
    }
    GroupVU->show();
    GroupHALL->show();
    BAll->show();
    // Identity, lock status and name are asked in that order; their replies arrive as the signals
    // connectLink ties to the show methods.
    link_.Request(ExpectedReply::Identity);
    link_.Request(ExpectedReply::LockStatus);
    link_.Request(ExpectedReply::Name);
    if (closing_) return;
    BTimer->show();
    if (factoryMode_) {
        SBtemp->show();
        setSensorLabelsVisible(true);
    }
    // When the amplifier stopped answering, the program closes and Discover stays disabled.
    if (amplifierStoppedAnswering()) return;
    BDiscover->setEnabled(true);
}

bool TForm1::amplifierStoppedAnswering() {
    if (link_.AmplifierResponds()) return false;
    stoppedAnswering();
    return true;
}

void TForm1::stoppedAnswering() {
    dialogs_.error(kNoResponse);
    closeProgram();
}

void TForm1::ChecklockChange() {
    Checklock->setText(Checklock->isChecked() ? QStringLiteral("LOCKED")
                                              : QStringLiteral("UNLOCKED"));
}

// ---- temperature sensors

void TForm1::setSensorLabelsVisible(bool visible) {
    for (QLabel* l : LabtempSensor)
        l->setVisible(visible);
}

void TForm1::SBtempClick() {
    // The four sensor boxes are emptied on every toggle, so results from an earlier request never
    // show.
    for (QLabel* l : LabtempSensor)
        l->clear();
    if (SBtemp->isChecked()) {
        setSensorLabelsVisible(true);
        link_.RequestSensors();
    } else {
        setSensorLabelsVisible(false);
    }
}

// ---- factory parameters

FactoryValues TForm1::factoryValues() const {
    FactoryValues v;
    // The lock group and the name go into v only when the user changed them since the last
    // announcement or the amplifier reported them; otherwise v keeps its defaults.
    if (lockGiven_ || link_.core().reportedLock()) {
        v.locked = Checklock->isChecked();
        v.password8 = toText8(Editpassword->text().toStdString());
    }
    if (nameGiven_ || link_.core().reportedName())
        v.name8 = toText8(Editampname->text().toStdString());
    return v;
}

void TForm1::WriteFactoryParameters() {
    if (!factoryMode_ || writing_) return; // the factory controls are for factory mode only
    Button1->setEnabled(false);            // its waits keep the window live: one write at a time
    runFactoryParameters(factoryValues(), shell_);
    Button1->setEnabled(true);
}

// ---- status display

void TForm1::BTimerClick() {
    if (BTimer->isChecked()) {
        // Remembers which of WRITE, the sections and the parameters were visible, so turning LEDs
        // ON off restores exactly those.
        remembered_ = {!BAll->isHidden(), !GroupBox1->isHidden(), !GroupParam->isHidden()};
        BAll->hide();
        GroupBox1->hide();
        GroupParam->hide();
        link_.OpenStatusStream();
        // The stream is opened, meter index 0 is set and metering is enabled before the pause;
        // TimerVU starts only if the button is still pressed after the pause.
        buildSetMeterIndex(link_.frame(), 0);
        link_.SendCommand(FrameKind::Command);
        buildSetMetering(link_.frame(), true);
        link_.SendCommand(FrameKind::Command);
        link_.Pause(kMeteringPause);
        if (BTimer->isChecked()) TimerVU.start();
        return;
    }
    TimerVU.stop();
    link_.CloseStatusStream();
    BAll->setVisible(remembered_.write);
    GroupBox1->setVisible(remembered_.sections);
    GroupParam->setVisible(remembered_.parameters);
    // The display is painted in its off state before metering is disabled on the amplifier.
    paintStatus(statusViewOff());
    buildSetMetering(link_.frame(), false);
    link_.SendCommand(FrameKind::Command);
    link_.Pause(kMeteringPause);
}

void TForm1::TimerVUTimer() {
    paintStatus(statusView(link_.core().statusBlock()));
}

} // namespace amp::flash
