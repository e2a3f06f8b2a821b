/*
 * Paints the graph image and draws the handles over it, then turns mouse, wheel and key input into
 * signals that name one handle. Drawing requests wait in requested_ and are carried out by
 * drawRequested() at the start of each paint or when graph() is read; showOutput() drops any
 * waiting request and draws at once. Handles are looked up through spot() over the list
 * setHandles() gave, and hit tests use the clamped drawn centre, so a handle pinned at the scale's
 * edge is caught where it is seen. focused_ picks the handle drawn last and moved by the arrow
 * keys; grabbed_ lasts from a left press on a handle to its release.
 */
#include "ResponseGraphView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace amp {

namespace {

constexpr int kNotch = 120; // eighths of a degree in one wheel notch

// Band handles are labelled by their band number counted from 1 (band 0 shows "1"); the two
// crossover handles by HP or LP.
QString handleText(HandleId id) {
    switch (id.kind) {
    case HandleKind::HighPass:
        return QStringLiteral("HP");
    case HandleKind::LowPass:
        return QStringLiteral("LP");
    case HandleKind::Band:
        break;
    }
    return QString::number(id.band + 1);
}

} // namespace

ResponseGraphView::ResponseGraphView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintBox1"));
    setFixedSize(ResponseGraph::kWidth, ResponseGraph::kHeight);
    // Each paint covers the widget with the graph image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click on a handle gives the graph the keyboard for the arrow keys.
    setFocusPolicy(Qt::ClickFocus);
}

ResponseGraph& ResponseGraphView::graph() {
    // Without this, image() and curve() could still hold the drawing made before the last request.
    drawRequested();
    return graph_;
}

void ResponseGraphView::requestOutput(const std::array<OutputChannelParams, kChannels>& channels,
                                      int selected, bool showAllChannels, bool showCrossover) {
    // A later request replaces an earlier one not yet drawn, so of several refreshes between two
    // paints only the last is computed.
    requested_ = OutputRequest{channels, selected, showAllChannels, showCrossover};
    update();
}

void ResponseGraphView::requestInput(const InputChannelParams& channel, int selected) {
    requested_ = InputRequest{channel, selected};
    update();
}

void ResponseGraphView::drawRequested() {
    if (!requested_) return;
    // The request is copied out before reset() destroys what requested_ held, so drawPending()
    // already reads false while the drawing runs.
    const std::variant<OutputRequest, InputRequest> r = *requested_;
    requested_.reset();
    if (const auto* out = std::get_if<OutputRequest>(&r))
        graph_.drawOutput(out->channels, out->selected, out->showAllChannels, out->showCrossover);
    else if (const auto* in = std::get_if<InputRequest>(&r))
        graph_.drawInput(in->channel, in->selected);
}

void ResponseGraphView::showOutput(const std::array<OutputChannelParams, kChannels>& channels,
                                   int selected, bool showAllChannels, bool showCrossover) {
    // Dropping the waiting request keeps the next paint from drawing an older request over this
    // drawing.
    requested_.reset();
    graph_.drawOutput(channels, selected, showAllChannels, showCrossover);
    update();
}

void ResponseGraphView::setHandles(std::vector<HandleSpot> handles) {
    handles_ = std::move(handles);
    // A focused or grabbed id missing from the new list is dropped, so keys and drags never aim at
    // a handle that is no longer drawn.
    if (focused_ && !spot(*focused_)) focused_.reset();
    if (grabbed_ && !spot(*grabbed_)) grabbed_.reset();
    update();
}

// Returns the first spot with the id; the pointer is valid only until handles_ is next replaced.
const HandleSpot* ResponseGraphView::spot(HandleId id) const {
    for (const HandleSpot& s : handles_)
        if (s.id == id) return &s;
    return nullptr;
}

// Gives the stored centre, not the clamped one from drawnCentre(), so a handle above or below the
// scale reports its own position.
std::optional<QPointF> ResponseGraphView::handleCentre(HandleId id) const {
    const HandleSpot* s = spot(id);
    if (!s) return std::nullopt;
    return QPointF(s->x, s->y);
}

// The focused handle (drawn on top) when the point lies on it, else the nearest handle whose
// circle holds the point.
std::optional<HandleId> ResponseGraphView::handleAt(QPointF at) const {
    const auto distance = [&](const HandleSpot& s) {
        const QPointF c = drawnCentre(s);
        return std::hypot(c.x() - at.x(), c.y() - at.y());
    };
    // The focused handle is tested first because it is painted over the others, so a click where
    // two overlap lands on the one seen on top.
    if (focused_)
        if (const HandleSpot* s = spot(*focused_); s && distance(*s) <= kHandleRadius)
            return *focused_;
    std::optional<HandleId> best;
    // Starting at the radius means only points inside a circle count; with <=, a later handle at
    // the same distance wins, e.g. two handles both 3 pixels away give the one later in handles_.
    double bestDistance = kHandleRadius;
    for (const HandleSpot& s : handles_) {
        const double d = distance(s);
        if (d <= bestDistance) {
            best = s.id;
            bestDistance = d;
        }
    }
    return best;
}

// Handles above or below the scale stay in sight at its edge.
QPointF ResponseGraphView::drawnCentre(const HandleSpot& s) {
    // Example: a handle at y = -20 is drawn at y = 8 and one at y = 400 at y = 329, just above the
    // lowest grid line; x is never changed.
    return {s.x, std::clamp(s.y, kHandleRadius, ResponseGraph::kBottomY - 1.0)};
}

void ResponseGraphView::drawHandles(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    const auto draw = [&](const HandleSpot& s) {
        const QColor colour = QColor::fromRgba(
            s.id.kind == HandleKind::Band ? bandColour(s.id.band) : kCrossoverHandleColour);
        const QPointF c = drawnCentre(s);
        const QRectF box(c.x() - kHandleRadius, c.y() - kHandleRadius, 2 * kHandleRadius,
                         2 * kHandleRadius);
        const bool focus = focused_ && *focused_ == s.id;
        p.setPen(QPen(focus ? QColor(Qt::white) : colour, focus ? 2.0 : 1.5));
        // Active handles are filled with their colour and labelled in black; inactive ones get a
        // dark see-through fill and a label in their colour.
        p.setBrush(s.active ? colour : QColor(0, 0, 0, 160));
        if (s.id.kind == HandleKind::Band)
            p.drawEllipse(box);
        else
            p.drawRoundedRect(box, 2, 2);
        p.setPen(s.active ? QColor(Qt::black) : colour);
        p.drawText(box, Qt::AlignCenter, handleText(s.id));
    };
    // The focused handle is skipped here and drawn after the loop so it lies on top, the order
    // handleAt() assumes.
    for (const HandleSpot& s : handles_)
        if (!focused_ || s.id != *focused_) draw(s);
    if (focused_)
        if (const HandleSpot* s = spot(*focused_)) draw(*s);
}

void ResponseGraphView::paintEvent(QPaintEvent*) {
    drawRequested();
    QPainter p(this);
    p.drawImage(0, 0, graph_.image());
    drawHandles(p);
}

void ResponseGraphView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Only a left press on a handle is taken; any other press goes on to QWidget.
    const std::optional<HandleId> id = handleAt(event->position());
    if (!id) return QWidget::mousePressEvent(event);
    focused_ = id;
    grabbed_ = id;
    // Keeping the offset from the pointer to the stored centre stops the handle jumping to the
    // pointer: handle at (100, 50), press at (104, 47) gives (-4, 3), and a move to (110, 60)
    // reports (106, 63).
    grabOffset_ = QPointF(spot(*id)->x, spot(*id)->y) - event->position();
    update();
    emit handlePressed(*id);
}

void ResponseGraphView::mouseMoveEvent(QMouseEvent* event) {
    if (!grabbed_) return QWidget::mouseMoveEvent(event);
    // Only the wanted centre is reported; the handle moves on screen when setHandles() next places
    // it.
    emit handleMoved(*grabbed_, event->position() + grabOffset_);
}

void ResponseGraphView::mouseReleaseEvent(QMouseEvent* event) {
    // A release of another button leaves the grab in place.
    if (!grabbed_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const HandleId id = *grabbed_;
    grabbed_.reset();
    emit handleReleased(id);
}

void ResponseGraphView::mouseDoubleClickEvent(QMouseEvent* event) {
    const std::optional<HandleId> id =
        event->button() == Qt::LeftButton ? handleAt(event->position()) : std::nullopt;
    if (!id) return QWidget::mouseDoubleClickEvent(event);
    focused_ = id;
    // The double-click's press grabs nothing: its release lets nothing go.
    grabbed_.reset();
    emit handleDoubleClicked(*id);
}

void ResponseGraphView::wheelEvent(QWheelEvent* event) {
    const std::optional<HandleId> id = handleAt(event->position());
    if (!id) return QWidget::wheelEvent(event);
    // Accepted, so the wheel over a handle is not passed to the parent.
    event->accept();
    const QPoint delta = event->angleDelta();
    // The vertical delta is used when there is one, else the horizontal; the remainder is shared
    // by all handles, not kept per handle.
    wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
    // Integer division truncates toward zero, so the remainder keeps its sign: 200 gives one notch
    // and leaves 80, -200 gives -1 and leaves -80.
    const int notches = wheelRest_ / kNotch;
    wheelRest_ -= notches * kNotch;
    if (notches != 0)
        emit handleWheel(*id, notches, event->modifiers().testFlag(Qt::ShiftModifier));
}

void ResponseGraphView::keyPressEvent(QKeyEvent* event) {
    std::optional<HandleStep> step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = HandleStep::Left;
        break;
    case Qt::Key_Right:
        step = HandleStep::Right;
        break;
    case Qt::Key_Up:
        step = HandleStep::Up;
        break;
    case Qt::Key_Down:
        step = HandleStep::Down;
        break;
    default:
        break;
    }
    // Arrow keys act only while a handle is focused; other keys, and arrows with none focused, go
    // on to QWidget.
    if (!step || !focused_) return QWidget::keyPressEvent(event);
    event->accept();
    emit handleKey(*focused_, *step, event->modifiers().testFlag(Qt::ShiftModifier));
}

void ResponseGraphView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // focused_ is not cleared here, so the same handle answers the arrow keys once focus returns.
    update();
}

} // namespace amp
