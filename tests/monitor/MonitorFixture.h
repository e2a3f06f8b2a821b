#pragma once
// ampdesk's windows as the program builds them, with the mixer and the system window created
// before start-up (so they follow its first refresh), scripted dialogs and the loopback host.

#include "About.h"
#include "Dialog.h"
#include "Fondo.h"
#include "Hud.h"
#include "Info.h"
#include "ScriptedDialogs.h"
#include "Vu.h"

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
    std::unique_ptr<TFormFondo> fondo;
    std::unique_ptr<TFormvu> vu;
    std::unique_ptr<TFormInfo> info;

    // StartChoice::Scene loads sceneFile, as --start scene=FILE gives it.
    explicit MonitorFixture(StartChoice startAnswer, bool factoryMode = false,
                            const QString& sceneFile = QString()) {
        QObject::connect(&hud, &TFormHUD::textChanged, [this](const QString& text) {
            if (hud.isVisible()) shownHudTexts.append(text);
        });
        fondo = std::make_unique<TFormFondo>(dialogs, hud, question, about,
                                             QStringLiteral("127.0.0.1"));
        vu = std::make_unique<TFormvu>(*fondo);
        info = std::make_unique<TFormInfo>(*fondo, dialogs);
        fondo->setFactoryMode(factoryMode);
        if (!sceneFile.isEmpty()) fondo->setSceneFileInAdvance(sceneFile);
        question.answerInAdvance(startAnswer);
        fondo->StartUp();
    }
    ~MonitorFixture() {
        info.reset();
        vu.reset();
    }

    AmpRegistry& registry() { return fondo->registry(); }
    AmpBox* box(int i) const { return fondo->box(i); }
};

} // namespace amp::test
