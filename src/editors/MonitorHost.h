#pragma once
// What the mixer and the system window need from the program around them: the amplifiers
// (registry, with the selected one) and the link to them, the few operations that reach past a
// window (the undo history, the boxes, the memory transfers, the event log) and the signals they
// redraw on. The program implements it once; the windows never see the main window. It sits
// with the editors: the windows' changes are steps of the editors' undo history.

#include "EditHistory.h"

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace amp {

class AmpRegistry;
class DeviceLink;
struct MemoryBank;

class MonitorHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AmpRegistry& registry() = 0;
    virtual DeviceLink& link() = 0;
    // Every window that shows the selected amplifier redraws (refreshRequested).
    virtual void refreshAll() = 0;
    // One step of slot's undo history, `before` the change, carried by `messages`.
    virtual void recordStep(int slot, const SlotState& before,
                            const std::vector<StepMessage>& messages) = 0;
    // Undoes (redo: redoes) the selected amplifier's last step.
    virtual void undoStep(bool redo) = 0;
    // The slot's box shows its mutes, or its memory names, as the registry now holds them.
    virtual void showMutes(int slot) = 0;
    virtual void showMemories(int slot) = 0;
    // Factory mode: the preset lock markers can be changed.
    virtual bool factoryMode() const = 0;
    // The folder the Presets and Libraries folders are in.
    virtual QString workingFolder() const = 0;
    // The metering stays stopped while the returned handle lives; then it runs again as before.
    using MeteringPause = std::shared_ptr<void>;
    [[nodiscard]] virtual MeteringPause pauseMetering() = 0;
    // Sends `memories` of slot to its amplifier with the progress overlay showing, then
    // activates the current memory; what the amplifier did not store is read back and named in
    // one message. True when every memory was acknowledged.
    virtual bool sendMemories(int slot, const std::vector<int>& memories, const MemoryBank& before,
                              const QString& what) = 0;
    // Reads all memories of slot into the registry; false (with a message) when one failed.
    virtual bool readAllMemories(int slot) = 0;
    // A memory event of slot's in the event log ("Save Preset File: ...").
    virtual void logMemoryEvent(int slot, const std::string& text) = 0;

signals:
    // The selected amplifier or its record changed: redraw.
    void refreshRequested();
    // One metering round ended: the selected amplifier's status record is new.
    void meteringTick();
    // The selected amplifier's lock was applied to the windows.
    void lockApplied(bool locked);
    // A step of slot's history was undone or redone.
    void historyApplied(int slot);
};

} // namespace amp
