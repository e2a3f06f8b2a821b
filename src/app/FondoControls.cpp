// The controls of an amplifier box: selection, rename, memory choice and rename, memory files,
// Save Changes, FIND, MUTE, standby and the factory lock image.
#include "Dialogs.h"
#include "Fondo.h"
#include "Hud.h"
#include "MemoryFile.h"
#include "SceneFile.h"
#include "TextBridge.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

namespace amp {

void TFormFondo::cajabaseledSelClick(int slot) {
    Pause(200);
    for (int i = 0; i < registry_.count(); ++i)
        if (present(i)) send(i, [](CommandFrame& f) { buildSetSelected(f, false); });
    if (AmpBox* previous = box(registry_.selected())) previous->showSelected(false);
    registry_.setSelected(slot);
    box(slot)->showSelected(true);
    applyLockEnabling();
    emit amplifierSelected(slot);
    refreshEditors();
    send(slot, [](CommandFrame& f) { buildSetSelected(f, true); });
    testGenerator_.on = false;
    sendTestGenerator();
    Pause(200);
}

void TFormFondo::cajabaseLabelNombreKeyDown(int slot) {
    AmpSlot& s = registry_.slot(slot);
    s.deviceName = toRecordText(box(slot)->LabelNombre->text());
    buildSetDeviceName(link_.frame(), s.deviceName);
    link_.SendCommand(FrameKind::Command, slot);
    refreshEditors();
}

void TFormFondo::cajabaseComboMemoryClosePopup(int slot) {
    const TimerPause metering = pauseMetering();
    Pause(100);
    AmpSlot& s = registry_.slot(slot);
    AmpBox* b = box(slot);
    const int chosen = b->ComboMemory->currentIndex();
    if (chosen < 0 || chosen == s.currentMemory) return;
    s.currentMemory = static_cast<std::uint8_t>(chosen);
    const bool demo = registry_.demo();
    if (!demo) link_.ReadMemory(slot, chosen);
    hud_.showText(QStringLiteral("Loading Memory..."), this);
    if (demo) Pause(1000);
    refreshEditors();
    if (!demo) link_.ActivateMemory(slot, chosen);
    hud_.hide();
    b->LabelPreset->setText(fromRecordText(registry_.record(slot, chosen).name()));
    Pause(400);
}

void TFormFondo::cajabaseLabelPresetKeyDown(int slot) {
    AmpSlot& s = registry_.slot(slot);
    MemoryImage& record = registry_.record(slot, s.currentMemory);
    record.setName(toRecordText(box(slot)->LabelPreset->text()));
    buildSetMemoryName(link_.frame(), record);
    box(slot)->showMemories(registry_.bank(slot), s.currentMemory);
    if (!registry_.demo()) link_.SendCommand(FrameKind::Command, slot);
    refreshEditors();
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
            registry_.record(slot, s.currentMemory) = read.image;
            hud_.showText(QStringLiteral("Loading Memory..."), this);
            if (!registry_.demo()) {
                link_.WriteMemory(slot, s.currentMemory);
                link_.ActivateMemory(slot, s.currentMemory);
            }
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
        if (writeSceneFile(path.toStdString(), scene))
            registry_.setSceneCount(scene.count);
        else
            dialogs_.error(QStringLiteral("Error Saving Scene File"));
    }
}

void TFormFondo::cajabaseBsavememClick(int slot) {
    const TimerPause metering = pauseMetering();
    Pause(200);
    if (!registry_.demo()) link_.SaveMemory(slot, registry_.slot(slot).currentMemory);
    Pause(1000);
}

void TFormFondo::cajabaseSBFindMouseDown(int slot, Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    // Metering stays paused while the button is held, until its release.
    findPause_.emplace(*TimerVU, closing_);
    box(slot)->SBFind->setFill(colour::Green);
    send(slot, [](CommandFrame& f) { buildSetFind(f, true); });
}

void TFormFondo::cajabaseSBFindMouseUp(int slot, Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    {
        const TimerPause metering = pauseMetering();
        box(slot)->SBFind->setFill(colour::DimGray);
        send(slot, [](CommandFrame& f) { buildSetFind(f, false); });
        Pause(100);
    }
    findPause_.reset();
}

void TFormFondo::cajabaseSBmuteClick(int slot) {
    const TimerPause metering = pauseMetering();
    AmpSlot& s = registry_.slot(slot);
    // Muted as a whole only when every output is: otherwise MUTE mutes them all.
    const bool mute = !s.allMuted();
    s.mutes.fill(mute);
    box(slot)->showMute(s.allMuted());
    for (int ch = 0; ch < 4; ++ch)
        send(slot, [&](CommandFrame& f) { buildSetChannelEnable(f, ch, !s.mutes[ch]); });
    refreshEditors();
    Pause(100);
}

void TFormFondo::cajabaseSBOnClick(int slot) {
    const TimerPause metering = pauseMetering();
    Pause(200);
    StatusRecord& status = registry_.slot(slot).status;
    // The switch toggles the state the amplifier last reported (or was last sent).
    const std::uint8_t value = status.standby() ? 0 : 1;
    status.setStandbyByte(value);
    box(slot)->showStandby(status.standby());
    send(slot, [&](CommandFrame& f) { buildSetStandby(f, value); });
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
