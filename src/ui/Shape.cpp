/*
 * Paints a filled, stroked circle, rounded rectangle or rectangle on a transparent widget and
 * forwards mouse presses, moves and releases as signals. The colour setters repaint only when a
 * value changes.
 */
#include "Shape.h"

#include <QMouseEvent>
#include <QPainter>

namespace amp {

Shape::Shape(Form form, QWidget* parent) : QWidget(parent), form_(form) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Shape::setColours(std::uint32_t fill, std::uint32_t stroke) {
    if (fill == fill_ && stroke == stroke_) return;
    fill_ = fill;
    stroke_ = stroke;
    update();
}

void Shape::setFill(std::uint32_t fill) {
    setColours(fill, stroke_);
}

void Shape::setStrokeWidth(qreal width) {
    strokeWidth_ = width;
    update();
}

void Shape::setRadius(int radius) {
    radius_ = radius;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen{QColor::fromRgba(stroke_)};
    pen.setWidthF(strokeWidth_);
    p.setPen(strokeWidth_ > 0 ? pen : QPen(Qt::NoPen));
    p.setBrush(QColor::fromRgba(fill_));
    // The rectangle is inset by half the stroke width so the whole stroke stays inside the widget.
    // With width 2 on a 20×20 widget, the shape spans 1 to 19.
    const qreal half = strokeWidth_ / 2;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    switch (form_) {
    case Form::Circle:
        p.drawEllipse(r);
        break;
    case Form::RoundRect:
        p.drawRoundedRect(r, radius_, radius_);
        break;
    case Form::Rect:
        p.drawRect(r);
        break;
    }
}

void Shape::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->button(), event->position().toPoint());
}

void Shape::mouseMoveEvent(QMouseEvent* event) {
    emit moved(event->position().toPoint());
}

void Shape::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit released(event->button(), pos);
    // clicked needs a left-button release inside the widget, so dragging off before releasing
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(pos)) emit clicked();
}

} // namespace amp
