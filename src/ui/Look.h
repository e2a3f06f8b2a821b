#pragma once
// What both programs set up alike: the dark Fusion look, the application's names and icon,
// the decimal separator taken from the locale, and the message when the host ports are held.

#include <QString>

class QApplication;

namespace amp::ui {

// Fusion with a dark palette, so black boxes and white texts read as designed.
void applyDarkLook(QApplication& app);

// The program's name and version, the desktop entry and icon it installs, and the dark look.
void setUpApplication(QApplication& app, const QString& program);

// The decimal separator for numbers typed and shown: the locale's when it is one ASCII
// character (',' or '.'), else '.' (a separator the 8-bit texts cannot hold, or none).
char decimalSeparatorFor(const QString& localePoint);
char localeDecimalSeparator();

// Another program holds the host ports: what `program` tells before it ends. `likelyHolder`
// names the program that usually does ("another ampdesk").
QString portsHeldText(const QString& program, const QString& likelyHolder);

} // namespace amp::ui
