#pragma once
// The sections of WRITE and INIT over the link: the memories, the factory parameters, the DSP
// firmware and the MCU firmware. No widgets: what a section shows goes to a WriteDisplay,
// which the window paints into its write status and ampctl prints, so both run the same
// writers. Each section tells whether it did its work.

#include "FlashFrames.h"
#include "MemoryImage.h"
#include "UpgradeSequence.h"

#include <QString>
#include <string>

namespace amp {

class FlashLink;

// The write status a run shows: the step indicator, the status lines L1..L3, the progress bar,
// the status group and the error messages.
class WriteDisplay {
public:
    virtual ~WriteDisplay() = default;
    virtual void step(int number) = 0;
    virtual void line(int which, const QString& text) = 0; // shows line 1, 2 or 3 with text
    virtual void hideLine(int which) = 0;
    virtual void bar(int value, int maximum) = 0; // shows the progress bar
    virtual void hideBar() = 0;
    virtual void statusGroup(bool visible) = 0;
    virtual void error(const QString& message) = 0; // error kind, OK
};

class FirmwareWriter {
public:
    static constexpr const char* kBootLoaderAddress = "192.168.0.99";

    // workDir: the folder recorded at start-up, where the firmware files and init.lbr are.
    FirmwareWriter(FlashLink& link, WriteDisplay& display, QString workDir);

    bool WriteMemories();
    // The fixed factory record, then the lock state with its password and the name, 8-bit.
    // Nothing is acknowledged. When a value is not known (the amplifier did not report it and
    // nobody gave it), nothing is sent, the error says what is missing and it fails.
    bool WriteFactoryParameters(const FactoryValues& values);
    bool WriteDspFirmware();
    // Update: two reset requests, then the upload to the amplifier. Initialization: the upload
    // to `bootAddress` alone. Success when the transfer finished.
    bool WriteMcuFirmware(bool initialization, const QString& bootAddress);

    // The folder the files are read from.
    const QString& folder() const { return workDir_; }

    // Ends the long loops early (the program is closing).
    void cancel() { cancelled_ = true; }

    // Why the last section failed when only its status lines said so ("Error:No answer." of
    // the transfer, the DSP flash that did not acknowledge); empty after a success and after a
    // failure that its own message reported.
    const QString& failure() const { return failure_; }

private:
    QString file(const char* name) const;

    FlashLink& link_;
    WriteDisplay& display_;
    QString workDir_;
    FactoryRecord factoryRecord_;
    MemoryImage memoryRecord_;
    bool cancelled_ = false;
    QString failure_;
};

} // namespace amp
