/*
 * Draws the program's logo into a transparent pixmap of any size, and installs the dark look
 * through ui::applyDarkLook.
 */
#include "Style.h"

#include "Look.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace amp {

void applyDarkStyle(QApplication& app) {
    ui::applyDarkLook(app);
}

QPixmap logoPixmap(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A stylised output waveform in a ring, then the maker's name.
    const int ring = height * 2 / 3;
    const QRectF circle((width - ring) / 2.0, 2, ring, ring);
    QLinearGradient g(circle.topLeft(), circle.bottomRight());
    g.setColorAt(0, QColor(0xFF, 0x8C, 0x00));
    g.setColorAt(1, QColor(0xC0, 0x30, 0x10));
    p.setPen(QPen(QBrush(g), ring / 12.0));
    p.setBrush(Qt::NoBrush);
    // The pen is ring/12 wide and the ellipse is inset by ring/20 on each side, so the stroke
    // stays inside the circle's square.
    p.drawEllipse(circle.adjusted(ring / 20.0, ring / 20.0, -ring / 20.0, -ring / 20.0));
    QPainterPath wave;
    const qreal cy = circle.center().y();
    const qreal w = circle.width() * 0.6;
    const qreal x0 = circle.center().x() - w / 2;
    wave.moveTo(x0, cy);
    for (int k = 0; k <= 48; ++k) {
        const qreal t = k / 48.0;
        // The factor 1 - |2t - 1| is 0 at both ends and 1 in the middle, so the wave starts and
        // ends on the centre line.
        wave.lineTo(x0 + w * t,
                    cy - std::sin(t * 6.283 * 2) * ring * 0.22 * (1 - std::abs(2 * t - 1)));
    }
    p.setPen(QPen(Qt::white, ring / 16.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave);
    QFont f = p.font();
    f.setBold(true);
    f.setLetterSpacing(QFont::PercentageSpacing, 130);
    // The largest size that fits under the ring and within the width.
    const QString name = QStringLiteral("VORNU");
    // For 240 by 200 the search starts at 61 pixels and steps down until the name fits in 232; if
    // no size fits, the font is left at 9.
    for (int size = std::max(10, height - ring - 6); size > 8; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(name) <= width - 8) break;
    }
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, ring + 2, width, height - ring - 2), Qt::AlignCenter, name);
    return pixmap;
}

} // namespace amp
