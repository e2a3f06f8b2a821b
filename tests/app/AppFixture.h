#pragma once
// The windows of ampdesk as a test builds them: scripted message dialogs, the question dialog
// answered in advance, and the main window on the loopback host address.

#include "About.h"
#include "Dialog.h"
#include "Fondo.h"
#include "Hud.h"
#include "ScriptedDialogs.h"

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace amp::test {

// The simulator's options for a window test: announcing every 20 ms (inside the scaled
// discovery window) and its boot loader on an unprivileged port, then `extra`.
inline std::vector<std::string> windowSimArgs(std::vector<std::string> extra) {
    std::vector<std::string> args{"--announce-interval", "20", "--boot-port", "6969"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

struct AppFixture {
    ScriptedDialogs dialogs;
    TFormHUD hud;
    TFormdialog question;
    TFormabout about;
    QStringList hudTexts;
    std::unique_ptr<TFormFondo> fondo;

    // StartChoice::Scene takes the file from openAnswers (the file dialog).
    explicit AppFixture(StartChoice startAnswer, bool factoryMode = false,
                        const QStringList& openAnswers = {}) {
        dialogs.openAnswers = openAnswers;
        QObject::connect(&hud, &TFormHUD::textChanged,
                         [this](const QString& t) { hudTexts.append(t); });
        fondo = std::make_unique<TFormFondo>(dialogs, hud, question, about,
                                             QStringLiteral("127.0.0.1"));
        fondo->setFactoryMode(factoryMode);
        question.answerInAdvance(startAnswer);
        fondo->StartUp();
    }

    AmpBox* box(int i) const { return fondo->box(i); }
};

} // namespace amp::test
