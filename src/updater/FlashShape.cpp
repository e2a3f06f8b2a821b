/*
 * A widget that paints one circle or rectangle in ARGB fill and rim colours, repainting only when
 * those colours change.
 */
#include "FlashShape.h"

#include <QPainter>

namespace amp {

FlashShape::FlashShape(Form form, std::uint32_t fill, std::uint32_t stroke, QWidget* parent)
    : QWidget(parent), form_(form), fill_(fill), stroke_(stroke) {}

void FlashShape::setColours(std::uint32_t fill, std::uint32_t stroke) {
    // Unchanged colours schedule no repaint.
    if (fill == fill_ && stroke == stroke_) return;
    fill_ = fill;
    stroke_ = stroke;
    update();
}

void FlashShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(stroke_), 1.5));
    p.setBrush(QColor::fromRgba(fill_));
    // Inset by one pixel so the 1.5-pixel pen is not clipped at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (form_ == Form::Circle)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

} // namespace amp
