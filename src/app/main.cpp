// ampdesk: the control application. Windows are created once here (DeskWindows) and live until
// the end; the splash hands over to the main window, which runs the start-up sequence.
#include "About.h"
#include "CommandLine.h"
#include "DeskWindows.h"
#include "Dialog.h"
#include "EventRecorder.h"
#include "Hud.h"
#include "LoggingDialogs.h"
#include "Look.h"
#include "MessageDialogs.h"
#include "Password.h"
#include "Splash.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace amp;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const StartOptions options = parseCommandLine(args);
    if (!options.error.empty()) {
        // One line that names what is wrong; --help gives the whole usage.
        std::cerr << "ampdesk: " << options.error << " (see ampdesk --help)\n";
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << "ampdesk " << kVersionText << '\n';
        return 0;
    }

    QApplication app(argc, argv);
    ui::setUpApplication(app, QStringLiteral("ampdesk"));
    app.setQuitOnLastWindowClosed(false);

    MessageDialogs dialogs;
    if (options.documents) {
        // The menu's start: the working folder is ampdesk's own in the documents folder.
        std::string error;
        const auto folder = prepareDocumentsFolder(
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString(),
            error);
        if (!folder.empty() && !QDir::setCurrent(QString::fromStdString(folder.string())))
            error = "cannot change into " + folder.string();
        if (!error.empty())
            dialogs.error(QStringLiteral("The ampdesk folder in your documents folder cannot be "
                                         "used (%1). Files are kept in %2.")
                              .arg(QString::fromStdString(error), QDir::currentPath()));
    }

    // Every message shown from here on is an event of the log too.
    eventlog::LoggingDialogs logged(dialogs);
    TFormHUD hud;
    TFormPassword password;
    TFormabout about;
    TFormdialog question;
    question.answerInAdvance(options.start);

    // Choices of the view (the overview or the boxes) kept from one run to the next.
    QSettings settings(QStringLiteral("ampdesk"), QStringLiteral("ampdesk"));
    std::unique_ptr<DeskWindows> windows;
    const QString host = QString::fromStdString(options.hostAddress);
    TFormSplash splash(
        password,
        [&](bool factoryMode) {
            windows = std::make_unique<DeskWindows>(logged, hud, question, about, host);
            TFormFondo* fondo = windows->fondo.get();
            logged.setRecorder(&fondo->events());
            dialogs.setParent(fondo);
            QObject::connect(fondo, &TFormFondo::applicationEnding, &app, &QApplication::quit,
                             Qt::QueuedConnection);
            fondo->setFactoryMode(factoryMode);
            fondo->setFastScan(options.fastScan);
            fondo->rememberViewIn(&settings);
            fondo->setupRemote(RemoteSettings{
                QString::fromStdString(options.webRemoteAddress), options.webRemotePort,
                QString::fromStdString(options.webPin), options.webRemoteReadOnly});
            if (options.start == StartChoice::Scene)
                fondo->setSceneFileInAdvance(QString::fromStdString(options.sceneFile));
            fondo->StartUp();
        },
        options.factoryMode);
    QObject::connect(&splash, &TFormSplash::closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (options.noSplash) {
        splash.skipWait();
    } else {
        splash.show();
        splash.activateWindow();
        splash.setFocus();
    }
    const int rc = app.exec();
    // The event recorder goes with the main window: the message dialogs stop using it first.
    logged.setRecorder(nullptr);
    windows.reset();
    return rc;
}
