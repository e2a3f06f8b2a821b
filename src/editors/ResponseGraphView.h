#pragma once
// Shows a ResponseGraph at its fixed size. The editors draw into graph() and call update().

#include "ResponseGraph.h"

#include <QWidget>

namespace amp {

class ResponseGraphView : public QWidget {
    Q_OBJECT
public:
    explicit ResponseGraphView(QWidget* parent = nullptr);

    ResponseGraph& graph() { return graph_; }
    const ResponseGraph& graph() const { return graph_; }

    // Redraw and show (see ResponseGraph).
    void showOutput(const std::array<OutputChannelParams, kChannels>& channels, int selected,
                    bool showAllChannels, bool showCrossover);
    void showInput(const InputChannelParams& channel, int selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResponseGraph graph_;
};

} // namespace amp
