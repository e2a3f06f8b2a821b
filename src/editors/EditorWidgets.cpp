/*
 * Works out where the two editor windows open, sends an editor window's undo and redo keys to one
 * callback even while a line edit has the keyboard, and paints the channel marker and the lock
 * cover. HistoryKeys catches the keys twice: as window shortcuts, and through an event filter on
 * the line edits, which would otherwise keep the keys for their own text undo.
 */
#include "EditorWidgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace amp {

// Example: a 1920 pixel wide area with an 800 pixel output and a 700 pixel input needs 800 + 700 +
// 36 = 1536, which fits, so the output goes to x = 192 and the input to 192 + 800 + 24 = 1016.
EditorPlaces editorPlaces(const QRect& screen, const QSize& output, const QSize& input) {
    // Room for the window frames the window system adds around each.
    constexpr int kFrame = 12;
    const int width = output.width() + input.width() + 3 * kFrame;
    if (width <= screen.width()) {
        const int left = screen.left() + (screen.width() - width) / 2;
        const auto top = [&](const QSize& s) {
            return screen.top() + std::max(0, (screen.height() - s.height()) / 2);
        };
        return {QPoint(left, top(output)), QPoint(left + output.width() + 2 * kFrame, top(input))};
    }
    // The input's frame ends at the area's bottom right corner; the std::max calls keep its corner
    // inside the area when the input is larger than the area.
    const QPoint input0(screen.right() + 1 - input.width() - kFrame,
                        screen.bottom() + 1 - input.height() - 2 * kFrame);
    return {screen.topLeft(),
            QPoint(std::max(screen.left(), input0.x()), std::max(screen.top(), input0.y()))};
}

namespace {

// The platform's own Redo binding, plus Ctrl+Y and Ctrl+Shift+Z checked directly, so that all
// three redo whatever the platform binds.
bool redoKey(const QKeyEvent* e) {
    return e->matches(QKeySequence::Redo) ||
           e->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
           e->keyCombination() ==
               QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

bool historyKey(const QKeyEvent* e) {
    return e->matches(QKeySequence::Undo) || redoKey(e);
}

} // namespace

// Only line edits that are already children of the window when this runs get the filter.
HistoryKeys::HistoryKeys(QWidget* window, std::function<void(bool redo)> run)
    : QObject(window), run_(std::move(run)) {
    const auto add = [&](const QKeySequence& keys, bool redo) {
        auto* s = new QShortcut(keys, window);
        // Window context: the keys work whichever widget of the window has focus.
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, redo] { run_(redo); });
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), false);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), true);
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), true);
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        e->installEventFilter(this);
}

bool HistoryKeys::eventFilter(QObject* watched, QEvent* event) {
    // A line edit would undo its own text on these keys: the field keeps the keys from the
    // shortcuts, and the press undoes the history instead.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!historyKey(key)) return QObject::eventFilter(watched, event);
    // Accepting the override makes Qt deliver the key to the line edit as a KeyPress instead of
    // firing a shortcut; the filter then catches that KeyPress below.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    run_(redoKey(key));
    return true;
}

ChannelMarker::ChannelMarker(QWidget* parent) : QWidget(parent) {
    setFixedSize(12, 12);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Repaints only when the state actually changes.
void ChannelMarker::setOpaque(bool on) {
    if (opaque_ == on) return;
    opaque_ = on;
    update();
}

void ChannelMarker::paintEvent(QPaintEvent*) {
    // A transparent marker paints nothing at all.
    if (!opaque_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 1));
    p.setBrush(QColor(0x1E, 0x90, 0xFF));
    // The half-pixel inset keeps the one-pixel pen inside the 12 by 12 widget.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

LockCover::LockCover(const QString& text, QWidget* parent) : QWidget(parent) {
    text_ = new QLabel(text, this);
    text_->setObjectName(QStringLiteral("LabelTapa"));
    QFont f = text_->font();
    f.setPixelSize(22);
    f.setBold(true);
    text_->setFont(f);
    text_->setStyleSheet(QStringLiteral("color: white;"));
    text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    // The 3 to 2 stretches put the text a little below the middle.
    layout->addStretch(3);
    layout->addSpacing(90); // room for the lock picture
    layout->addWidget(text_);
    layout->addStretch(2);
}

void LockCover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0x40, 0x40, 0x40, 0xD8));
    // The lock: a closed shackle over a body, centred above the text.
    const QPointF c(width() / 2.0, text_->y() - 60);
    p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree: 0 to 180 * 16 draws the upper half of the shackle.
    p.drawArc(QRectF(c.x() - 22, c.y() - 48, 44, 56), 0, 180 * 16);
    p.drawLine(QPointF(c.x() - 22, c.y() - 20), QPointF(c.x() - 22, c.y()));
    p.drawLine(QPointF(c.x() + 22, c.y() - 20), QPointF(c.x() + 22, c.y()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD0, 0xD0, 0xD0));
    p.drawRoundedRect(QRectF(c.x() - 34, c.y(), 68, 50), 6, 6);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawEllipse(QPointF(c.x(), c.y() + 22), 6, 6);
}

// Accepting the press keeps it from propagating to the parent.
void LockCover::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

} // namespace amp
