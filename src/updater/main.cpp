// ampflash: the updater. One window and its password prompt, created once and kept until the
// end.
#include "FirmwareImages.h"
#include "FlashCommandLine.h"
#include "FlashDialogs.h"
#include "FlashLink.h"
#include "Look.h"
#include "PasswordDialog.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace amp;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const FlashOptions options = parseFlashCommandLine(args);
    if (!options.error.empty()) {
        // One line that names what is wrong; --help gives the whole usage.
        std::cerr << "ampflash: " << options.error << " (see ampflash --help)\n";
        return 2;
    }
    if (options.help) {
        std::cout << flashUsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "ampflash " << FlashOptions::kVersion << '\n';
        return 0;
    }

    QApplication app(argc, argv);
    ui::setUpApplication(app, QStringLiteral("ampflash"));
    FlashOptions started = options;
    // An installed ampflash started outside a folder of firmware files (from the menu, in the
    // home folder) takes the ones installed with it.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/../share/ampflash/firmware"));
    started.firmwareFolder =
        chooseFirmwareFolder(QDir::currentPath().toStdString(), installed.toStdString()).string();
    std::cerr << "ampflash: firmware folder " << started.firmwareFolder << '\n';

    FlashLink link(ui::localeDecimalSeparator());
    link.setResetPort(static_cast<quint16>(options.bootPort));
    flash::FlashDialogs dialogs;
    flash::TFormPassword password;
    flash::TForm1 form(link, dialogs, password, started);
    dialogs.setParent(&form);
    QObject::connect(&form, &flash::TForm1::programClosing, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    form.show();
    return app.exec();
}
