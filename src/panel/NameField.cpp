/*
 * Draws a line edit that, while it has no focus, shows its text elided at the right within the
 * room the style leaves, and sets the whole text as tooltip only when elision cut something off.
 * textWidth feeds shownText, which both paintEvent and updateToolTip compare with text(). The
 * tooltip is refreshed whenever the text or the size changes.
 */
#include "NameField.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace amp {

namespace {
constexpr int kSideRoom = 2; // QLineEdit's own horizontal text margin
} // namespace

NameField::NameField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &NameField::updateToolTip);
}

int NameField::textWidth() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins m = textMargins();
    // Clamped at 0 so that a field narrower than its frame and margins elides to nothing instead
    // of passing a negative width.
    return std::max(0, r.width() - m.left() - m.right() - 2 * kSideRoom);
}

QString NameField::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, textWidth());
}

void NameField::updateToolTip() {
    setToolTip(shownText() == text() ? QString() : text());
}

void NameField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    updateToolTip();
}

void NameField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The key goes to the base class before the cursor is reset and focus is dropped. Losing focus
    // is what switches paintEvent to the elided drawing.
    QLineEdit::keyPressEvent(event); // emits returnPressed first
    if (enter) {
        setCursorPosition(0);
        clearFocus();
    }
}

void NameField::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (hasFocus() || shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    r = r.marginsRemoved(textMargins()).adjusted(kSideRoom, 0, -kSideRoom, 0);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(r, static_cast<int>(alignment()), shown);
}

} // namespace amp
