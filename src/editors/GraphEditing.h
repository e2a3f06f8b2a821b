#pragma once
// What the handles on an editor's response graph do: each drag, wheel notch, arrow key and
// double-click goes to the handle core (GraphHandles), which changes the selected channel of
// the record; the editor redraws its fields and graph at once, and the frames go out as the
// drag pacer allows (one per band and pacing window, each built from the record when it
// leaves, the last one after the release). A whole drag, from press to release, is one step of
// the undo history; so is each notch, key and double-click.
//
// Nothing is sent when SendCommand sends nothing (demo mode: the program's copy changes only).
// A locked amplifier's editors are hidden, and a locked preset's cover disables the graph.

#include "DragPacer.h"
#include "EditHistory.h"
#include "GraphHandles.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <tuple>

namespace amp {

class AmpRegistry;
class DeviceLink;
class ResponseGraphView;

class GraphEditing : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<EqTarget()> target;
        std::function<bool()> showCrossover;
        // Redraws the handle's fields and the graph from the record while the user works it.
        std::function<void(HandleId)> redraw;
        // After a finished edit: the editor's refresh (and its history buttons).
        std::function<void()> finished;
    };

    GraphEditing(AmpRegistry& registry, DeviceLink& link, EditHistory& history,
                 ResponseGraphView& view, Hooks hooks, QObject* parent = nullptr);

    // The handles of the selected channel onto the graph (after every redraw).
    void showHandles();
    // A drag is under way or its last frames have yet to leave.
    bool busy() const { return dragging_ || !pacer_.idle() || sending_; }

private:
    void pressed(HandleId id);
    void moved(HandleId id, QPointF to);
    void released(HandleId id);
    void wheel(HandleId id, int notches, bool fine);
    void doubleClicked(HandleId id);
    void key(HandleId id, HandleStep step, bool fine);

    void begin();
    void changed(HandleId id, const std::optional<ChannelMessage>& message);
    void commit();
    // Sends what the pacer says is due, then waits for the next due time.
    void pump();
    DragPacer::Millis now() const { return clock_.elapsed(); }

    AmpRegistry& registry_;
    DeviceLink& link_;
    EditHistory& history_;
    ResponseGraphView& view_;
    Hooks hooks_;
    DragPacer pacer_;
    QTimer timer_;
    QElapsedTimer clock_;
    int slot_ = 0; // the amplifier the frames go to: the one selected when the edit began
    SlotState before_;
    std::vector<StepMessage> messages_;
    bool dragging_ = false;
    bool sending_ = false;
    // The type each bypassed band had before its double-click, to enable it as it was.
    std::map<std::tuple<int, EqSide, int, int>, std::uint8_t> typeBeforeBypass_;
};

} // namespace amp
