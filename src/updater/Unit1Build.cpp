// TForm1's controls: every widget with its component name, position, text and look, and the
// link's reports connected to the painting in Unit1Map.cpp.
#include "FlashLink.h"
#include "FlashShape.h"
#include "Unit1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace amp::flash {

namespace {

// A button that stays pressed: lit while pressed, so its state shows at a glance.
const QString kLatchedLook = QStringLiteral(
    "QPushButton { background: #34363A; color: white; border: 1px solid #5A5D63; "
    "border-radius: 3px; padding: 3px; }"
    "QPushButton:checked { background: #008CD0; color: white; border: 2px solid #00FFFF; "
    "font-weight: bold; }"
    "QPushButton:disabled { color: #707070; }");

// Sets the component name as the object name, so every widget can be found by that name.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The parent owns the new label; label, group and button all follow the same pattern: create,
// name, place.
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

// Shapes default to a grey fill with a black stroke; the colours are ARGB values.
FlashShape* shape(QWidget* parent, const QString& name, FlashShape::Form form, QRect at,
                  std::uint32_t fill = colour::kGrey, std::uint32_t stroke = colour::kBlack) {
    auto* s = new FlashShape(form, fill, stroke, parent);
    s->setObjectName(name);
    s->setGeometry(at);
    return s;
}

// A label that fills its shape, centred.
QLabel* inside(FlashShape* on, const QString& name, const QString& text = {}) {
    // The label takes the shape's rect only at creation, so it does not follow a later resize of
    // the shape.
    auto* l = new QLabel(text, on);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(on->rect());
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return l;
}

// Joins a stem and a number, e.g. n("Labtemp", 22) gives "Labtemp22".
QString n(const char* stem, int k) {
    return QLatin1String(stem) + QString::number(k);
}

// A pointSize of 0 or less keeps the widget's current font size and only makes it bold.
void setBold(QWidget* w, int pointSize = 0) {
    QFont f = w->font();
    f.setBold(true);
    if (pointSize > 0) f.setPointSize(pointSize);
    w->setFont(f);
}

} // namespace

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
    // SBtemp is checkable and latches; SBtempClick reads its checked state on each click.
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
    // Update is the default mode. Only Radioempty is connected, because in an exclusive pair it
    // toggles on every change of mode.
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

    // Boxes sit at x 8, 70, 132 and 194. The labels are named Labtemp11, Labtemp22, Labtemp33 and
    // Labtemp44 (11 × (k+1)), so they differ from Labtemp1..Labtemp4 in SENSING.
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
    // This overrides the full-rect geometry that inside gave, leaving a margin for the wrapped
    // verdict.
    Labversiondetected->setGeometry(6, 4, 288, 72);
    QFont f = Labversiondetected->font();
    f.setPointSize(15);
    Labversiondetected->setFont(f);

    BAll = button(this, "BAll", QStringLiteral("WRITE"), {316, 256, 136, 80});
    setBold(BAll, 16);
    connect(BAll, &QPushButton::clicked, this, &TForm1::BAllClick);
    // INIT takes the same place as WRITE and starts hidden; RadioemptyChange shows it in
    // Initialization mode.
    BupdateMCU1 = button(this, "BupdateMCU1", QStringLiteral("INIT"), {316, 256, 136, 80});
    setBold(BupdateMCU1, 16);
    connect(BupdateMCU1, &QPushButton::clicked, this, &TForm1::BupdateMCUClick);
    BupdateMCU1->hide();
}

void TForm1::buildSections() {
    // x = 470 lies past the small width of 460, so the sections, LEDs ON, SIGNAL, SENSING and
    // write status show only in the large size.
    GroupBox1 = group(this, "GroupBox1", QStringLiteral("SECTIONS TO WRITE"), {470, 4, 200, 132});
    const char* names[4] = {"CheckMemories", "CheckParam", "CheckDsp", "CheckMcu"};
    const QString texts[4] = {QStringLiteral("Memories"), QStringLiteral("Factory Parameters"),
                              QStringLiteral("DSP"), QStringLiteral("MCU")};
    QCheckBox** boxes[4] = {&CheckMemories, &CheckParam, &CheckDsp, &CheckMcu};
    // The four boxes stack at y 24, 50, 76 and 102 and all start checked.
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
    // Column numbers sit at x 120 + 70k, centred over the circles at 128 + 70k (128, 198, 268,
    // 338).
    for (int k = 0; k < 4; ++k) {
        auto* number = new QLabel(QString::number(k + 1), GroupVU);
        number->setObjectName(n("Label", k + 1));
        number->setAlignment(Qt::AlignCenter);
        number->setGeometry(120 + 70 * k, 52, 40, 18);
    }
    for (int r = 0; r < 3; ++r) {
        auto* caption = new QLabel(rows[r], GroupVU);
        caption->setGeometry(12, 76 + 30 * r, 100, 22);
        // The shapes are named SD1..SD4, lim1..lim4 and vu1..vu4, row r being SD, LIMIT or SIGNAL
        // in that order.
        for (int k = 0; k < 4; ++k)
            (*shapes[r])[k] = shape(GroupVU, n(stems[r], k + 1), FlashShape::Form::Circle,
                                    {128 + 70 * k, 76 + 30 * r, 22, 22}, 0xFF505050, 0xFF303030);
    }
}

void TForm1::buildSensing() {
    GroupHALL = group(this, "GroupHALL", QStringLiteral("SENSING"), {470, 316, 410, 100});
    label(GroupHALL, "Label9", QStringLiteral("Current"), {12, 30, 100, 22});
    label(GroupHALL, "Label10", QStringLiteral("Temperature"), {12, 64, 100, 22});
    // Each channel k gets a current box on the top row and a temperature box below it, with labels
    // Labhall1..4 and Labtemp1..4.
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
    // Value labels start empty; the show methods fill them when the link reports.
    auto value = [&](const char* name, int row) {
        return label(GroupParam, name, QString(), {146, 24 + 26 * row, 150, 22});
    };
    LabModel1 = value("LabModel1", 0);
    LabSerial1 = value("LabSerial1", 1);
    LabDate1 = value("LabDate1", 2);
    EditFirmware = value("EditFirmware", 3);
    Editampname = named(new QLineEdit(GroupParam), "Editampname");
    Editampname->setGeometry(146, 24 + 26 * 4, 170, 22);
    // textEdited fires only for user edits, not for setText from nameShown, so nameGiven_ records
    // changes by the user alone.
    connect(Editampname, &QLineEdit::textEdited, this, [this] { nameGiven_ = true; });
    QLineEdit** revisions[4] = {&EditAux, &EditMain, &EditAmp, &EditDsp};
    const char* revisionNames[4] = {"EditAux", "EditMain", "EditAmp", "EditDsp"};
    // The four revision edits start at "6" on rows 5 to 8; showIdentity overwrites them. EditAux
    // is read-only.
    for (int k = 0; k < 4; ++k) {
        *revisions[k] = named(new QLineEdit(QStringLiteral("6"), GroupParam), revisionNames[k]);
        (*revisions[k])->setGeometry(146, 24 + 26 * (5 + k), 60, 22);
    }
    EditAux->setReadOnly(true);

    Grouplock = group(GroupParam, "Grouplock", QStringLiteral("Lock Status"), {322, 130, 122, 86});
    Checklock = named(new QCheckBox(QStringLiteral("UNLOCKED"), Grouplock), "Checklock");
    Checklock->setGeometry(8, 22, 110, 22);
    // toggled keeps the text right on every change; clicked fires only on a user click, so only
    // the user sets lockGiven_.
    connect(Checklock, &QCheckBox::toggled, this, &TForm1::ChecklockChange);
    connect(Checklock, &QCheckBox::clicked, this, [this] { lockGiven_ = true; });
    // The password starts with a preset text and is masked; showLock replaces it with the
    // amplifier's.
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
    // 0 to 420 holds until a Bar or DSP step of the upgrade sets the range or value.
    PBar1->setRange(0, 420);
    PBar1->setValue(0);
    AniInd = named(new QProgressBar(Groupstatus), "AniInd");
    AniInd->setGeometry(12, 140, 120, 12);
    AniInd->setRange(0, 0); // busy indicator
    AniInd->setTextVisible(false);
    Labtime = label(Groupstatus, "Labtime", QStringLiteral("Time:"), {12, 164, 200, 22});
}

void TForm1::connectLink() {
    // Log lines go to the hidden Memo1; the name goes straight to Editampname through setText,
    // which leaves nameGiven_ unset.
    connect(&link_, &FlashLink::logLine, Memo1, &QPlainTextEdit::appendPlainText);
    connect(&link_, &FlashLink::announcementTaken, this, &TForm1::showAnnouncement);
    connect(&link_, &FlashLink::identityShown, this, &TForm1::showIdentity);
    connect(&link_, &FlashLink::lockShown, this, &TForm1::showLock);
    connect(&link_, &FlashLink::nameShown, Editampname, &QLineEdit::setText);
    connect(&link_, &FlashLink::sensorsShown, this, &TForm1::showSensors);
    connect(&link_, &FlashLink::memoryProgress, this, [this](const QString& text) {
        L2->setText(text);
        L2->show();
    });
}

} // namespace amp::flash
