// The controls of an amplifier box: selection, rename, memory choice and rename, memory files,
// Save Changes, FIND, MUTE, standby and the factory lock image.
#include "Dialogs.h"
#include "EventRecorder.h"
#include "Fondo.h"
#include "GroupOps.h"
#include "Hud.h"
#include "MemoryFile.h"
#include "MemoryOps.h"
#include "SceneFile.h"
#include "TextBridge.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <utility>
#include <variant>

namespace amp {

namespace {

ops::Reply replyOf(const action::Ended& end) {
    if (end.success) return ops::Reply::Acknowledged;
    return end.refused ? ops::Reply::Refused : ops::Reply::NoAnswer;
}

// The memory exchanges of an operation on one amplifier, each without a message of its own.
class LinkPort : public ops::MemoryPort {
public:
    // `before`: the copies restore() puts back (none: nothing is put back).
    LinkPort(DeviceLink& link, AmpRegistry& registry, int slot, const MemoryBank* before,
             std::function<void(int done, int total)> onProgress = {})
        : link_(link), registry_(registry), slot_(slot), before_(before),
          onProgress_(std::move(onProgress)) {}

    ops::Reply write(int memory) override { return run(ExchangeState::WriteAck, memory); }
    ops::Reply read(int memory) override { return run(ExchangeState::MemoryData, memory); }
    ops::Reply activate(int memory) override { return run(ExchangeState::ActivateAck, memory); }
    void restore(int memory) override {
        if (before_ != nullptr) registry_.record(slot_, memory) = before_->record(memory);
    }
    void progress(int done, int total) override {
        if (onProgress_) onProgress_(done, total);
    }

private:
    ops::Reply run(ExchangeState state, int memory) {
        return replyOf(link_.QuietMemoryExchange(state, slot_, memory));
    }

    DeviceLink& link_;
    AmpRegistry& registry_;
    int slot_;
    const MemoryBank* before_;
    std::function<void(int, int)> onProgress_;
};

} // namespace

QString TFormFondo::amplifierName(int slot) const {
    const AmpSlot& s = registry_.slot(slot);
    return QStringLiteral("amplifier %1 \"%2\" at %3")
        .arg(slot + 1)
        .arg(fromRecordText(s.deviceName).trimmed(), QString::fromStdString(s.ipAddress));
}

bool TFormFondo::sendMemories(int slot, const std::vector<int>& memories, const MemoryBank& before,
                              const QString& what) {
    if (registry_.demo()) return true;
    const AmpSlot& s = registry_.slot(slot);
    if (!s.statusRead) {
        // The exchange refuses it at once with its own message: the amplifier's current memory
        // was never reported, so nothing may be written into it.
        registry_.bank(slot) = before;
        link_.WriteMemory(slot, s.currentMemory);
        return false;
    }
    LinkPort port(link_, registry_, slot, &before);
    const ops::SendOutcome outcome = ops::sendMemories(port, memories, s.currentMemory);
    events_->record(slot, "memory",
                    outcome.complete() ? eventlog::Severity::Info : eventlog::Severity::Warning,
                    what.toStdString() + (outcome.complete() ? ": every memory written"
                                                             : ": not every memory written"));
    const auto message =
        ops::sendMessage(outcome, what.toStdString(), amplifierName(slot).toStdString());
    if (message) {
        // The overlay would stand above the message; the outcome is all that is left to show.
        hud_.hide();
        dialogs_.information(QString::fromStdString(*message));
    }
    return outcome.complete();
}

bool TFormFondo::readAllMemories(int slot) {
    if (registry_.demo()) return true;
    // The link's own progress text names the IP; the overlay counts the memories instead.
    const auto counted = [](int memory) {
        return QStringLiteral("Reading Memory: %1 of %2")
            .arg(memory, 2, 10, QLatin1Char('0'))
            .arg(MemoryBank::kRecords);
    };
    int reading = 1;
    const QMetaObject::Connection counting =
        connect(&link_, &DeviceLink::progressText, this, [&] { hud_.setText(counted(reading)); });
    LinkPort port(link_, registry_, slot, nullptr, [&](int done, int) { reading = done; });
    hud_.showText(counted(reading), this);
    const ops::ReadOutcome outcome = ops::readMemories(port, MemoryBank::kRecords);
    disconnect(counting);
    hud_.hide();
    // Names and the current memory may differ from what the program held.
    refreshEditors();
    if (AmpBox* b = box(slot))
        b->showMemories(registry_.bank(slot), registry_.slot(slot).currentMemory);
    if (const auto message = ops::readMessage(outcome, amplifierName(slot).toStdString())) {
        dialogs_.information(QString::fromStdString(*message));
        return false;
    }
    return true;
}

void TFormFondo::cajabaseledSelClick(int slot) {
    for (const SessionStep& step : selectionSteps(registry_, slot)) {
        const auto* select = std::get_if<step::Select>(&step);
        if (select != nullptr && select->on) {
            // The window shows the new selection before the amplifier hears of it.
            if (AmpBox* previous = box(registry_.selected())) previous->showSelected(false);
            registry_.setSelected(slot);
            box(slot)->showSelected(true);
            applyLockEnabling();
            emit amplifierSelected(slot);
            refreshEditors();
        }
        performStep(step);
    }
}

void TFormFondo::cajabaseLabelNombreKeyDown(int slot, const QString& name) {
    const TimerPause metering = pauseMetering();
    ops::GroupRequest request(ops::GroupOp::Rename);
    request.name = toRecordText(name);
    // A name the amplifier did not take goes back to the one it has.
    if (!runOnBox(slot, request)) box(slot)->showName(registry_.slot(slot));
}

bool TFormFondo::runOnBox(int slot, const ops::GroupRequest& request) {
    // A box acts on its own amplifier even while its status stream is silent: the frames go
    // out, and the amplifier's answer (or its absence) decides.
    ops::GroupRun run(registry_, {slot}, request);
    link_.RunGroup(run);
    const AmpSlot& s = registry_.slot(slot);
    if (AmpBox* b = box(slot)) {
        b->showMute(s.allMuted());
        b->showStandby(s.status.standby());
        b->showLock(s.locked());
        b->showMemories(registry_.bank(slot), s.currentMemory);
    }
    refreshEditors();
    const ops::GroupOutcome outcome = run.outcomes().front();
    if (outcome.result == ops::GroupResult::Succeeded) return true;
    // A box speaks of its one amplifier in the words its exchanges always used: a memory that
    // could not be read names the amplifier's address, any other silence is the plain time-out,
    // and a memory the amplifier did not take names the one it stays on.
    QString message;
    const bool recall = request.op == ops::GroupOp::Recall;
    if (outcome.result == ops::GroupResult::TimedOut && outcome.memoryNotRead)
        message = QStringLiteral("Timeout. Device IP: %1 is not responding")
                      .arg(QString::fromStdString(s.ipAddress));
    else if (outcome.result == ops::GroupResult::TimedOut)
        message = QStringLiteral("Timeout. Device is not responding");
    else if (outcome.result == ops::GroupResult::Refused && recall)
        message = QStringLiteral("%1 refused memory %2: it stays on memory %3.")
                      .arg(amplifierName(slot))
                      .arg(request.memory + 1, 2, 10, QLatin1Char('0'))
                      .arg(s.currentMemory + 1, 2, 10, QLatin1Char('0'));
    else
        message = QString::fromStdString(run.amplifierMessage(slot));
    log(QString::fromStdString(run.amplifierMessage(slot)));
    // The overlay would stand above the message.
    hud_.hide();
    dialogs_.information(message);
    return false;
}

void TFormFondo::cajabaseComboMemoryClosePopup(int slot, int chosen) {
    const TimerPause metering = pauseMetering();
    Pause(100);
    if (chosen < 0 || chosen == registry_.slot(slot).currentMemory) return;
    // The memory becomes current only once its settings were read and the amplifier took it
    // (or, its acknowledge lost, reports it as current); otherwise the box goes back to the
    // memory the amplifier is on.
    ops::GroupRequest request(ops::GroupOp::Recall);
    request.memory = chosen;
    hud_.showText(QStringLiteral("Loading Memory..."), this);
    if (registry_.demo()) Pause(1000);
    if (!runOnBox(slot, request)) return;
    hud_.hide();
    Pause(400);
}

void TFormFondo::cajabaseLabelPresetKeyDown(int slot, const QString& name) {
    const TimerPause metering = pauseMetering();
    ops::GroupRequest request(ops::GroupOp::RenameMemory);
    request.memory = registry_.slot(slot).currentMemory;
    request.name = toRecordText(name);
    // The box lists the name the amplifier's memory now has (the old one when it did not take
    // the new).
    runOnBox(slot, request);
}

void TFormFondo::cajabaseBLoadMemoryClick(int slot) {
    LoadMemoryFile(slot);
}

void TFormFondo::cajabaseBSaveMemoryClick(int slot) {
    SaveMemoryFile(slot);
}

namespace {
QString memoryFolder(const QString& workingFolder) {
    return QDir(workingFolder).filePath(QString::fromLatin1(kMemoryFolder)) + QLatin1Char('/');
}
const QString kMemoryFilter = QStringLiteral("Memory Files(*.mem *.MEM)");
} // namespace

void TFormFondo::LoadMemoryFile(int slot) {
    const TimerPause metering = pauseMetering();
    Pause(100);
    const AmpSlot& s = registry_.slot(slot);
    const QString path =
        dialogs_.openFile(QStringLiteral("Load Memory File"), memoryFolder(workingFolder_),
                          QString::fromLatin1(kMemorySuffix), kMemoryFilter);
    if (!path.isEmpty()) {
        const MemoryFileRead read = readMemoryFile(QDir::toNativeSeparators(path).toStdString());
        if (read.status != MemoryFileStatus::Ok) {
            // Nothing was taken from the file, so the amplifier is left as it is too.
            dialogs_.error(QStringLiteral("Error Loading Memory File"));
        } else {
            const MemoryBank before = registry_.bank(slot);
            registry_.record(slot, s.currentMemory) = read.image;
            hud_.showText(QStringLiteral("Loading Memory..."), this);
            sendMemories(slot, {s.currentMemory}, before, QStringLiteral("Load Memory File"));
            hud_.hide();
        }
    }
    refreshEditors();
    box(slot)->showMemories(registry_.bank(slot), s.currentMemory);
    Pause(400);
}

void TFormFondo::SaveMemoryFile(int slot) {
    const AmpSlot& s = registry_.slot(slot);
    const QString path =
        dialogs_.saveFile(QStringLiteral("Save Memory File"), memoryFolder(workingFolder_),
                          QString::fromLatin1(kMemorySuffix), kMemoryFilter);
    if (path.isEmpty()) return;
    if (!writeMemoryFile(path.toStdString(), registry_.record(slot, s.currentMemory)))
        dialogs_.error(QStringLiteral("Error Saving Memory File"));
    else
        events_->record(slot, "memory", eventlog::Severity::Info,
                        "memory file saved: " + path.toStdString());
}

Scene TFormFondo::slotsAsScene() const {
    Scene scene;
    for (int i = 0; i < Scene::kEntries; ++i) {
        const AmpSlot& s = registry_.slot(i);
        scene.entries[static_cast<std::size_t>(i)] = {s.sceneKey, s.boxX, s.boxY};
    }
    return scene;
}

void TFormFondo::LoadSceneFile() {
    const TimerPause metering = pauseMetering();
    QString path = sceneFileInAdvance_;
    sceneFileInAdvance_.clear();
    if (path.isEmpty()) {
        path = dialogs_.openFile(
            QStringLiteral("Load Scene File"),
            QDir(workingFolder_).filePath(QString::fromLatin1(kSceneFolder)) + QLatin1Char('/'),
            QString::fromLatin1(kSceneSuffix), QStringLiteral("Scene Files(*.scn *.SCN)"));
    }
    if (!path.isEmpty()) {
        Scene scene = slotsAsScene();
        scene.count = registry_.sceneCount();
        if (!readSceneFile(path.toStdString(), scene)) {
            dialogs_.error(QStringLiteral("Error Loading Scene File"));
        } else {
            for (int i = 0; i < Scene::kEntries; ++i) {
                const SceneEntry& e = scene.entries[static_cast<std::size_t>(i)];
                AmpSlot& s = registry_.slot(i);
                s.sceneKey = e.key;
                s.boxX = e.x;
                s.boxY = e.y;
            }
            registry_.setSceneCount(scene.count);
            EditScene->setText(fromRecordText(scene.comment));
            sceneName_ = QFileInfo(path).completeBaseName();
            setCaption();
            registry_.setSceneLoaded(true);
            events_->record(-1, "scene", eventlog::Severity::Info, "loaded: " + path.toStdString());
        }
    }
}

void TFormFondo::BSaveClick() {
    SaveSceneFile();
}

void TFormFondo::SaveSceneFile() {
    const TimerPause metering = pauseMetering();
    // The slots in use take their amplifier's MAC and their box's place; the others keep what
    // they held (a loaded scene's entries, or never saved). A scene slot whose amplifier was
    // not heard keeps its key, so the next start still finds that amplifier there.
    for (int i = 0; i < registry_.count(); ++i) {
        AmpSlot& s = registry_.slot(i);
        SceneEntry e{s.sceneKey, s.boxX, s.boxY};
        const QPoint at = box(i) ? box(i)->pos() : QPoint(s.boxX, s.boxY);
        if (s.present) {
            setSceneEntry(e, s.macAddress, at.x(), at.y());
        } else {
            e.x = at.x();
            e.y = at.y();
        }
        s.sceneKey = e.key;
        s.boxX = e.x;
        s.boxY = e.y;
    }
    const QString path = dialogs_.saveFile(
        QStringLiteral("Save Scene File"),
        QDir::toNativeSeparators(QDir(workingFolder_).filePath(QString::fromLatin1(kSceneFolder)) +
                                 QLatin1Char('/')),
        QString::fromLatin1(kSceneSuffix), QStringLiteral("Scene Files(*.scn *.SCN)"));
    if (!path.isEmpty()) {
        Scene scene = slotsAsScene();
        scene.comment = toRecordText(EditScene->text());
        scene.count = static_cast<std::uint8_t>(registry_.count());
        if (writeSceneFile(path.toStdString(), scene)) {
            registry_.setSceneCount(scene.count);
            events_->record(-1, "scene", eventlog::Severity::Info, "saved: " + path.toStdString());
        } else
            dialogs_.error(QStringLiteral("Error Saving Scene File"));
    }
}

void TFormFondo::cajabaseBsavememClick(int slot) {
    const TimerPause metering = pauseMetering();
    Pause(200);
    if (!registry_.demo()) {
        const int memory = registry_.slot(slot).currentMemory;
        const ops::Reply reply =
            replyOf(link_.QuietMemoryExchange(ExchangeState::SaveAck, slot, memory));
        if (const auto message = ops::saveMessage(reply, memory, amplifierName(slot).toStdString()))
            dialogs_.information(QString::fromStdString(*message));
    }
    Pause(1000);
}

void TFormFondo::cajabaseSBFindMouseDown(int slot, Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    // Metering stays paused while the button is held, until its release.
    findPause_.emplace(*TimerVU, closing_, meteringPauses_);
    Layout1->showFindHeld(slot, true);
    send(slot, [](CommandFrame& f) { buildSetFind(f, true); });
}

void TFormFondo::cajabaseSBFindMouseUp(int slot, Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    {
        const TimerPause metering = pauseMetering();
        Layout1->showFindHeld(slot, false);
        send(slot, [](CommandFrame& f) { buildSetFind(f, false); });
        Pause(100);
    }
    findPause_.reset();
}

void TFormFondo::cajabaseSBmuteClick(int slot) {
    const TimerPause metering = pauseMetering();
    // Muted as a whole only when every output is: otherwise MUTE mutes them all.
    runOnBox(slot, ops::GroupRequest(registry_.slot(slot).allMuted() ? ops::GroupOp::Unmute
                                                                     : ops::GroupOp::Mute));
    Pause(100);
}

void TFormFondo::cajabaseSBOnClick(int slot) {
    const TimerPause metering = pauseMetering();
    Pause(200);
    // The switch toggles the state the amplifier last reported (or acknowledged).
    runOnBox(slot,
             ops::GroupRequest(registry_.slot(slot).status.standby() ? ops::GroupOp::On
                                                                     : ops::GroupOp::Standby));
    Pause(500);
}

void TFormFondo::cajabaseImLockClick(int slot) {
    if (!factoryMode_) return;
    AmpSlot& s = registry_.slot(slot);
    s.lockState = s.locked() ? kLockUnlocked : kLockLocked;
    box(slot)->showLock(s.locked());
    applyLockEnabling();
}

} // namespace amp
