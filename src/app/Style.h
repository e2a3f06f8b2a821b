#pragma once
// The program's look: Fusion with a dark palette, and the drawn logo that the splash and the
// about window show.

#include <QPixmap>

class QApplication;

namespace amp {

void applyDarkStyle(QApplication& app);
QPixmap logoPixmap(int width, int height);

} // namespace amp
