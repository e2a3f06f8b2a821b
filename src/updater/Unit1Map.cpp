// TForm1's painting: what the link reports (the amplifier found, its identity, lock, sensors and
// status stream) and what an upgrade shows (its steps, status lines, bar and errors), mapped to
// the widgets.
#include "FlashShape.h"
#include "Text8.h"
#include "Unit1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

namespace amp::flash {

namespace {

// Converts link text, read as UTF-8, to a QString.
QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// ---- what the link reports

void TForm1::showAnnouncement(const TakenAnnouncement& taken) {
    // The serial arrives as 8-bit text and is decoded with fromText8.
    LabSerial1->setText(QString::fromStdString(fromText8(taken.serial)));
    LabelIP->setText(QStringLiteral("Amplifier Found = ") + utf8(taken.address));
    // Another amplifier, or the same one read again: what the user changed was meant for the
    // one read before.
    lockGiven_ = false;
    nameGiven_ = false;
    // Now that an amplifier is found, the factory group may show if factory mode is on.
    showFactoryControls();
    GroupBox1->show();
    // Hiding MODE once an amplifier is taken keeps the mode from changing afterwards.
    Groupmode->hide();
}

void TForm1::showIdentity(const IdentityView& view) {
    LabModel1->setText(utf8(view.model));
    EditFirmware->setText(utf8(view.firmware));
    Labversiondetected->setText(utf8(view.verdict));
    // QColor::name gives "#rrggbb", so the alpha of the ARGB verdict colour is dropped from the
    // style.
    Labversiondetected->setStyleSheet(QStringLiteral("background: transparent; color: %1;")
                                          .arg(QColor::fromRgba(view.verdictColour).name()));
    // Keeps the full ARGB value on the label as the "argb" property.
    Labversiondetected->setProperty("argb", view.verdictColour);
    LabDate1->setText(utf8(view.date));
    QLineEdit* edits[4] = {EditAux, EditMain, EditAmp, EditDsp};
    for (int k = 0; k < 4; ++k)
        edits[k]->setText(utf8(view.revisions[k]));
}

void TForm1::showLock(const LockView& view) {
    Checklock->setChecked(view.locked); // ChecklockChange sets its text
    // setChecked emits toggled only on a change; the direct call keeps the text right when the
    // state stays the same.
    ChecklockChange();
    Editpassword->setText(QString::fromStdString(fromText8(view.password8)));
}

void TForm1::showSensors(const SensorView& view) {
    for (int k = 0; k < 4; ++k) {
        LabtempSensor[k]->setText(utf8(SensorView::label(view.present[k])));
        Recttemp[k]->setColours(SensorView::fill(view.present[k]), colour::kBlack);
    }
}

void TForm1::setStep(int step) {
    Labstep->setText(QString::number(step));
    // Step 5 turns the circle green on white; every other step shows red on maroon.
    if (step == 5)
        shapestep->setColours(colour::kGreen, colour::kWhite);
    else
        shapestep->setColours(colour::kRed, colour::kMaroon);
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

// ---- the write status

QLabel* TForm1::statusLine(int which) const {
    // 1 gives L1, 2 gives L2, and any other number gives L3.
    return which == 1 ? L1 : which == 2 ? L2 : L3;
}

void TForm1::showWrite(const UpgradeOp& o) {
    namespace op = upgradeop;
    if (const auto* step = std::get_if<op::Step>(&o)) {
        setStep(step->number);
    } else if (const auto* line = std::get_if<op::Line>(&o)) {
        QLabel* l = statusLine(line->which);
        if (line->which == 1) l->setStyleSheet(QStringLiteral("color: white;"));
        l->setText(utf8(line->text));
        l->show();
    } else if (const auto* hide = std::get_if<op::HideLine>(&o)) {
        statusLine(hide->which)->hide();
    } else if (const auto* bar = std::get_if<op::Bar>(&o)) {
        PBar1->setRange(0, bar->maximum);
        // The value is clamped to the maximum, e.g. value 500 with maximum 420 shows a full bar.
        PBar1->setValue(std::min(bar->value, bar->maximum));
        PBar1->show();
    } else if (std::holds_alternative<op::HideBar>(o)) {
        PBar1->hide();
    } else if (const auto* group = std::get_if<op::StatusGroup>(&o)) {
        Groupstatus->setVisible(group->visible);
    } else if (const auto* error = std::get_if<op::Error>(&o)) {
        dialogs_.error(utf8(error->text));
    } else if (const auto* phase = std::get_if<op::Phase>(&o)) {
        L3->setText(utf8(phase->text));
        L3->show();
        L2->hide();
        PBar1->hide();
        Groupstatus->show();
    } else if (const auto* page = std::get_if<op::DspProgress>(&o)) {
        // The address is clamped to INT32_MAX for the bar and shown as at least four uppercase hex
        // digits, e.g. 0x1a becomes "0x001A".
        PBar1->setValue(static_cast<int>(std::min<quint32>(page->address, INT32_MAX)));
        L1->setText(QStringLiteral("Writing address: 0x") +
                    QStringLiteral("%1").arg(page->address, 4, 16, QLatin1Char('0')).toUpper());
    }
}

void TForm1::TimerallTimer() {
    // Counts Timerall's one-second ticks.
    ++seconds_;
    Labtime->setText(QStringLiteral("Time: ") + QString::number(seconds_) +
                     QStringLiteral(" sec."));
}

} // namespace amp::flash
