#include "ResponseGraphView.h"

#include <QPainter>

namespace amp {

ResponseGraphView::ResponseGraphView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintBox1"));
    setFixedSize(ResponseGraph::kWidth, ResponseGraph::kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ResponseGraph& ResponseGraphView::graph() {
    drawRequested();
    return graph_;
}

void ResponseGraphView::requestOutput(const std::array<OutputChannelParams, kChannels>& channels,
                                      int selected, bool showAllChannels, bool showCrossover) {
    requested_ = OutputRequest{channels, selected, showAllChannels, showCrossover};
    update();
}

void ResponseGraphView::drawRequested() {
    if (!requested_) return;
    const OutputRequest r = *requested_;
    requested_.reset();
    graph_.drawOutput(r.channels, r.selected, r.showAllChannels, r.showCrossover);
}

void ResponseGraphView::showOutput(const std::array<OutputChannelParams, kChannels>& channels,
                                   int selected, bool showAllChannels, bool showCrossover) {
    requested_.reset();
    graph_.drawOutput(channels, selected, showAllChannels, showCrossover);
    update();
}

void ResponseGraphView::showInput(const InputChannelParams& channel, int selected) {
    requested_.reset();
    graph_.drawInput(channel, selected);
    update();
}

void ResponseGraphView::paintEvent(QPaintEvent*) {
    drawRequested();
    QPainter p(this);
    p.drawImage(0, 0, graph_.image());
}

} // namespace amp
