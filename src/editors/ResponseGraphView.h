#pragma once
// Shows a ResponseGraph at its fixed size, with the handles of the selected channel's bands
// and crossover filters on top. The editors ask for a drawing, which is done at the next paint
// (or when the graph is read). The view only finds which handle the mouse or the keyboard
// works on and says so; what that does to the record is the editors' (GraphEditing).

#include "GraphHandles.h"
#include "ResponseGraph.h"

#include <QWidget>
#include <optional>
#include <variant>
#include <vector>

namespace amp {

class ResponseGraphView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHandleRadius = 8.0;

    explicit ResponseGraphView(QWidget* parent = nullptr);

    // The graph, with any drawing asked for by requestOutput() or requestInput() done first.
    ResponseGraph& graph();

    // Redraw and show (see ResponseGraph).
    void showOutput(const std::array<OutputChannelParams, kChannels>& channels, int selected,
                    bool showAllChannels, bool showCrossover);
    // Keeps what to draw and draws it when the widget is next painted or its graph read. An
    // editor's refresh that ends in a command thus sends it before the curves are computed;
    // they are drawn while the command's pause lets the window paint.
    void requestOutput(const std::array<OutputChannelParams, kChannels>& channels, int selected,
                       bool showAllChannels, bool showCrossover);
    void requestInput(const InputChannelParams& channel, int selected);
    // True while a requested drawing waits for the next paint.
    bool drawPending() const { return requested_.has_value(); }

    // The handles to show; a focused or grabbed handle that is no longer among them is let go.
    void setHandles(std::vector<HandleSpot> handles);
    const std::vector<HandleSpot>& handles() const { return handles_; }
    // Where a handle is drawn (widget pixels); nothing when it is not shown.
    std::optional<QPointF> handleCentre(HandleId id) const;
    // The handle the arrow keys move (the last one clicked).
    std::optional<HandleId> focusedHandle() const { return focused_; }
    bool dragging() const { return grabbed_.has_value(); }

signals:
    void handlePressed(amp::HandleId id);
    // The grabbed handle's centre would now be at `to` (image pixels).
    void handleMoved(amp::HandleId id, QPointF to);
    void handleReleased(amp::HandleId id);
    void handleWheel(amp::HandleId id, int notches, bool fine);
    void handleDoubleClicked(amp::HandleId id);
    void handleKey(amp::HandleId id, amp::HandleStep step, bool fine);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct OutputRequest {
        std::array<OutputChannelParams, kChannels> channels;
        int selected;
        bool showAllChannels;
        bool showCrossover;
    };
    struct InputRequest {
        InputChannelParams channel;
        int selected;
    };
    void drawRequested();
    void drawHandles(QPainter& p) const;
    std::optional<HandleId> handleAt(QPointF at) const;
    const HandleSpot* spot(HandleId id) const;
    static QPointF drawnCentre(const HandleSpot& s);

    ResponseGraph graph_;
    std::optional<std::variant<OutputRequest, InputRequest>> requested_;
    std::vector<HandleSpot> handles_;
    std::optional<HandleId> focused_;
    std::optional<HandleId> grabbed_;
    QPointF grabOffset_; // from the mouse to the grabbed handle's centre
    int wheelRest_ = 0;  // eighths of a degree not yet a whole notch
};

} // namespace amp
