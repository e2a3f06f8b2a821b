#pragma once
// The shell of runUpgrade over FlashLink: it carries out the operations that touch the
// amplifier (each a wait of the link, a pause, the reset request, the TFTP upload of the
// prepared MCU image) and hands what is to be shown to show(), which the window paints into
// its write status and ampctl prints.

#include "UpgradeRun.h"

#include <QString>

namespace amp {

class FlashLink;

class LinkUpgradeShell : public UpgradeShell {
public:
    static constexpr const char* kBootLoaderAddress = "192.168.0.99";

    // folder: where the firmware files are (the prepared MCU image is written elsewhere).
    LinkUpgradeShell(FlashLink& link, QString folder);

    OpResult perform(const UpgradeOp& op) override;
    SectionFile readFile(Section section) override;
    bool cancelled() const override { return cancelled_; }

    // Ends the run at the next operation (the program is closing).
    void cancel() { cancelled_ = true; }
    const QString& folder() const { return folder_; }

protected:
    // Shows one operation of the write status (Step, Line, Bar, Error, DspProgress...).
    virtual void show(const UpgradeOp& op) = 0;

private:
    OpResult upload(const upgradeop::Upload& op);

    FlashLink& link_;
    QString folder_;
    bool cancelled_ = false;
};

} // namespace amp
