#include "ResponseGraphView.h"

#include <QPainter>

namespace amp {

ResponseGraphView::ResponseGraphView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintBox1"));
    setFixedSize(ResponseGraph::kWidth, ResponseGraph::kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ResponseGraphView::showOutput(const std::array<OutputChannelParams, kChannels>& channels,
                                   int selected, bool showAllChannels, bool showCrossover) {
    graph_.drawOutput(channels, selected, showAllChannels, showCrossover);
    update();
}

void ResponseGraphView::showInput(const InputChannelParams& channel, int selected) {
    graph_.drawInput(channel, selected);
    update();
}

void ResponseGraphView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, graph_.image());
}

} // namespace amp
