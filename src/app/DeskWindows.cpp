/*
 * Creates ampdesk's three windows and wires them together. FondoMonitorHost adapts the main window
 * to the MonitorHost interface that the mixer and system window work through. It forwards their
 * calls to the main window, its device or its boxes, and relays the main window's signals as its
 * own. DeskWindows builds the main window, then that host, then the two windows on it, registers
 * them with the main window and connects the buttons that show them.
 */
#include "DeskWindows.h"

#include "AmpBox.h"
#include "EventRecorder.h"
#include "Hud.h"
#include "Out.h"

#include <QPushButton>

namespace amp {

namespace {

// The main window behind the mixer's and the system window's interface.
class FondoMonitorHost final : public MonitorHost {
public:
    // The device's signal is connected only if the main window has a device when the host is
    // built.
    explicit FondoMonitorHost(TFormFondo& fondo) : fondo_(fondo) {
        connect(&fondo_, &TFormFondo::editorsRefreshRequested, this,
                &MonitorHost::refreshRequested);
        connect(&fondo_, &TFormFondo::meteringTick, this, &MonitorHost::meteringTick);
        connect(&fondo_, &TFormFondo::lockApplied, this, &MonitorHost::lockApplied);
        if (TFormDevice* device = fondo_.device())
            connect(device, &TFormDevice::historyApplied, this, &MonitorHost::historyApplied);
    }

    AmpRegistry& registry() override { return fondo_.registry(); }
    DeviceLink& link() override { return fondo_.link(); }
    void refreshAll() override { fondo_.refreshEditors(); }
    void recordStep(int slot, const SlotState& before,
                    const std::vector<StepMessage>& messages) override {
        // Without a device, recording and undoing steps do nothing.
        if (TFormDevice* device = fondo_.device()) device->recordStep(slot, before, messages);
    }
    void undoStep(bool redo) override {
        if (TFormDevice* device = fondo_.device()) device->undoStep(redo);
    }
    void showMutes(int slot) override {
        // A slot without a box shows nothing.
        if (AmpBox* box = fondo_.box(slot)) box->showMute(fondo_.registry().slot(slot).allMuted());
    }
    void showMemories(int slot) override {
        if (AmpBox* box = fondo_.box(slot))
            box->showMemories(fondo_.registry().bank(slot),
                              fondo_.registry().slot(slot).currentMemory);
    }
    bool factoryMode() const override { return fondo_.factoryMode(); }
    QString workingFolder() const override { return fondo_.workingFolder(); }
    MeteringPause pauseMetering() override {
        // The TimerPause is held through a shared_ptr, so the returned MeteringPause can be copied
        // while a single TimerPause exists.
        return std::shared_ptr<TimerPause>(new TimerPause(fondo_.pauseMetering()));
    }
    bool sendMemories(int slot, const std::vector<int>& memories, const MemoryBank& before,
                      const QString& what) override {
        TFormHUD& hud = fondo_.hud();
        // Shows the HUD again with its current text over the main window while the memories are
        // sent, and hides it afterwards whatever the result.
        hud.showText(hud.text(), &fondo_);
        const bool complete = fondo_.sendMemories(slot, memories, before, what);
        hud.hide();
        return complete;
    }
    bool readAllMemories(int slot) override { return fondo_.readAllMemories(slot); }
    void logMemoryEvent(int slot, const std::string& text) override {
        fondo_.events().record(slot, "memory", eventlog::Severity::Info, text);
    }

private:
    // A reference: the main window must outlive this host. DeskWindows declares fondo before host,
    // so the host is destroyed first.
    TFormFondo& fondo_;
};

void showAndRaise(QWidget* window) {
    window->show();
    window->raise();
}

} // namespace

// The initialisation order matters: host needs *fondo, and mixer and system need *host.
DeskWindows::DeskWindows(Dialogs& dialogs, TFormHUD& hud, TFormdialog& question, TFormabout& about,
                         const QString& hostAddress)
    : fondo(std::make_unique<TFormFondo>(dialogs, hud, question, about, hostAddress)),
      host(std::make_unique<FondoMonitorHost>(*fondo)), mixer(std::make_unique<TFormvu>(*host)),
      system(std::make_unique<TFormInfo>(*host, dialogs)) {
    fondo->registerEditorWindow(mixer.get(), false);
    // Both windows are registered as editor windows of the main window; only the system window
    // passes true.
    fondo->registerEditorWindow(system.get(), true);
    // Using the window as the context object drops the connection if the window is destroyed
    // before the button.
    QObject::connect(fondo->Bvumeters, &QPushButton::clicked, mixer.get(),
                     [w = mixer.get()] { showAndRaise(w); });
    QObject::connect(fondo->BInfo, &QPushButton::clicked, system.get(),
                     [w = system.get()] { showAndRaise(w); });
}

// Defined here, where the member types are complete; the members are destroyed in reverse order of
// declaration.
DeskWindows::~DeskWindows() = default;

} // namespace amp
