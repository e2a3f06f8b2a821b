#pragma once
// ampdesk's windows as the program builds them (DeskWindows), with scripted dialogs that record
// their folders and filters, and the loopback host.

#include "About.h"
#include "DeskWindows.h"
#include "Dialog.h"
#include "Hud.h"
#include "ScriptedDialogs.h"

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace amp::test {

// The simulator's options for a window test: quick announcements, the boot loader on a port
// that needs no privilege.
inline std::vector<std::string> simArgs(std::vector<std::string> extra) {
    std::vector<std::string> args{"--announce-interval", "20", "--boot-port", "6969"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Records the folders and filters the file dialogs were given, too.
class RecordingDialogs : public ScriptedDialogs {
public:
    QStringList folders;
    QStringList filters;
    QString openFile(const QString& title, const QString& folder, const QString& suffix,
                     const QString& filter) override {
        folders << folder;
        filters << filter;
        return ScriptedDialogs::openFile(title, folder, suffix, filter);
    }
    QString saveFile(const QString& title, const QString& folder, const QString& suffix,
                     const QString& filter) override {
        folders << folder;
        filters << filter;
        return ScriptedDialogs::saveFile(title, folder, suffix, filter);
    }
};

struct MonitorFixture {
    RecordingDialogs dialogs;
    TFormHUD hud;
    TFormdialog question;
    TFormabout about;
    QStringList shownHudTexts; // overlay texts set while the overlay was showing
    DeskWindows windows{dialogs, hud, question, about, QStringLiteral("127.0.0.1")};
    std::unique_ptr<TFormFondo>& fondo = windows.fondo;
    std::unique_ptr<TFormvu>& vu = windows.mixer;
    std::unique_ptr<TFormInfo>& info = windows.system;

    // StartChoice::Scene loads sceneFile, as --start scene=FILE gives it.
    explicit MonitorFixture(StartChoice startAnswer, bool factoryMode = false,
                            const QString& sceneFile = QString()) {
        QObject::connect(&hud, &TFormHUD::textChanged, [this](const QString& text) {
            if (hud.isVisible()) shownHudTexts.append(text);
        });
        fondo->setFactoryMode(factoryMode);
        if (!sceneFile.isEmpty()) fondo->setSceneFileInAdvance(sceneFile);
        question.answerInAdvance(startAnswer);
        fondo->StartUp();
    }

    AmpRegistry& registry() { return fondo->registry(); }
    AmpBox* box(int i) const { return fondo->box(i); }
};

} // namespace amp::test
