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

void ResponseGraphView::requestInput(const InputChannelParams& channel, int selected) {
    requested_ = InputRequest{channel, selected};
    update();
}

void ResponseGraphView::drawRequested() {
    if (!requested_) return;
    const std::variant<OutputRequest, InputRequest> r = *requested_;
    requested_.reset();
    if (const auto* out = std::get_if<OutputRequest>(&r))
        graph_.drawOutput(out->channels, out->selected, out->showAllChannels, out->showCrossover);
    else if (const auto* in = std::get_if<InputRequest>(&r))
        graph_.drawInput(in->channel, in->selected);
}

void ResponseGraphView::showOutput(const std::array<OutputChannelParams, kChannels>& channels,
                                   int selected, bool showAllChannels, bool showCrossover) {
    requested_.reset();
    graph_.drawOutput(channels, selected, showAllChannels, showCrossover);
    update();
}

void ResponseGraphView::paintEvent(QPaintEvent*) {
    drawRequested();
    QPainter p(this);
    p.drawImage(0, 0, graph_.image());
}

} // namespace amp
