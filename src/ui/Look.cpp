/*
 * Sets up what both programs share: the Fusion style with a fixed dark palette, the application's
 * name, version, desktop name and theme icon, a one-character decimal separator from the system
 * locale, and the text shown when the amplifier ports are taken. setUpApplication applies the dark
 * look last, after the names and icon are set.
 */
#include "Look.h"

#include "AmpVersion.h"
#include "MessageIndex.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>

namespace amp::ui {

void applyDarkLook(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    const QColor window(0x1E, 0x1F, 0x22);
    const QColor disabled(0x70, 0x70, 0x70);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x14, 0x15, 0x17));
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(0x34, 0x36, 0x3A));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(0x00, 0x8C, 0xD0));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x00, 0xBF, 0xFF));
    // Disabled texts get a grey of their own. The colours above are set for every colour group, so
    // without these lines disabled items would look enabled.
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    app.setPalette(p);
}

void setUpApplication(QApplication& app, const QString& program) {
    QApplication::setApplicationName(program);
    QApplication::setApplicationVersion(
        QString::fromLatin1(kVersionText.data(), static_cast<qsizetype>(kVersionText.size())));
    QGuiApplication::setDesktopFileName(program);
    // The icon the package installs into the icon theme (none in a build folder).
    QApplication::setWindowIcon(QIcon::fromTheme(program));
    applyDarkLook(app);
}

// Only a single printable ASCII character (codes 33 to 126) is kept; a comma, for example, stays
// ','. An empty text, a two-character separator, a space or a non-ASCII character falls back to
// '.'.
char decimalSeparatorFor(const QString& localePoint) {
    return localePoint.size() == 1 && localePoint.at(0).unicode() > 32 &&
                   localePoint.at(0).unicode() < 127
               ? static_cast<char>(localePoint.at(0).unicode())
               : '.';
}

char localeDecimalSeparator() {
    return decimalSeparatorFor(QLocale::system().decimalPoint());
}

QString portsHeldText(const QString& program, const QString& likelyHolder) {
    return QStringLiteral("Another program holds the amplifier ports (UDP %1, %2 and %3), probably "
                          "%4. Close it and start %5 again.")
        .arg(port::kDiscovery)
        .arg(port::kCommandHost)
        .arg(port::kMeteringHost)
        .arg(likelyHolder, program);
}

} // namespace amp::ui
