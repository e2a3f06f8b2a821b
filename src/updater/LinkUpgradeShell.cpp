/*
 * Maps each operation of an upgrade run onto FlashLink. The link's waits return their Outcome,
 * while the reset, the pause and the factory frame return an empty result. Every operation without
 * a branch here is handed to show(). The MCU upload writes the prepared image to a temporary file
 * and pushes it to the boot loader over TFTP, stepping the client while events keep the window
 * responsive.
 */
#include "LinkUpgradeShell.h"

#include "CTFTPClient.h"
#include "FirmwareImages.h"
#include "FlashLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace amp {

namespace op = upgradeop;

LinkUpgradeShell::LinkUpgradeShell(FlashLink& link, QString folder)
    : link_(link), folder_(std::move(folder)) {}

SectionFile LinkUpgradeShell::readFile(Section section) {
    return readSectionFile(section, folder_.toStdString());
}

OpResult LinkUpgradeShell::perform(const UpgradeOp& o) {
    if (std::holds_alternative<op::Check>(o))
        return link_.AmplifierResponds() ? Outcome::Ok : Outcome::TimedOut;
    if (std::holds_alternative<op::RequestIdentity>(o))
        return link_.Request(ExpectedReply::Identity);
    if (const auto* m = std::get_if<op::SendMemory>(&o))
        return link_.SendMemory(m->index, m->record);
    if (const auto* a = std::get_if<op::FlashAccess>(&o)) return link_.SetFlashAccess(a->on);
    if (const auto* e = std::get_if<op::EraseSector>(&o)) return link_.EraseFlashSector(e->address);
    if (const auto* p = std::get_if<op::WritePage>(&o)) {
        const OpResult r = link_.WriteFlashPage(p->address, p->page);
        // Runs pending events once more after each page write, before the next operation starts.
        QCoreApplication::processEvents();
        return r;
    }
    if (const auto* u = std::get_if<op::Upload>(&o)) return upload(*u);
    if (const auto* f = std::get_if<op::SendFactoryFrame>(&o)) {
        // The frame is built in the link's shared command frame and sent as a plain command; no
        // reply is awaited.
        buildFactoryFrame(link_.frame(), *f);
        link_.SendCommand(FrameKind::Command);
        return {};
    }
    if (std::holds_alternative<op::Reset>(o)) {
        link_.RequestReset();
        return {};
    }
    if (const auto* pause = std::get_if<op::Pause>(&o)) {
        link_.Pause(pause->ms);
        return {};
    }
    show(o);
    return {};
}

OpResult LinkUpgradeShell::upload(const op::Upload& o) {
    CTFTPClient client;
    // The prepared image goes to a private temporary folder: the firmware folder may be the
    // installed, read-only one. Without a temporary folder it goes beside the files.
    const QTemporaryDir scratch;
    const QString preparedPath =
        scratch.isValid() ? scratch.filePath(QLatin1String(firmware::kPreparedMcuImage))
                          : QDir(folder_).filePath(QLatin1String(firmware::kPreparedMcuImage));
    // Declared after scratch, so the image file is deleted before the temporary folder is removed.
    PreparedMcuImage prepared; // deleted when this returns, whatever happened
    prepared.create(preparedPath.toStdString(), o.image);
    QCoreApplication::processEvents();
    // An empty target sends to the amplifier's discovered address.
    const std::string host = o.target.empty() ? link_.amplifierAddress().toStdString() : o.target;
    const std::string path = prepared.path().string();
    // The port is link_.bootPort(), the same one the reset request goes to.
    auto result = client.StartPut(path.c_str(), "", host.c_str(), link_.bootPort());
    // Each Step moves the transfer on. The progress operations for the current block and total are
    // then shown and events processed, until the client stops with Finished or an error.
    while (result == CTFTPClient::Result::Continue) {
        result = client.Step();
        for (const UpgradeOp& shown : mcuProgress(client.GetBlockNumber(), client.GetTotalBytes()))
            show(shown);
        QCoreApplication::processEvents();
    }
    if (result == CTFTPClient::Result::Finished) return {};
    // The client's error text is read as local 8-bit and passed on with Failed.
    return {Outcome::Failed, QString::fromLocal8Bit(client.GetErrorText()).toStdString()};
}

} // namespace amp
