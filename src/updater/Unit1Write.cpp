// TForm1's WRITE and INIT: the sequence of sections and the three section writers (memories,
// DSP firmware, MCU firmware); the factory parameters are in Unit1.cpp.
#include "CTFTPClient.h"
#include "FirmwareImages.h"
#include "FlashLink.h"
#include "FlashShape.h"
#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace amp::flash {

namespace {

const QString kInitQuestion = QStringLiteral(
    "Keep your device turned off,as soon as you click OK turn it on.This is a critical "
    "operation,please keep your computer connected to mains power or battery completely "
    "charged until finished to avoid power interruption.!");
constexpr const char* kBootLoaderAddress = "192.168.0.99";
constexpr int kMemoryPause = 100;
constexpr int kFlashPagePause = 10;
constexpr int kMcuStartUp = 7000;
constexpr int kIdleAfterWrite = 4000;
constexpr int kResetPause = 1000;
constexpr int kRestingProgressMaximum = 420;

QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

QString TForm1::workFile(const char* name) const {
    return QDir(workDir_).filePath(QLatin1String(name));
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
    for (UpgradeStep step = sequence.next(); step.kind != Kind::Done; step = sequence.next()) {
        switch (step.kind) {
        case Kind::Check:
            if (amplifierStoppedAnswering()) {
                Timerall.stop();
                return;
            }
            sequence.report(true);
            break;
        case Kind::Write:
            sequence.report(runSection(step.section));
            break;
        case Kind::Reset:
            link_.RequestReset();
            L1->hide();
            break;
        case Kind::Pause:
            link_.Pause(step.ms);
            break;
        case Kind::ShowPhase:
            showPhase(utf8(step.text));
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
    L3->setText(utf8(sequence.finalText()));
    Timerall.stop();
    GroupParam->show();
    GroupBox1->setEnabled(true);
    GroupBox1->show();
    BTimer->show();
    if (sequence.succeeded()) {
        setLarge(false);
    } else {
        // A failed run stays in view: the large window keeps the write status with the red
        // step and the line naming what failed, and the message says it once more.
        shapestep->setColours(colour::kRed, colour::kMaroon);
        Labstep->setText(QStringLiteral("!"));
        Groupstatus->show();
        dialogs_.error(utf8(sequence.finalText()));
    }
    link_.Pause(kIdleAfterWrite);
    BDiscover->setEnabled(true);
    BTimer->setEnabled(true);
    BAll->setEnabled(true);
}

bool TForm1::runSection(Section section) {
    switch (section) {
    case Section::Memories:
        return WriteMemories();
    case Section::FactoryParameters:
        WriteFactoryParameters();
        return true;
    case Section::Dsp:
        return WriteDspFirmware();
    case Section::Mcu:
        return WriteMcuFirmware();
    }
    return false;
}

bool TForm1::WriteMemories() {
    setStep(1);
    const auto library = readWholeFile(workFile(firmware::kLibrary).toStdString());
    if (!library) {
        dialogs_.error(QStringLiteral("Error Loading Library File"));
        return false;
    }
    QApplication::processEvents();
    PBar1->setRange(0, 63);
    PBar1->setValue(0);
    L3->setText(QStringLiteral("Writing All Memories..."));
    L3->show();
    PBar1->show();
    L1->hide();
    L2->hide();
    Groupstatus->show();
    takeFirstLibraryRecord(*library, memoryRecord_);

    bool ok = true;
    // Memories 1 to 4 are written twice: once before the run over all 64.
    for (int index = 0; index < 4 && !closing_; ++index) {
        ok &= link_.SendMemory(index, memoryRecord_) == Outcome::Ok;
        link_.Pause(kMemoryPause);
    }
    for (int index = 0; index < 64 && !closing_; ++index) {
        ok &= link_.SendMemory(index, memoryRecord_) == Outcome::Ok;
        link_.Pause(kMemoryPause);
        PBar1->setValue(PBar1->value() + 1);
    }
    L2->hide();
    PBar1->hide();
    link_.Pause(200);
    PBar1->setRange(0, kRestingProgressMaximum);
    PBar1->setValue(0);
    Groupstatus->hide();
    return ok;
}

bool TForm1::WriteDspFirmware() {
    setStep(3);
    const auto image = readWholeFile(workFile(firmware::kDspImage).toStdString());
    if (!image) {
        dialogs_.error(QStringLiteral("Dsp file not found. Please re-install application."));
        Groupstatus->hide();
        return false;
    }
    const auto area = prepareDspArea(*image);
    if (!area) {
        // It would not fit the flash: refused before anything is sent.
        dialogs_.error(QStringLiteral("Dsp file is larger than the DSP flash (131072 bytes). "
                                      "Nothing was written."));
        Groupstatus->hide();
        return false;
    }
    L3->setText(QStringLiteral("Erasing Dsp Flash..."));
    L3->show();
    L1->clear();
    L2->clear();
    Groupstatus->show();
    link_.Pause(100);

    bool ok = link_.SetFlashAccess(true) == Outcome::Ok;
    ok = ok && link_.EraseFlashSector(0x000000) == Outcome::Ok;
    link_.Pause(1000);
    ok = ok && link_.EraseFlashSector(0x010000) == Outcome::Ok;
    link_.Pause(1000);
    link_.Pause(500);

    QApplication::processEvents();
    PBar1->setValue(0);
    L3->setText(QStringLiteral("Writing Dsp Firmware..."));
    L3->show();
    PBar1->show();
    L1->show();
    L2->hide();
    PBar1->setRange(0, static_cast<int>(DspImageArea::kSize));
    Groupstatus->show();
    // A page that is not acknowledged ends the writing: the flash is then known to be
    // incomplete, and the section reports it.
    for (std::size_t p = 0; ok && p < DspImageArea::kPages && !closing_; ++p) {
        const auto address = static_cast<std::uint32_t>(p * DspImageArea::kPageSize);
        ok = link_.WriteFlashPage(address, area->page(p)) == Outcome::Ok;
        QApplication::processEvents();
        link_.Pause(kFlashPagePause);
    }
    if (!ok) L1->setText(QStringLiteral("Error: the DSP flash did not answer."));
    Groupstatus->hide();
    PBar1->setRange(0, kRestingProgressMaximum);
    link_.Pause(200);
    ok &= link_.SetFlashAccess(false) == Outcome::Ok;
    link_.Pause(200);
    return ok;
}

bool TForm1::WriteMcuFirmware() {
    setStep(4);
    const bool init = Radioempty->isChecked();
    if (!init) link_.Request(ExpectedReply::Identity);
    const auto image = readWholeFile(workFile(firmware::kMcuImage).toStdString());
    if (!image) {
        dialogs_.error(QStringLiteral("MCU file not found. Please re-install application."));
        Groupstatus->hide();
        return false;
    }
    L3->setText(QStringLiteral("Writing MCU Firmware..."));
    L3->show();
    L2->hide();
    PBar1->setRange(0, 500);
    PBar1->setValue(0);
    PBar1->show();
    L1->setStyleSheet(QStringLiteral("color: white;"));
    L1->setText(QStringLiteral("Preparing MCU data..."));
    L1->show();
    Groupstatus->show();

    bool ok = false;
    {
        CTFTPClient client;
        PreparedMcuImage prepared; // deleted at the end of this block, whatever happened
        prepared.create(workFile(firmware::kPreparedMcuImage).toStdString(), *image);
        QApplication::processEvents();
        QString target;
        if (init) {
            target = options_.bootAddress.empty() ? QLatin1String(kBootLoaderAddress)
                                                  : utf8(options_.bootAddress);
        } else {
            link_.RequestReset();
            link_.Pause(kResetPause);
            link_.RequestReset();
            link_.Pause(kResetPause);
            target = link_.amplifierAddress();
        }
        const std::string path = prepared.path().string();
        const std::string host = target.toStdString();
        auto result = client.StartPut(path.c_str(), "", host.c_str(), link_.bootPort());
        while (result == CTFTPClient::Result::Continue) {
            result = client.Step();
            L1->setText(QStringLiteral("Packets: %1 , Bytes: %2")
                            .arg(client.GetBlockNumber())
                            .arg(client.GetTotalBytes()));
            PBar1->setValue(std::min(client.GetBlockNumber(), PBar1->maximum()));
            QApplication::processEvents();
        }
        ok = result == CTFTPClient::Result::Finished;
        L1->setText(ok ? QStringLiteral("Ok.File transfered")
                       : QStringLiteral("Error:") + QString::fromLocal8Bit(client.GetErrorText()));
        QApplication::processEvents();
    }
    if (!ok) L2->setText(L1->text());
    L1->setText(QStringLiteral("Waiting...The MCU is starting up..."));
    PBar1->hide();
    link_.Pause(kMcuStartUp);
    L1->clear();
    return ok;
}

// ---- INIT

void TForm1::BupdateMCUClick() {
    if (!dialogs_.confirm(kInitQuestion)) return;
    BupdateMCU1->setEnabled(false);
    const bool ok = WriteMcuFirmware();
    if (!ok) dialogs_.error(QStringLiteral("The MCU was not updated."));
    BupdateMCU1->setEnabled(true);
}

} // namespace amp::flash
