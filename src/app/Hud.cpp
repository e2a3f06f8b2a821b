/*
 * Draws the progress overlay: a frameless, always-on-top tool window that takes neither focus nor
 * input, with a spinning indicator above a wrapping label. showText sets the label, centres the
 * panel over a visible window or the primary screen, and shows it. setText refits the font through
 * fitText and emits textChanged. Shows and hides made by the program emit shownChanged.
 */
#include "Hud.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

namespace amp {

Indicator::Indicator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void Indicator::showEvent(QShowEvent*) {
    // The spinner ticks only while shown, every 60 ms; the guard keeps a second show from starting
    // a second timer.
    if (!timer_) timer_ = startTimer(60);
}

void Indicator::hideEvent(QHideEvent*) {
    if (timer_) killTimer(timer_);
    timer_ = 0;
}

void Indicator::timerEvent(QTimerEvent*) {
    // 30 degrees per tick, so a full turn takes 12 ticks, or 720 ms.
    angle_ = (angle_ + 30) % 360;
    update();
}

void Indicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle_);
    // Twelve spokes, with alpha rising from 0.15 to 1.0. For the 40 by 40 indicator r is 20, so
    // each spoke runs from 10 to 18 pixels out with a 4-pixel pen.
    const qreal r = std::min(width(), height()) / 2.0;
    for (int k = 0; k < 12; ++k) {
        QColor c(Qt::white);
        c.setAlphaF(0.15 + 0.85 * k / 11.0);
        p.setPen(QPen(c, r / 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.5), QPointF(0, -r * 0.9));
        p.rotate(30);
    }
}

TFormHUD::TFormHUD(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
    setObjectName(QStringLiteral("TFormHUD"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(396, 138);
    Indicador = new Indicator(this);
    Indicador->setObjectName(QStringLiteral("Indicador"));
    Indicador->setGeometry(178, 18, 40, 40);
    Label1 = new QLabel(QStringLiteral("Loading"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 70, 376, 50);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    fitText();
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
}

void TFormHUD::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 60% opacity applies only to this painter's grey panel; the label paints itself at full
    // strength.
    p.setOpacity(0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x69, 0x69, 0x69));
    p.drawRoundedRect(rect(), 10, 10);
}

// The label's font: 18 points, smaller until the text, wrapped at spaces, fits the label
// (a long address has no space to wrap at).
void TFormHUD::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on a restore, so only the
    // program's own shows and hides are reported.
    if (!event->spontaneous()) emit shownChanged(true);
}

void TFormHUD::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) emit shownChanged(false);
}

void TFormHUD::fitText() {
    QFont f = Label1->font();
    const QRect room = Label1->contentsRect();
    // Tries sizes from 18 points down and stops at the first whose wrapped bounding box fits the
    // label. If none fits, the last size set, 8 points, stays.
    for (int points = kTextPoints; points >= kSmallestTextPoints; --points) {
        f.setPointSize(points);
        const QRect needed = QFontMetrics(f).boundingRect(
            room, static_cast<int>(Qt::AlignCenter | Qt::TextWordWrap), Label1->text());
        if (room.contains(needed)) break;
    }
    Label1->setFont(f);
}

void TFormHUD::setText(const QString& text) {
    // Setting the same text again neither refits nor emits textChanged.
    if (text == Label1->text()) return;
    Label1->setText(text);
    fitText();
    emit textChanged(text);
}

QString TFormHUD::text() const {
    return Label1->text();
}

void TFormHUD::showText(const QString& text, const QWidget* over) {
    setText(text);
    QRect area;
    if (over && over->isVisible()) {
        area = over->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // Example: over a window whose frame is 800 by 600 at (100,100), QRect::center gives
    // (499,399), and the 396 by 138 panel moves to (301,330). With no valid area the position is
    // left as it was.
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

} // namespace amp
