#pragma once
// A text shown whole in a fixed width: the widget's font, smaller when the text needs it.

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace amp {

// `font` at the largest point size from `largest` down to `smallest` (one point at a time) at
// which `text` is at most `width` pixels wide; `smallest` when none is.
inline QFont fittedFont(QFont font, const QString& text, int width, int largest, int smallest) {
    for (int points = largest; points >= smallest; --points) {
        font.setPointSize(points);
        if (QFontMetrics(font).horizontalAdvance(text) <= width) break;
    }
    return font;
}

} // namespace amp
