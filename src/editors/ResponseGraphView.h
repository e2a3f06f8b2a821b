#pragma once
// Shows a ResponseGraph at its fixed size. The editors draw into graph() and call update().

#include "ResponseGraph.h"

#include <QWidget>
#include <optional>

namespace amp {

class ResponseGraphView : public QWidget {
    Q_OBJECT
public:
    explicit ResponseGraphView(QWidget* parent = nullptr);

    // The graph, with any drawing asked for by requestOutput() done first.
    ResponseGraph& graph();

    // Redraw and show (see ResponseGraph).
    void showOutput(const std::array<OutputChannelParams, kChannels>& channels, int selected,
                    bool showAllChannels, bool showCrossover);
    void showInput(const InputChannelParams& channel, int selected);
    // Keeps what to draw and draws it when the widget is next painted or its graph read. An
    // editor's refresh that ends in a command thus sends it before the curves are computed;
    // they are drawn while the command's pause lets the window paint.
    void requestOutput(const std::array<OutputChannelParams, kChannels>& channels, int selected,
                       bool showAllChannels, bool showCrossover);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct OutputRequest {
        std::array<OutputChannelParams, kChannels> channels;
        int selected;
        bool showAllChannels;
        bool showCrossover;
    };
    void drawRequested();

    ResponseGraph graph_;
    std::optional<OutputRequest> requested_;
};

} // namespace amp
