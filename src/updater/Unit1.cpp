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

const QString kNoAdapter =
    QStringLiteral("!!No Adapter found!!.The IP range must be: 192.168.0.xxx");
const QString kNoResponse = QStringLiteral(
    "No response from Device. Please check your network for active firewalls or Antivirus.");
// A button that stays pressed: lit while pressed, so its state shows at a glance.
const QString kLatchedLook = QStringLiteral(
    "QPushButton { background: #34363A; color: white; border: 1px solid #5A5D63; "
    "border-radius: 3px; padding: 3px; }"
    "QPushButton:checked { background: #008CD0; color: white; border: 2px solid #00FFFF; "
    "font-weight: bold; }"
    "QPushButton:disabled { color: #707070; }");
constexpr int kShowPause = 200;
constexpr int kMeteringPause = 500;
constexpr int kRefreshMs = 200;
constexpr int kMaxPasswordFailures = 3;

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect at) {
    auto* l = named(new QLabel(text, parent), name);
    l->setGeometry(at);
    return l;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& title, QRect at) {
    auto* g = named(new QGroupBox(title, parent), name);
    g->setGeometry(at);
    return g;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect at) {
    auto* b = named(new QPushButton(text, parent), name);
    b->setGeometry(at);
    return b;
}

FlashShape* shape(QWidget* parent, const QString& name, FlashShape::Form form, QRect at,
                  std::uint32_t fill = colour::kGrey, std::uint32_t stroke = colour::kBlack) {
    auto* s = new FlashShape(form, fill, stroke, parent);
    s->setObjectName(name);
    s->setGeometry(at);
    return s;
}

// A label that fills its shape, centred.
QLabel* inside(FlashShape* on, const QString& name, const QString& text = {}) {
    auto* l = new QLabel(text, on);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(on->rect());
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return l;
}

QString n(const char* stem, int k) {
    return QLatin1String(stem) + QString::number(k);
}

QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

void setBold(QWidget* w, int pointSize = 0) {
    QFont f = w->font();
    f.setBold(true);
    if (pointSize > 0) f.setPointSize(pointSize);
    w->setFont(f);
}

} // namespace

// ---- FormCreate

TForm1::TForm1(FlashLink& link, Dialogs& dialogs, TFormPassword& password,
               const FlashOptions& options, QWidget* parent)
    : QWidget(parent), link_(link), dialogs_(dialogs), password_(password), options_(options),
      writer_(link, *this,
              options.firmwareFolder.empty() ? QDir::currentPath()
                                             : QString::fromStdString(options.firmwareFolder)) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    TimerVU.setObjectName(QStringLiteral("TimerVU"));
    TimerVU.setInterval(kRefreshMs);
    connect(&TimerVU, &QTimer::timeout, this, &TForm1::TimerVUTimer);
    Timerall.setObjectName(QStringLiteral("Timerall"));
    Timerall.setInterval(1000);
    connect(&Timerall, &QTimer::timeout, this, &TForm1::TimerallTimer);
    build();
    connectLink();

    setSensorLabelsVisible(false);
    SBtemp->hide();
    GroupParam->hide();
    GroupBox1->hide();
    BAll->hide();
    BTimer->hide();
    Memo1->clear();
    if (!options_.hostAddress.empty())
        link_.setHostAddress(utf8(options_.hostAddress));
    else
        link_.FindLocalAdapter();
    setFixedSize(kSmall);
    qApp->installEventFilter(this);
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
}

void TForm1::build() {
    buildHowto();
    buildTop();
    buildSections();
    buildSignal();
    buildSensing();
    buildParameters();
    buildStatus();
    // The diagnostic log lies outside the window in every size.
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setGeometry(kLarge.width() + 10, 0, 300, 200);
}

void TForm1::buildHowto() {
    GroupBox2 = group(this, "GroupBox2", QStringLiteral("HOWTO"), {8, 4, 300, 150});
    Label11 =
        label(GroupBox2, "Label11", QStringLiteral("    1-Choose the Mode"), {8, 20, 284, 18});
    Label12 = label(GroupBox2, "Label12", QStringLiteral("    2-Click Discover button"),
                    {8, 38, 284, 18});
    Label13 = label(GroupBox2, "Label13", QStringLiteral("    3-Click WRITE if needed"),
                    {8, 56, 284, 18});
    Label15 = label(GroupBox2, "Label15",
                    QStringLiteral("Advice: it is recommended to disable antivirus and firewall "
                                   "during operations on firmware."),
                    {8, 76, 284, 36});
    Label15->setWordWrap(true);
    Label15->setStyleSheet(QStringLiteral("color: yellow;"));
    SBtemp =
        button(GroupBox2, "SBtemp", QStringLiteral("Temp Sensor Detection"), {8, 116, 180, 26});
    SBtemp->setCheckable(true);
    SBtemp->setStyleSheet(kLatchedLook);
    connect(SBtemp, &QPushButton::clicked, this, &TForm1::SBtempClick);

    Groupmode = group(this, "Groupmode", QStringLiteral("MODE"), {316, 4, 136, 74});
    Radioempty = named(new QRadioButton(QStringLiteral("Initialization"), Groupmode), "Radioempty");
    Radioempty->setGeometry(10, 22, 120, 22);
    Radiooperational =
        named(new QRadioButton(QStringLiteral("Update"), Groupmode), "Radiooperational");
    Radiooperational->setGeometry(10, 46, 120, 22);
    Radiooperational->setChecked(true);
    connect(Radioempty, &QRadioButton::toggled, this, &TForm1::RadioemptyChange);
}

void TForm1::buildTop() {
    BDiscover = button(this, "BDiscover", QStringLiteral("Discover"), {316, 86, 136, 34});
    setBold(BDiscover);
    connect(BDiscover, &QPushButton::clicked, this, &TForm1::DiscoverAmplifier);

    Rectangle1 = shape(this, QStringLiteral("Rectangle1"), FlashShape::Form::Rect,
                       {8, 162, 444, 34}, 0xFF1E50B4, colour::kBlack);
    LabelIP = inside(Rectangle1, QStringLiteral("LabelIP"));
    setBold(LabelIP);

    for (int k = 0; k < 4; ++k) {
        Recttemp[k] = shape(this, n("Recttemp", k + 1), FlashShape::Form::Rect,
                            {8 + 62 * k, 204, 54, 24}, colour::kGreen, colour::kBlack);
        LabtempSensor[k] = inside(Recttemp[k], n("Labtemp", 11 * (k + 1)));
    }

    Label14 = label(this, "Label14", QStringLiteral("Firmware status:"), {8, 234, 200, 20});
    Rectangle11 = shape(this, QStringLiteral("Rectangle11"), FlashShape::Form::Rect,
                        {8, 256, 300, 80}, colour::kBlack, colour::kGrey);
    Labversiondetected = inside(Rectangle11, QStringLiteral("Labversiondetected"));
    Labversiondetected->setWordWrap(true);
    Labversiondetected->setGeometry(6, 4, 288, 72);
    QFont f = Labversiondetected->font();
    f.setPointSize(15);
    Labversiondetected->setFont(f);

    BAll = button(this, "BAll", QStringLiteral("WRITE"), {316, 256, 136, 80});
    setBold(BAll, 16);
    connect(BAll, &QPushButton::clicked, this, &TForm1::BAllClick);
    BupdateMCU1 = button(this, "BupdateMCU1", QStringLiteral("INIT"), {316, 256, 136, 80});
    setBold(BupdateMCU1, 16);
    connect(BupdateMCU1, &QPushButton::clicked, this, &TForm1::BupdateMCUClick);
    BupdateMCU1->hide();
}

void TForm1::buildSections() {
    GroupBox1 = group(this, "GroupBox1", QStringLiteral("SECTIONS TO WRITE"), {470, 4, 200, 132});
    const char* names[4] = {"CheckMemories", "CheckParam", "CheckDsp", "CheckMcu"};
    const QString texts[4] = {QStringLiteral("Memories"), QStringLiteral("Factory Parameters"),
                              QStringLiteral("DSP"), QStringLiteral("MCU")};
    QCheckBox** boxes[4] = {&CheckMemories, &CheckParam, &CheckDsp, &CheckMcu};
    for (int k = 0; k < 4; ++k) {
        *boxes[k] = named(new QCheckBox(texts[k], GroupBox1), names[k]);
        (*boxes[k])->setGeometry(12, 24 + 26 * k, 180, 22);
        (*boxes[k])->setChecked(true);
    }
    BTimer = button(this, "BTimer", QStringLiteral("LEDs ON"), {680, 10, 200, 34});
    BTimer->setCheckable(true);
    BTimer->setStyleSheet(kLatchedLook);
    connect(BTimer, &QPushButton::clicked, this, &TForm1::BTimerClick);
}

void TForm1::buildSignal() {
    GroupVU = group(this, "GroupVU", QStringLiteral("SIGNAL"), {470, 142, 410, 168});
    Labstatus = label(GroupVU, "Labstatus", QStringLiteral("Amplifier Status:"), {12, 24, 130, 20});
    ledon = shape(GroupVU, QStringLiteral("ledon"), FlashShape::Form::Circle, {146, 24, 20, 20},
                  0xFF505050, 0xFF303030);
    const QString rows[3] = {QStringLiteral("SD"), QStringLiteral("LIMIT"),
                             QStringLiteral("SIGNAL")};
    std::array<FlashShape*, 4>* shapes[3] = {&SD, &lim, &vu};
    const char* stems[3] = {"SD", "lim", "vu"};
    for (int k = 0; k < 4; ++k) {
        auto* number = new QLabel(QString::number(k + 1), GroupVU);
        number->setObjectName(n("Label", k + 1));
        number->setAlignment(Qt::AlignCenter);
        number->setGeometry(120 + 70 * k, 52, 40, 18);
    }
    for (int r = 0; r < 3; ++r) {
        auto* caption = new QLabel(rows[r], GroupVU);
        caption->setGeometry(12, 76 + 30 * r, 100, 22);
        for (int k = 0; k < 4; ++k)
            (*shapes[r])[k] = shape(GroupVU, n(stems[r], k + 1), FlashShape::Form::Circle,
                                    {128 + 70 * k, 76 + 30 * r, 22, 22}, 0xFF505050, 0xFF303030);
    }
}

void TForm1::buildSensing() {
    GroupHALL = group(this, "GroupHALL", QStringLiteral("SENSING"), {470, 316, 410, 100});
    label(GroupHALL, "Label9", QStringLiteral("Current"), {12, 30, 100, 22});
    label(GroupHALL, "Label10", QStringLiteral("Temperature"), {12, 64, 100, 22});
    for (int k = 0; k < 4; ++k) {
        hall[k] = shape(GroupHALL, n("hall", k + 1), FlashShape::Form::Rect,
                        {112 + 70 * k, 30, 56, 24}, colour::kBlack, colour::kGrey);
        Labhall[k] = inside(hall[k], n("Labhall", k + 1));
        temp[k] = shape(GroupHALL, n("temp", k + 1), FlashShape::Form::Rect,
                        {112 + 70 * k, 64, 56, 24}, colour::kBlack, colour::kGrey);
        Labtemp[k] = inside(temp[k], n("Labtemp", k + 1));
    }
}

void TForm1::buildParameters() {
    GroupParam =
        group(this, "GroupParam", QStringLiteral("Factory Parameters"), {8, 350, 452, 292});
    const QString captions[9] = {QStringLiteral("Model:"),
                                 QStringLiteral("Serial Number:"),
                                 QStringLiteral("Manufacture date:"),
                                 QStringLiteral("Firmware Version:"),
                                 QStringLiteral("Amplifier Name:"),
                                 QStringLiteral("Aux PSU Rev:"),
                                 QStringLiteral("Main PSU Rev:"),
                                 QStringLiteral("Amplifier Rev:"),
                                 QStringLiteral("DSP Rev:")};
    for (int r = 0; r < 9; ++r) {
        auto* caption = new QLabel(captions[r], GroupParam);
        caption->setGeometry(12, 24 + 26 * r, 130, 22);
    }
    auto value = [&](const char* name, int row) {
        return label(GroupParam, name, QString(), {146, 24 + 26 * row, 150, 22});
    };
    LabModel1 = value("LabModel1", 0);
    LabSerial1 = value("LabSerial1", 1);
    LabDate1 = value("LabDate1", 2);
    EditFirmware = value("EditFirmware", 3);
    Editampname = named(new QLineEdit(GroupParam), "Editampname");
    Editampname->setGeometry(146, 24 + 26 * 4, 170, 22);
    connect(Editampname, &QLineEdit::textEdited, this, [this] { nameGiven_ = true; });
    QLineEdit** revisions[4] = {&EditAux, &EditMain, &EditAmp, &EditDsp};
    const char* revisionNames[4] = {"EditAux", "EditMain", "EditAmp", "EditDsp"};
    for (int k = 0; k < 4; ++k) {
        *revisions[k] = named(new QLineEdit(QStringLiteral("6"), GroupParam), revisionNames[k]);
        (*revisions[k])->setGeometry(146, 24 + 26 * (5 + k), 60, 22);
    }
    EditAux->setReadOnly(true);

    Grouplock = group(GroupParam, "Grouplock", QStringLiteral("Lock Status"), {322, 130, 122, 86});
    Checklock = named(new QCheckBox(QStringLiteral("UNLOCKED"), Grouplock), "Checklock");
    Checklock->setGeometry(8, 22, 110, 22);
    connect(Checklock, &QCheckBox::toggled, this, &TForm1::ChecklockChange);
    connect(Checklock, &QCheckBox::clicked, this, [this] { lockGiven_ = true; });
    Editpassword = named(new QLineEdit(QStringLiteral("90417263"), Grouplock), "Editpassword");
    Editpassword->setEchoMode(QLineEdit::Password);
    connect(Editpassword, &QLineEdit::textEdited, this, [this] { lockGiven_ = true; });
    Editpassword->setGeometry(8, 52, 106, 24);

    Button1 =
        button(GroupParam, "Button1", QStringLiteral("Write Parameters"), {322, 244, 122, 36});
    connect(Button1, &QPushButton::clicked, this, &TForm1::WriteFactoryParameters);
}

void TForm1::buildStatus() {
    Groupstatus = group(this, "Groupstatus", QStringLiteral("Write Status"), {470, 422, 410, 220});
    shapestep = shape(Groupstatus, QStringLiteral("shapestep"), FlashShape::Form::Circle,
                      {12, 26, 40, 40}, colour::kRed, colour::kMaroon);
    Labstep = inside(shapestep, QStringLiteral("Labstep"), QStringLiteral("0"));
    setBold(Labstep, 14);
    L3 = label(Groupstatus, "L3", QString(), {64, 26, 336, 22});
    setBold(L3);
    L2 = label(Groupstatus, "L2", QString(), {64, 52, 336, 22});
    L1 = label(Groupstatus, "L1", QString(), {64, 78, 336, 22});
    PBar1 = named(new QProgressBar(Groupstatus), "PBar1");
    PBar1->setGeometry(12, 110, 386, 20);
    PBar1->setRange(0, 420);
    PBar1->setValue(0);
    AniInd = named(new QProgressBar(Groupstatus), "AniInd");
    AniInd->setGeometry(12, 140, 120, 12);
    AniInd->setRange(0, 0); // busy indicator
    AniInd->setTextVisible(false);
    Labtime = label(Groupstatus, "Labtime", QStringLiteral("Time:"), {12, 164, 200, 22});
}

void TForm1::connectLink() {
    connect(&link_, &FlashLink::logLine, Memo1, &QPlainTextEdit::appendPlainText);
    connect(&link_, &FlashLink::announcementTaken, this, &TForm1::showAnnouncement);
    connect(&link_, &FlashLink::identityShown, this, &TForm1::showIdentity);
    connect(&link_, &FlashLink::lockShown, this, &TForm1::showLock);
    connect(&link_, &FlashLink::nameShown, Editampname, &QLineEdit::setText);
    connect(&link_, &FlashLink::sensorsShown, this, &TForm1::showSensors);
    connect(&link_, &FlashLink::flashAddressShown, this, [this](quint32 address) {
        PBar1->setValue(static_cast<int>(std::min<quint32>(address, INT32_MAX)));
        L1->setText(QStringLiteral("Writing address: 0x") +
                    QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper());
    });
    connect(&link_, &FlashLink::memoryProgress, this, [this](const QString& text) {
        L2->setText(text);
        L2->show();
    });
}

// ---- FormShow and closing

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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
    if (!link_.claimPorts()) {
        // Sharing the ports would hand this program's replies to the other one.
        const QString text =
            ui::portsHeldText(QStringLiteral("ampflash"), QStringLiteral("ampdesk"));
        qWarning("ampflash: %s", qPrintable(text));
        dialogs_.error(text);
        closeProgram();
        return;
    }
    link_.Pause(kShowPause);
    if (closing_) return;
    const bool update = Radiooperational->isChecked();
    BDiscover->setVisible(update);
    Rectangle1->setVisible(update);
    setLarge(false);
    if (screen()) move(screen()->availableGeometry().center() - rect().center());
    if (options_.factoryMode) enterFactoryMode();
    emit shown();
}

void TForm1::closeProgram() {
    if (closing_) return;
    closing_ = true;
    writer_.cancel();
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
    if (!writing_ && !BTimer->isChecked()) showFactoryControls();
}

void TForm1::showFactoryControls() {
    GroupParam->setVisible(factoryMode_ && link_.core().amplifierFound());
}

// ---- F8 and the password

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Every key press in the window reaches FormKeyDown, whichever control has the focus.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F8 && !key->isAutoRepeat()) {
            FormKeyDown(key->key());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormKeyDown(int key) {
    if (key != Qt::Key_F8) return;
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
    link_.Request(ExpectedReply::Identity);
    link_.Request(ExpectedReply::LockStatus);
    link_.Request(ExpectedReply::Name);
    if (closing_) return;
    BTimer->show();
    if (factoryMode_) {
        SBtemp->show();
        setSensorLabelsVisible(true);
    }
    if (amplifierStoppedAnswering()) return;
    BDiscover->setEnabled(true);
}

bool TForm1::amplifierStoppedAnswering() {
    if (link_.AmplifierResponds()) return false;
    dialogs_.error(kNoResponse);
    closeProgram();
    return true;
}

void TForm1::showAnnouncement(const TakenAnnouncement& taken) {
    LabSerial1->setText(QString::fromStdString(fromText8(taken.serial)));
    LabelIP->setText(QStringLiteral("Amplifier Found = ") + utf8(taken.address));
    // Another amplifier, or the same one read again: what the user changed was meant for the
    // one read before.
    lockGiven_ = false;
    nameGiven_ = false;
    showFactoryControls();
    GroupBox1->show();
    Groupmode->hide();
}

void TForm1::showIdentity(const IdentityView& view) {
    LabModel1->setText(utf8(view.model));
    EditFirmware->setText(utf8(view.firmware));
    Labversiondetected->setText(utf8(view.verdict));
    Labversiondetected->setStyleSheet(QStringLiteral("background: transparent; color: %1;")
                                          .arg(QColor::fromRgba(view.verdictColour).name()));
    Labversiondetected->setProperty("argb", view.verdictColour);
    LabDate1->setText(utf8(view.date));
    QLineEdit* edits[4] = {EditAux, EditMain, EditAmp, EditDsp};
    for (int k = 0; k < 4; ++k)
        edits[k]->setText(utf8(view.revisions[k]));
}

void TForm1::showLock(const LockView& view) {
    Checklock->setChecked(view.locked); // ChecklockChange sets its text
    ChecklockChange();
    Editpassword->setText(QString::fromStdString(fromText8(view.password8)));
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
    for (QLabel* l : LabtempSensor)
        l->clear();
    if (SBtemp->isChecked()) {
        setSensorLabelsVisible(true);
        link_.RequestSensors();
    } else {
        setSensorLabelsVisible(false);
    }
}

void TForm1::showSensors(const SensorView& view) {
    for (int k = 0; k < 4; ++k) {
        LabtempSensor[k]->setText(utf8(SensorView::label(view.present[k])));
        Recttemp[k]->setColours(SensorView::fill(view.present[k]), colour::kBlack);
    }
}

// ---- factory parameters

void TForm1::setStep(int step) {
    Labstep->setText(QString::number(step));
    if (step == 5)
        shapestep->setColours(colour::kGreen, colour::kWhite);
    else
        shapestep->setColours(colour::kRed, colour::kMaroon);
}

FactoryValues TForm1::factoryValues() const {
    FactoryValues v;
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
    writer_.WriteFactoryParameters(factoryValues());
    Button1->setEnabled(true);
}

// ---- status display

void TForm1::BTimerClick() {
    if (BTimer->isChecked()) {
        remembered_ = {!BAll->isHidden(), !GroupBox1->isHidden(), !GroupParam->isHidden()};
        BAll->hide();
        GroupBox1->hide();
        GroupParam->hide();
        link_.OpenStatusStream();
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
    paintStatus(statusViewOff());
    buildSetMetering(link_.frame(), false);
    link_.SendCommand(FrameKind::Command);
    link_.Pause(kMeteringPause);
}

void TForm1::TimerVUTimer() {
    paintStatus(statusView(link_.core().statusBlock()));
}

void TForm1::paintStatus(const StatusView& view) {
    for (int k = 0; k < 4; ++k) {
        vu[k]->setColours(view.vu[k].fill, view.vu[k].stroke);
        lim[k]->setColours(view.limiter[k].fill, view.limiter[k].stroke);
        SD[k]->setColours(view.sd[k].fill, view.sd[k].stroke);
        Labtemp[k]->setText(utf8(view.temperature[k]));
        Labhall[k]->setText(utf8(view.current[k]));
    }
    ledon->setColours(view.ledon.fill, view.ledon.stroke);
}

} // namespace amp::flash
