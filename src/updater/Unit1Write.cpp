// TForm1's WRITE and INIT: the sequence of sections, run by the FirmwareWriter, and the write
// status the sections show.
#include "FlashLink.h"
#include "FlashShape.h"
#include "Text8.h"
#include "Unit1.h"
#include "UpgradePreflight.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace amp::flash {

namespace {

const QString kInitQuestion = QStringLiteral(
    "Keep your device turned off,as soon as you click OK turn it on.This is a critical "
    "operation,please keep your computer connected to mains power or battery completely "
    "charged until finished to avoid power interruption.!");
constexpr int kIdleAfterWrite = 4000;

QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// ---- the write status

QLabel* TForm1::statusLine(int which) const {
    return which == 1 ? L1 : which == 2 ? L2 : L3;
}

void TForm1::step(int number) {
    setStep(number);
}

void TForm1::line(int which, const QString& text) {
    QLabel* l = statusLine(which);
    if (which == 1) l->setStyleSheet(QStringLiteral("color: white;"));
    l->setText(text);
    l->show();
}

void TForm1::hideLine(int which) {
    statusLine(which)->hide();
}

void TForm1::bar(int value, int maximum) {
    PBar1->setRange(0, maximum);
    PBar1->setValue(std::min(value, maximum));
    PBar1->show();
}

void TForm1::hideBar() {
    PBar1->hide();
}

void TForm1::statusGroup(bool visible) {
    Groupstatus->setVisible(visible);
}

void TForm1::error(const QString& message) {
    dialogs_.error(message);
}

void TForm1::showPhase(const QString& text) {
    L3->setText(text);
    L3->show();
    L2->hide();
    PBar1->hide();
    Groupstatus->show();
}

void TForm1::TimerallTimer() {
    ++seconds_;
    Labtime->setText(QStringLiteral("Time: ") + QString::number(seconds_) +
                     QStringLiteral(" sec."));
}

// ---- WRITE

void TForm1::BAllClick() {
    // Every selected section's file is checked before anything is sent: a run that cannot
    // finish does not start.
    const Preflight files = checkFirmwareFiles({CheckMemories->isChecked(), CheckParam->isChecked(),
                                                CheckDsp->isChecked(), CheckMcu->isChecked()},
                                               writer_.folder().toStdString());
    if (!files.ok()) {
        dialogs_.error(utf8(files.text()));
        return;
    }
    writing_ = true;
    BDiscover->setEnabled(false);
    BTimer->setEnabled(false);
    BAll->setEnabled(false);
    GroupParam->hide();
    GroupBox1->setEnabled(false);
    GroupBox1->hide();
    BTimer->hide();
    Labtime->setText(QStringLiteral("Time: "));
    setStep(0);
    seconds_ = 0;
    L1->clear();
    L2->clear();
    L3->setText(QStringLiteral("Starting Amplifier full Firmware Upgrade..."));
    Groupstatus->show();
    setLarge(true);
    Timerall.start();

    UpgradeSequence sequence({CheckMemories->isChecked(), CheckParam->isChecked(),
                              CheckDsp->isChecked(), CheckMcu->isChecked()});
    using Kind = UpgradeStep::Kind;
    for (UpgradeStep s = sequence.next(); s.kind != Kind::Done; s = sequence.next()) {
        switch (s.kind) {
        case Kind::Check:
            if (amplifierStoppedAnswering()) {
                Timerall.stop();
                writing_ = false;
                return;
            }
            sequence.report(true);
            break;
        case Kind::Write:
            sequence.report(runSection(s.section));
            break;
        case Kind::Reset:
            link_.RequestReset();
            L1->hide();
            break;
        case Kind::Pause:
            link_.Pause(s.ms);
            break;
        case Kind::ShowPhase:
            showPhase(utf8(s.text));
            break;
        case Kind::Done:
            break;
        }
        if (closing_) return;
    }

    Groupstatus->hide();
    PBar1->hide();
    L3->show();
    L1->hide();
    setStep(5);
    const QString finalText = utf8(sequence.finalText());
    L3->setText(finalText);
    Timerall.stop();
    writing_ = false;
    showFactoryControls();
    GroupBox1->setEnabled(true);
    GroupBox1->show();
    BTimer->show();
    // The window returns to its small size whatever happened, also in factory mode: the factory
    // controls lie below it until F8 brings the large size back, and in normal mode they stay
    // hidden.
    setLarge(false);
    if (sequence.firmwareWritten()) {
        // The amplifier runs new firmware now: the verdict shown before the run is stale.
        if (link_.Request(ExpectedReply::Identity) != Outcome::Ok) {
            Labversiondetected->setText(
                QStringLiteral("The version could not be read after the update."));
            Labversiondetected->setStyleSheet(
                QStringLiteral("background: transparent; color: white;"));
        }
        if (closing_) return;
    }
    if (sequence.succeeded()) {
        dialogs_.information(finalText);
    } else {
        // A failed run keeps the red step and the line naming what failed, and the message
        // says it over the small window.
        shapestep->setColours(colour::kRed, colour::kMaroon);
        Labstep->setText(QStringLiteral("!"));
        dialogs_.error(finalText);
    }
    link_.Pause(kIdleAfterWrite);
    BDiscover->setEnabled(true);
    BTimer->setEnabled(true);
    BAll->setEnabled(true);
}

bool TForm1::runSection(Section section) {
    switch (section) {
    case Section::Memories:
        return writer_.WriteMemories();
    case Section::FactoryParameters:
        return writer_.WriteFactoryParameters(factoryValues());
    case Section::Dsp:
        return writer_.WriteDspFirmware();
    case Section::Mcu:
        return writer_.WriteMcuFirmware(false, QString());
    }
    return false;
}

// ---- INIT

void TForm1::BupdateMCUClick() {
    if (!dialogs_.confirm(kInitQuestion)) return;
    BupdateMCU1->setEnabled(false);
    const QString boot = options_.bootAddress.empty()
                             ? QLatin1String(FirmwareWriter::kBootLoaderAddress)
                             : utf8(options_.bootAddress);
    // The write status lies outside the small window: the outcome comes as a message.
    if (writer_.WriteMcuFirmware(true, boot))
        dialogs_.information(utf8(UpgradeSequence::kMcuUpdated));
    else if (!writer_.failure().isEmpty()) // a missing file has said so already
        dialogs_.error(QStringLiteral("The MCU was not updated. ") + writer_.failure());
    BupdateMCU1->setEnabled(true);
}

} // namespace amp::flash
