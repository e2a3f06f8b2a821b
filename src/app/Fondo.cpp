#include "Fondo.h"

#include "About.h"
#include "CommandLine.h"
#include "Dialog.h"
#include "Dialogs.h"
#include "EventRecorder.h"
#include "Hud.h"
#include "InputEditorCore.h"
#include "Look.h"
#include "RigWindow.h"
#include "ScanReport.h"
#include "TextBridge.h"
#include "TextConversion.h"
#include "Timing.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

namespace amp {

namespace {

constexpr int kTimerLedMs = 200;
constexpr int kPanelSceneHeight = 56;
constexpr int kMinimumWidth = 700;

} // namespace

TFormFondo::TFormFondo(Dialogs& dialogs, TFormHUD& hud, TFormdialog& question, TFormabout& about,
                       const QString& hostAddress, QWidget* parent)
    : QWidget(parent, Qt::Window), registry_(ui::localeDecimalSeparator()), dialogs_(dialogs),
      link_(registry_), hud_(hud), question_(question), about_(about),
      workingFolder_(QDir::currentPath()) {
    setObjectName(QStringLiteral("TFormFondo"));
    buildWindow();
    buildPanelControls();
    buildLateControls();
    buildOverview();
    buildEventControls();
    buildGroupControls();
    new TRigRun(*this); // "Backup rig..." and "Verify rig..." in the bar at the foot
    // The registry starts in demo mode with slot 0 selected and every current memory 0
    // (its reset); the host address decides later whether the scan can run.
    PanelScene->hide();
    if (hostAddress.isEmpty())
        link_.chooseHostAddress();
    else
        link_.setHostAddress(hostAddress);
    connect(&link_, &DeviceLink::progressText, &hud_, &TFormHUD::setText);
    // Shown at once, inside the exchange that brought it, so it stays in its place among the
    // frames.
    connect(
        &link_, &DeviceLink::amplifierMessage, this,
        [this](const QString& text) { dialogs_.information(text); }, Qt::DirectConnection);
    connect(&link_, &DeviceLink::amplifierRead, this, [this](int slot) {
        reading_.remove(slot);
        if (box(slot) != nullptr) showBox(slot);
    });
    createEditorWindows();
}

TFormFondo::~TFormFondo() = default;

void TFormFondo::buildWindow() {
    resize(1360, 660);
    setMinimumSize(kMinimumWidth, 400);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(false);
    Layout1 = new BoxBoard;
    Layout1->resize(1360, 660);
    ScrollBox->setWidget(Layout1);
    // The group bar at the area's foot leaves room for a scroll bar while one shows; the scroll
    // area shows and hides its bars after a resize, so their own show and hide re-place it.
    ScrollBox->verticalScrollBar()->installEventFilter(this);
    ScrollBox->horizontalScrollBar()->installEventFilter(this);
    connectBoxBoard();
    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(ScrollBox);

    PanelScene = new QWidget(this);
    PanelScene->setObjectName(QStringLiteral("PanelScene"));
    PanelScene->setAutoFillBackground(true);
    QPalette bar = PanelScene->palette();
    bar.setColor(QPalette::Window, QColor(0x26, 0x28, 0x2D));
    PanelScene->setPalette(bar);
    PanelScene->setFixedHeight(kPanelSceneHeight);
    PanelScene->installEventFilter(this);
    auto* row = new QHBoxLayout(PanelScene);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(10);
    Babout = new QPushButton(QStringLiteral("ABOUT"), PanelScene);
    Babout->setObjectName(QStringLiteral("Babout"));
    Babout->setMinimumWidth(90);
    row->addWidget(Babout);
    Bvumeters = new QPushButton(QStringLiteral("MIXER"), PanelScene);
    Bvumeters->setObjectName(QStringLiteral("Bvumeters"));
    BInfo = new QPushButton(QStringLiteral("SYS"), PanelScene);
    BInfo->setObjectName(QStringLiteral("BInfo"));
    for (QPushButton* b : {Bvumeters, BInfo}) {
        b->setMinimumWidth(90);
        row->insertWidget(row->indexOf(Babout), b);
    }
    row->addSpacing(20);
    auto* sceneLabel = new QLabel(QStringLiteral("Scene:"), PanelScene);
    row->addWidget(sceneLabel);
    EditScene = new QLineEdit(PanelScene);
    EditScene->setObjectName(QStringLiteral("EditScene"));
    EditScene->setPlaceholderText(QStringLiteral("Scene comment"));
    QPalette comment = EditScene->palette();
    comment.setColor(QPalette::PlaceholderText, QColor(0x90, 0x94, 0x9C)); // grey on the dark field
    EditScene->setPalette(comment);
    EditScene->setMinimumWidth(160); // room for a few words even in the narrowest window
    EditScene->setMaximumWidth(420);
    row->addWidget(EditScene, 1);
    BSave = new QPushButton(QStringLiteral("Save Scene"), PanelScene);
    BSave->setObjectName(QStringLiteral("BSave"));
    row->addWidget(BSave);
    connect(BSave, &QPushButton::clicked, this, &TFormFondo::BSaveClick);
    row->addStretch(1);
    auto* ledLabel = new QLabel(QStringLiteral("Network Status:"), PanelScene);
    ledLabel->setObjectName(QStringLiteral("LabelAlive"));
    row->addWidget(ledLabel);
    LedAlive = new Shape(Shape::Form::Circle, PanelScene);
    LedAlive->setObjectName(QStringLiteral("LedAlive"));
    LedAlive->setFixedSize(22, 22);
    LedAlive->setStrokeWidth(2);
    LedAlive->setColours(colour::Gray, colour::Black);
    LedAlive->hide();
    row->addWidget(LedAlive);
    connect(Babout, &QPushButton::clicked, this, &TFormFondo::BaboutClick);

    // Hidden and empty: the diagnostic lines live in link().log(), kept once.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->hide();

    TimerVU = new QTimer(this);
    TimerVU->setObjectName(QStringLiteral("TimerVU"));
    TimerVU->setInterval(scaledMs(kMeteringPeriodMs));
    connect(TimerVU, &QTimer::timeout, this, &TFormFondo::TimerVUTimer);
    TimerLed = new QTimer(this);
    TimerLed->setObjectName(QStringLiteral("TimerLed"));
    TimerLed->setInterval(scaledMs(kTimerLedMs));
    connect(TimerLed, &QTimer::timeout, this, &TFormFondo::TimerLedTimer);
}

void TFormFondo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitMinimumWidth();
    placePanelScene();
    LedAlive->show();
}

void TFormFondo::fitMinimumWidth() {
    // Room for a vertical scroll bar too: the top bar gives it way whenever it shows, and
    // its controls still fit then.
    const int bar = ScrollBox->verticalScrollBar()->sizeHint().width();
    setMinimumWidth(std::max(kMinimumWidth, PanelScene->layout()->minimumSize().width() + bar));
}

bool TFormFondo::eventFilter(QObject* watched, QEvent* event) {
    // The top bar's controls grow after the first show (their style is applied, buttons are
    // shown): the window's minimum follows, so none of them is squeezed or overlaps another.
    if (watched == PanelScene && event->type() == QEvent::LayoutRequest) fitMinimumWidth();
    if ((watched == ScrollBox->verticalScrollBar() ||
         watched == ScrollBox->horizontalScrollBar()) &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placePanelScene(); // and the group bar with it
    return QWidget::eventFilter(watched, event);
}

void TFormFondo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitBoxArea();
    placePanelScene();
}

// The top bar lies over the box area, across the window's width (less a vertical scroll bar).
void TFormFondo::placePanelScene() {
    const QScrollBar* bar = ScrollBox->verticalScrollBar();
    PanelScene->setGeometry(0, 0, width() - (bar->isVisible() ? bar->width() : 0),
                            kPanelSceneHeight);
    PanelScene->raise();
    placeGroupBar();
}

AmpBox* TFormFondo::box(int index) const {
    return Layout1 != nullptr ? Layout1->box(index) : nullptr;
}

// The diagnostic lines are kept once, bounded, with the link's own (link().log()).
void TFormFondo::log(const QString& line) {
    link_.note(line);
}

void TFormFondo::send(int slot, const std::function<void(CommandFrame&)>& build) {
    build(link_.frame());
    link_.SendCommand(FrameKind::Command, slot);
}

bool TFormFondo::present(int slot) const {
    return slot >= 0 && slot < registry_.count() && registry_.slot(slot).present;
}

void TFormFondo::setCaption() {
    QString caption = QStringLiteral("AMPDESK ") + ui::fromUtf8Text(kVersionText) +
                      QStringLiteral("   >   HOST IP: ") + link_.hostAddress() +
                      QStringLiteral("   >   Scene: ") + sceneName_;
    if (factoryMode_) caption += QStringLiteral("  > FACTORY MODE");
    setWindowTitle(caption);
}

void TFormFondo::registerEditorWindow(QWidget* window, bool hiddenWhenLocked) {
    editorWindows_.append({window, hiddenWhenLocked});
}

void TFormFondo::refreshEditors() {
    emit editorsRefreshRequested();
}

void TFormFondo::sendTestGenerator() {
    sendTestGeneratorTo(registry_.selected(), testGenerator_.on);
}

void TFormFondo::sendTestGeneratorTo(int slot, bool on) {
    TestGeneratorSettings settings = testGenerator_;
    settings.on = on;
    buildSetTestGenerator(link_.frame(), settings);
    if (slot == registry_.selected()) emit testGeneratorSent();
    link_.SendCommand(FrameKind::Command, slot);
    registry_.slot(slot).generatorOn = on;
    if (AmpBox* b = box(slot)) b->showTestSignal(on);
}

void TFormFondo::cajabaseBTestSignalClick(int slot) {
    const AmpSlot& s = registry_.slot(slot);
    if (!s.generatorOn) return;
    const QString text =
        QStringLiteral("The test signal of amplifier %1 \"%2\" is on. Switch it off?")
            .arg(slot + 1)
            .arg(fromRecordText(s.deviceName));
    if (!dialogs_.confirm(text)) return;
    if (slot == registry_.selected()) {
        testGenerator_.on = false;
        sendTestGenerator();
        refreshEditors();
    } else {
        sendTestGeneratorTo(slot, false);
    }
}

void TFormFondo::StartUp() {
    if (!link_.claimPorts()) {
        // Sharing the ports would split the replies between the two programs: this one ends
        // before it sends anything.
        const QString text =
            ui::portsHeldText(QStringLiteral("ampdesk"), QStringLiteral("another ampdesk"));
        qWarning("ampdesk: %s", qPrintable(text));
        dialogs_.error(text);
        closeAllowed_ = true;
        emit applicationEnding();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    startingUp_ = true;
    setCaption();
    Bplimiter->setVisible(factoryMode_);
    const StartChoice answer = question_.askStart();
    registry_.setSceneLoaded(false);
    if (answer == StartChoice::Scene) LoadSceneFile();
    // Scene slots whose amplifier was not heard stay not present: their boxes show "Not Found"
    // and no command goes to an address nobody answers on.
    scan(answer == StartChoice::Demo);

    if (box(0) == nullptr) { // the reads at once built them already
        hud_.showText(QStringLiteral("Configuring Display..."), this);
        Pause(200);
        buildBoxes();
        hud_.hide();
    }
    TimerLed->start();

    const bool demo = registry_.demo();
    if (demo) link_.releasePorts(); // the demo listens to no amplifier
    for (const SessionStep& step :
         startUpSteps(registry_, fastScan_ ? ScanPacing::AtOnce : ScanPacing::Serial))
        performStep(step);
    TimerVU->start();

    if (demo)
        LedAlive->setColours(colour::Red, colour::Maroon);
    else
        LedAlive->setColours(colour::Lime, colour::Green);
    PanelScene->show();
    PanelGroup->show();
    fitBoxArea();
    Layout1->setEnabled(true);
    if (demo) {
        for (int i = 0; i < AmpRegistry::kSlots; ++i)
            registry_.slot(i).status = StatusRecord::defaults();
    }
    for (int i = 0; i < registry_.count(); ++i) {
        AmpBox* b = box(i);
        const AmpSlot& s = registry_.slot(i);
        b->showMemories(registry_.bank(i), s.currentMemory);
        b->showLock(s.locked());
    }
    applyLockEnabling();
    overviewStarted();
    startLateListening();
    startingUp_ = false;
    show();
    raise();
    qInfo("ampdesk: start-up with %d amplifier(s)%s took %lld ms", registry_.count(),
          registry_.demo() ? " (demo)" : "", static_cast<long long>(clock.elapsed()));
}

StartUpResult TFormFondo::scan(bool demo) {
    if (!demo && !link_.hostFound())
        qWarning("ampdesk: no 192.168.0.x or 192.168.1.x address on this computer, so no "
                 "amplifier can be reached: demo mode. Name the address of the amplifiers' "
                 "network with --host-address ADDR.");
    StartUpProcedure procedure(registry_,
                               {.pacing = fastScan_ ? ScanPacing::AtOnce : ScanPacing::Serial,
                                .hostFound = link_.hostFound(),
                                .demo = demo});
    const StartUpResult result =
        link_.RunStartUp(procedure, [this](const StartUpAction& a) { showStartUp(a); });
    // Whatever went missing in the reads is told once, after them, in one message.
    scanOutcomes_ = procedure.outcomes();
    return result;
}

void TFormFondo::showStartUp(const StartUpAction& action) {
    if (const auto* overlay = std::get_if<startup::Overlay>(&action)) {
        hud_.showText(ui::fromUtf8Text(overlay->text), this);
        return;
    }
    const auto* reads = std::get_if<startup::ReadsBegin>(&action);
    if (reads == nullptr || reads->pacing != ScanPacing::AtOnce) return;
    // The window opens on boxes waiting to be read, and each fills in as its amplifier has
    // been read; nothing in it can be used until the start-up has ended.
    reading_ = QSet<int>(reads->amplifiers.begin(), reads->amplifiers.end());
    buildBoxes();
    Layout1->setEnabled(false);
    show();
    hud_.showText(hud_.text(), this);
}

void TFormFondo::fillBoxTexts() {
    for (int i = 0; i < registry_.count(); ++i)
        box(i)->showNetworkTexts(registry_.slot(i), registry_.expectedFirmware());
}

void TFormFondo::BaboutClick() {
    about_.move(frameGeometry().center() - QPoint(about_.width() / 2, about_.height() / 2));
    about_.show();
    about_.raise();
}

void TFormFondo::closeEvent(QCloseEvent* event) {
    // The start-up ends first: the close would stop what it is still sending.
    if (startingUp_ && !closeAllowed_) {
        event->ignore();
        return;
    }
    if (!closeAllowed_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

bool TFormFondo::FormCloseQuery() {
    const QList<QWidget*> wereOpen = hideOpenEditorWindows();
    const CloseChoice answer = question_.askClose();
    if (answer == CloseChoice::CancelAndContinue) {
        for (QWidget* w : wereOpen)
            w->show();
        return false;
    }
    closing_ = true;
    findPause_.reset();
    link_.closeMetering();
    TimerVU->stop();
    if (!registry_.demo() && answer == CloseChoice::QuitAndSave) {
        const int s = registry_.selected();
        link_.SaveMemory(s, registry_.slot(s).currentMemory);
    }
    for (const SessionStep& step : shutdownSteps(registry_, answer == CloseChoice::QuitAndSave))
        performStep(step);
    auto* fade = new QGraphicsOpacityEffect(Layout1);
    fade->setOpacity(0.1);
    Layout1->setGraphicsEffect(fade);
    hud_.showText(QStringLiteral("Closing Application..."), this);
    Pause(2000);
    hud_.hide();
    closeAllowed_ = true;
    return true;
}

void TFormFondo::performStep(const SessionStep& step) {
    if (const auto* pause = std::get_if<step::Pause>(&step)) {
        Pause(pause->ms);
    } else if (const auto* metering = std::get_if<step::MeteringAll>(&step)) {
        if (metering->on) {
            hud_.hide();
            fillBoxTexts();
        }
        link_.SetMeteringAll(metering->on);
        if (!metering->on) hud_.showText(hud_.text(), this);
    } else if (const auto* read = std::get_if<step::ReadCurrentMemory>(&step)) {
        const bool done = link_.ReadCurrentMemory(read->slot, true);
        for (ScanOutcome& o : scanOutcomes_)
            if (o.slot == read->slot) o.currentMissing = !done;
        log(QStringLiteral("Caja Actual:") + QString::number(read->slot + 1));
    } else if (std::holds_alternative<step::Report>(step)) {
        if (!registry_.demo() && !fastScan_) hud_.hide();
        // Whatever went missing in the reads is told once, in one message.
        events_->startUp(scanOutcomes_);
        if (const std::string report = scanReport(scanOutcomes_); !report.empty())
            dialogs_.information(ui::fromUtf8Text(report));
        scanOutcomes_.clear();
    } else if (const auto* select = std::get_if<step::Select>(&step)) {
        if (select->on) registry_.setSelected(select->slot);
        send(select->slot, [&](CommandFrame& f) { buildSetSelected(f, select->on); });
    } else if (const auto* generator = std::get_if<step::GeneratorOff>(&step)) {
        if (generator->reset) {
            const TestGeneratorSettings start;
            testGenerator_.on = start.on;
            testGenerator_.levelTenths = start.levelTenths;
            log(QStringLiteral("memory actual: ") +
                QString::number(registry_.selectedSlot().currentMemory + 1));
            sendTestGenerator();
            refreshEditors();
        } else if (generator->slot == registry_.selected()) {
            testGenerator_.on = false;
            sendTestGenerator();
        } else {
            sendTestGeneratorTo(generator->slot, false);
        }
    } else if (const auto* subscribe = std::get_if<step::Subscribe>(&step)) {
        link_.Subscribe(subscribe->slot);
    } else if (std::holds_alternative<step::SubscribeRound>(step)) {
        hud_.hide();
        fillBoxTexts();
        link_.SubscribeAllAtOnce(); // subscribes, then switches metering on
    } else if (const auto* enable = std::get_if<step::EnableChannel>(&step)) {
        send(enable->slot,
             [&](CommandFrame& f) { buildSetChannelEnable(f, enable->channel, true); });
    }
}

void TFormFondo::FormClose() {
    TimerLed->stop();
    emit applicationEnding();
}

} // namespace amp
