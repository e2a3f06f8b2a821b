#pragma once
// Shows a ResponseGraph at its fixed size. The editors ask for a drawing, which is done at the
// next paint (or when the graph is read).

#include "ResponseGraph.h"

#include <QWidget>
#include <optional>
#include <variant>

namespace amp {

class ResponseGraphView : public QWidget {
    Q_OBJECT
public:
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

protected:
    void paintEvent(QPaintEvent* event) override;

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

    ResponseGraph graph_;
    std::optional<std::variant<OutputRequest, InputRequest>> requested_;
};

} // namespace amp
