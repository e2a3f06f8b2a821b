// TForm1's WRITE and INIT, run by runUpgrade and runInit: the window starts them, paints the
// write status the sections show and the outcome.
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

// ---- WRITE

void TForm1::BAllClick() {
    // Every selected section's file is checked before anything is sent: a run that cannot
    // finish does not start.
    const Preflight files = checkFirmwareFiles({CheckMemories->isChecked(), CheckParam->isChecked(),
                                                CheckDsp->isChecked(), CheckMcu->isChecked()},
                                               shell_.folder().toStdString());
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

    const UpgradeResult run = runUpgrade({CheckMemories->isChecked(), CheckParam->isChecked(),
                                          CheckDsp->isChecked(), CheckMcu->isChecked()},
                                         factoryValues(), memoryRecord_, shell_);
    if (run.cancelled) return;
    if (run.stopped) {
        stoppedAnswering(); // the program closes
        Timerall.stop();
        writing_ = false;
        return;
    }

    Groupstatus->hide();
    PBar1->hide();
    L3->show();
    L1->hide();
    setStep(5);
    const QString finalText = utf8(run.finalText);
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
    if (run.firmwareWritten) {
        // The amplifier runs new firmware now: the verdict shown before the run is stale.
        if (link_.Request(ExpectedReply::Identity) != Outcome::Ok) {
            Labversiondetected->setText(
                QStringLiteral("The version could not be read after the update."));
            Labversiondetected->setStyleSheet(
                QStringLiteral("background: transparent; color: white;"));
        }
        if (closing_) return;
    }
    if (run.succeeded) {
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

// ---- INIT

void TForm1::BupdateMCUClick() {
    if (!dialogs_.confirm(kInitQuestion)) return;
    BupdateMCU1->setEnabled(false);
    const std::string boot =
        options_.bootAddress.empty() ? LinkUpgradeShell::kBootLoaderAddress : options_.bootAddress;
    // The write status lies outside the small window: the outcome comes as a message.
    std::string failure;
    if (runInit(boot, shell_, failure))
        dialogs_.information(utf8(UpgradeSequence::kMcuUpdated));
    else if (!failure.empty()) // a missing file has said so already
        dialogs_.error(QStringLiteral("The MCU was not updated. ") + utf8(failure));
    BupdateMCU1->setEnabled(true);
}

} // namespace amp::flash
