/*
 * Runs the four sections of a write over a FlashLink, sending what they show to a WriteDisplay and
 * pausing between commands with link_.Pause. Each section first clears failure_ and shows its step
 * number. The file-based sections read their file through readSectionFile from workDir_; on a file
 * error they show it with display_.error and return false before sending. The memory and DSP loops
 * check cancelled_ on every pass and call processEvents so the display can repaint. The MCU
 * section scrambles the image into a temporary file and uploads it with CTFTPClient, calling Step
 * until the result is no longer Continue.
 */
#include "FirmwareWriter.h"

#include "CTFTPClient.h"
#include "Commands.h"
#include "FirmwareImages.h"
#include "FlashLink.h"
#include "UpgradePreflight.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace amp {

namespace {

// These are the waits passed to link_.Pause after each memory, factory command and flash page, and
// while the MCU starts or the amplifier resets.
constexpr int kMemoryPause = 100;
constexpr int kFactoryPause = 100;
constexpr int kFlashPagePause = 10;
constexpr int kMcuStartUp = 7000;
constexpr int kResetPause = 1000;
// This is the maximum the progress bar is left with after the DSP section.
constexpr int kRestingProgressMaximum = 420;

} // namespace

FirmwareWriter::FirmwareWriter(FlashLink& link, WriteDisplay& display, QString workDir)
    : link_(link), display_(display), workDir_(std::move(workDir)) {}

QString FirmwareWriter::file(const char* name) const {
    return QDir(workDir_).filePath(QLatin1String(name));
}

bool FirmwareWriter::WriteMemories() {
    failure_.clear();
    display_.step(1);
    const SectionFile library = readSectionFile(Section::Memories, workDir_.toStdString());
    if (!library.ok()) {
        display_.error(QString::fromStdString(library.error));
        return false;
    }
    // processEvents lets the status window repaint before the loops, which otherwise only repaint
    // through the display calls.
    QCoreApplication::processEvents();
    display_.bar(0, 63);
    display_.line(3, QStringLiteral("Writing All Memories..."));
    display_.hideLine(1);
    display_.hideLine(2);
    display_.statusGroup(true);
    takeFirstLibraryRecord(library.bytes, memoryRecord_);

    bool ok = true;
    // Memories 1 to 4 are written twice: once before the run over all 64.
    for (int index = 0; index < 4 && !cancelled_; ++index) {
        // ok &= keeps the loop going after a failed memory, so every memory still gets the record;
        // the section fails if any memory failed.
        ok &= link_.SendMemory(index, memoryRecord_) == Outcome::Ok;
        link_.Pause(kMemoryPause);
    }
    for (int index = 0; index < 64 && !cancelled_; ++index) {
        ok &= link_.SendMemory(index, memoryRecord_) == Outcome::Ok;
        link_.Pause(kMemoryPause);
        display_.bar(index + 1, 63);
    }
    display_.hideLine(2);
    display_.hideBar();
    link_.Pause(200);
    display_.statusGroup(false);
    // A cancelled run fails even when every memory that was sent succeeded.
    return ok && !cancelled_;
}

bool FirmwareWriter::WriteFactoryParameters(const FactoryValues& values) {
    failure_.clear();
    display_.step(2);
    display_.hideBar(); // nothing here moves it
    display_.hideLine(1);
    display_.hideLine(2);
    const std::string missing = missingFactoryValues(values);
    if (!missing.empty()) {
        // Writing a default in place of what was not read would erase the amplifier's name
        // or change its lock.
        display_.line(3, QStringLiteral("Factory Parameters not written."));
        display_.statusGroup(true);
        display_.error(QString::fromStdString(missing));
        return false;
    }
    display_.line(3, QStringLiteral("Writing Factory Parameters..."));
    display_.statusGroup(true);
    // The record is always the one set at start: the revisions the window shows are not sent.
    buildWriteFactoryRecord(link_.frame(), factoryRecord_);
    link_.SendCommand(FrameKind::Command);
    link_.Pause(kFactoryPause);
    // This is reached only when missingFactoryValues reported nothing missing, which the
    // dereferences of locked, password8 and name8 rely on.
    buildSetLock(link_.frame(), *values.locked, *values.password8);
    link_.SendCommand(FrameKind::Command);
    link_.Pause(kFactoryPause);
    buildSetDeviceName(link_.frame(), *values.name8);
    link_.SendCommand(FrameKind::Command);
    display_.line(3, QStringLiteral("Factory Parameters written."));
    return true;
}

bool FirmwareWriter::WriteDspFirmware() {
    failure_.clear();
    display_.step(3);
    // A missing, empty or oversized image is refused before anything is sent.
    const SectionFile image = readSectionFile(Section::Dsp, workDir_.toStdString());
    // A readable image longer than the 131072-byte area also lands here, with image.error as the
    // message.
    const auto area = image.ok() ? prepareDspArea(image.bytes) : std::nullopt;
    if (!area) {
        display_.error(QString::fromStdString(image.error));
        display_.statusGroup(false);
        return false;
    }
    display_.line(3, QStringLiteral("Erasing Dsp Flash..."));
    display_.line(1, QString());
    display_.line(2, QString());
    display_.statusGroup(true);
    link_.Pause(100);

    // The && chain skips the erases after the first failure, but the pauses still run and the page
    // loop then does not start.
    bool ok = link_.SetFlashAccess(true) == Outcome::Ok;
    // The two addresses are 65536 bytes apart, the two halves of the 131072-byte area.
    ok = ok && link_.EraseFlashSector(0x000000) == Outcome::Ok;
    link_.Pause(1000);
    ok = ok && link_.EraseFlashSector(0x010000) == Outcome::Ok;
    link_.Pause(1000);
    link_.Pause(500);

    QCoreApplication::processEvents();
    display_.line(3, QStringLiteral("Writing Dsp Firmware..."));
    display_.bar(0, static_cast<int>(DspImageArea::kSize));
    display_.hideLine(2);
    display_.statusGroup(true);
    // A page that is not acknowledged even after it was sent again ends the writing: the
    // flash is then known to be incomplete, and the section reports it.
    for (std::size_t p = 0; ok && p < DspImageArea::kPages && !cancelled_; ++p) {
        // Page p starts at p * 256: the last page, 511, starts at 130816.
        const auto address = static_cast<std::uint32_t>(p * DspImageArea::kPageSize);
        ok = link_.WriteFlashPage(address, area->page(p)) == Outcome::Ok;
        QCoreApplication::processEvents();
        link_.Pause(kFlashPagePause);
    }
    if (!ok) {
        failure_ = QStringLiteral("Error: the DSP flash did not acknowledge a request, even "
                                  "sent four times.");
        display_.line(1, failure_);
    }
    display_.statusGroup(false);
    display_.bar(0, kRestingProgressMaximum);
    display_.hideBar();
    link_.Pause(200);
    // Flash access is switched off even after a failed page or a cancel; its failure also fails
    // the section.
    ok &= link_.SetFlashAccess(false) == Outcome::Ok;
    link_.Pause(200);
    return ok && !cancelled_;
}

bool FirmwareWriter::WriteMcuFirmware(bool initialization, const QString& bootAddress) {
    failure_.clear();
    display_.step(4);
    if (!initialization) link_.Request(ExpectedReply::Identity);
    const SectionFile image = readSectionFile(Section::Mcu, workDir_.toStdString());
    if (!image.ok()) {
        display_.error(QString::fromStdString(image.error));
        display_.statusGroup(false);
        return false;
    }
    display_.line(3, QStringLiteral("Writing MCU Firmware..."));
    display_.hideLine(2);
    display_.bar(0, 500);
    display_.line(1, QStringLiteral("Preparing MCU data..."));
    display_.statusGroup(true);

    bool ok = false;
    QString outcome;
    {
        // Leaving this block destroys prepared, then scratch, then client (the reverse of their
        // order), so the prepared file is deleted before the MCU start-up wait.
        CTFTPClient client;
        // The prepared image goes to a private temporary folder: the firmware folder may be
        // the installed, read-only one. Without a temporary folder it goes beside the files.
        const QTemporaryDir scratch;
        const QString preparedPath =
            scratch.isValid() ? scratch.filePath(QLatin1String(firmware::kPreparedMcuImage))
                              : file(firmware::kPreparedMcuImage);
        PreparedMcuImage prepared; // deleted at the end of this block, whatever happened
        // The result is not checked: a file that could not be written makes StartPut fail when it
        // opens it.
        prepared.create(preparedPath.toStdString(), image.bytes);
        QCoreApplication::processEvents();
        QString target = bootAddress;
        // An update resets the amplifier twice and sends to its reported address; an
        // initialization sends to bootAddress as given.
        if (!initialization) {
            link_.RequestReset();
            link_.Pause(kResetPause);
            link_.RequestReset();
            link_.Pause(kResetPause);
            target = link_.amplifierAddress();
        }
        const std::string path = prepared.path().string();
        const std::string host = target.toStdString();
        auto result = client.StartPut(path.c_str(), "", host.c_str(), link_.bootPort());
        // Started and Continue are both 2, so the loop also begins when StartPut has just returned
        // Started.
        while (result == CTFTPClient::Result::Continue) {
            result = client.Step();
            display_.line(1, QStringLiteral("Packets: %1 , Bytes: %2")
                                 .arg(client.GetBlockNumber())
                                 .arg(client.GetTotalBytes()));
            // The bar stops at 500 blocks (256000 bytes): at block 300 it shows 300 of 500, and
            // from block 500 on it stays full.
            display_.bar(std::min(client.GetBlockNumber(), 500), 500);
            QCoreApplication::processEvents();
        }
        ok = result == CTFTPClient::Result::Finished;
        outcome = ok ? QStringLiteral("Ok.File transfered")
                     : QStringLiteral("Error:") + QString::fromLocal8Bit(client.GetErrorText());
        display_.line(1, outcome);
        QCoreApplication::processEvents();
    }
    // The transfer's outcome stays readable while the MCU starts.
    if (!ok) {
        // failure_ is set only for a failed transfer; a file error was already reported through
        // display_.error.
        failure_ = outcome;
        display_.line(2, outcome);
    }
    display_.line(1, QStringLiteral("Waiting...The MCU is starting up..."));
    display_.hideBar();
    // The start-up wait runs after a failed transfer as well.
    link_.Pause(kMcuStartUp);
    display_.line(1, QString());
    return ok;
}

} // namespace amp
