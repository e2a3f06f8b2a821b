#pragma once
// ampdesk's windows, created and wired in one place: the main window, the mixer and the system
// window. main() and the window tests build them here alike, so a test meets the windows as a
// user does. MIXER and SYS show their windows; both windows are hidden with the editors when
// the main window closes, the system window also while the selected amplifier is locked.

#include "Fondo.h"
#include "Info.h"
#include "MonitorHost.h"
#include "Vu.h"

#include <QString>
#include <memory>

namespace amp {

class Dialogs;
class TFormHUD;
class TFormabout;
class TFormdialog;

struct DeskWindows {
    // The main window on hostAddress (empty: the one it chooses), and the two windows on it.
    DeskWindows(Dialogs& dialogs, TFormHUD& hud, TFormdialog& question, TFormabout& about,
                const QString& hostAddress = QString());
    ~DeskWindows();
    DeskWindows(const DeskWindows&) = delete;
    DeskWindows& operator=(const DeskWindows&) = delete;

    // Declared in the order they are built; they go in the reverse one.
    std::unique_ptr<TFormFondo> fondo;
    std::unique_ptr<MonitorHost> host; // the main window as the mixer and system window see it
    std::unique_ptr<TFormvu> mixer;
    std::unique_ptr<TFormInfo> system;
};

} // namespace amp
