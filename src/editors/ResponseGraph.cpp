#include "ResponseGraph.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <cassert>
#include <cmath>

namespace amp {

namespace {

constexpr QRgb kBackground = 0xFF000000;
constexpr QRgb kGridColour = 0xFF808080;
constexpr int kGridStep = 22;  // pixels between horizontal lines, about 3 dB
constexpr int kPathEndX = 699; // the closed path's right foot, just past the image
// The first point may rise above the image; holding it to a finite height keeps the path
// well-formed for any record and draws the same pixels.
constexpr double kHighestFirstY = -10000.0;

QColor colourOf(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

QFont labelFont() {
    QFont f;
    f.setPixelSize(10); // the editors' labels use size 10 in device-independent pixels
    return f;
}

void drawDbLabels(QPainter& p) {
    p.setPen(Qt::white);
    for (int n = 0; n < 8; ++n) {
        const int db = 18 - 6 * n;
        const QString text = db > 0 ? QStringLiteral("+%1").arg(db) : QString::number(db);
        p.drawText(QRect(0, 12 + 44 * n, 20, 18), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void drawFrequencyLabels(QPainter& p) {
    struct Mark {
        int hz;
        const char* text;
    };
    static constexpr Mark kMarks[] = {{20, "20"},   {50, "50"},    {100, "100"}, {200, "200"},
                                      {500, "500"}, {1000, "1k"},  {2000, "2k"}, {4000, "4k"},
                                      {8000, "8k"}, {16000, "16k"}};
    p.setPen(Qt::white);
    for (const Mark& m : kMarks) {
        const int x =
            FrequencyGrid::kFirstColumn + static_cast<int>(std::log10(m.hz / 20.0) * 226.0);
        p.drawText(QRect(x - 20, ResponseGraph::kBottomY + 3, 40, 18), Qt::AlignCenter,
                   QString::fromLatin1(m.text));
    }
}

} // namespace

ResponseGraph::ResponseGraph()
    : columns_(gridColumns()), path_(static_cast<int>(FrequencyGrid::kPoints) + 2),
      image_(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied) {
    image_.fill(kBackground);
}

void ResponseGraph::startFromGrid() {
    // The ground, grid and labels never change: they are drawn once (text needs the
    // application's fonts, so not before the first redraw) and copied for each redraw.
    if (gridImage_.isNull()) {
        gridImage_ = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        gridImage_.fill(kBackground);
        QPainter p(&gridImage_);
        drawGrid(p);
    }
    image_ = gridImage_;
}

const ResponseCurve& ResponseGraph::curve(int channel) const {
    assert(channel >= 0 && channel < kChannels);
    return curves_[static_cast<std::size_t>(channel)];
}

double ResponseGraph::curveY(double db, bool firstPoint) {
    const double y = kZeroDbY - kPixelsPerDb * db;
    if (!(y <= kBottomY)) return kBottomY; // also a curve value that is not a number
    if (y < 0.0) return firstPoint ? std::max(y, kHighestFirstY) : 0.0;
    return y;
}

void ResponseGraph::drawGrid(QPainter& p) {
    p.setPen(QPen(colourOf(kGridColour), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    for (int y = kBottomY; y >= 0; y -= kGridStep)
        p.drawLine(FrequencyGrid::kFirstColumn, y, kWidth - 1, y);
    for (int x : columns_)
        p.drawLine(FrequencyGrid::kFirstColumn + x, 1, FrequencyGrid::kFirstColumn + x, kBottomY);
    p.setFont(labelFont());
    drawDbLabels(p);
    drawFrequencyLabels(p);
}

void ResponseGraph::drawCurve(QPainter& p, const ResponseCurve& curve, QColor colour, bool fill) {
    const int first = FrequencyGrid::kFirstColumn;
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i)
        path_[static_cast<int>(i)] =
            QPointF(first + static_cast<double>(i), curveY(curve[i], i == 0));
    path_[static_cast<int>(FrequencyGrid::kPoints)] = QPointF(kPathEndX, kBottomY);
    path_[static_cast<int>(FrequencyGrid::kPoints) + 1] = QPointF(first, kBottomY);
    // The fill goes first so that the outline keeps its own colour on top of it.
    if (fill) {
        p.setOpacity(kFillOpacity);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(path_);
    }
    p.setOpacity(kStrokeOpacity);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(path_);
    p.setOpacity(1.0);
}

void ResponseGraph::drawOutput(const std::array<OutputChannelParams, kChannels>& channels,
                               int selected, bool showAllChannels, bool showCrossover) {
    assert(selected >= 0 && selected < kChannels);
    startFromGrid();
    QPainter p(&image_);
    for (int o = 0; o < kChannels; ++o) {
        if (o == selected || !showAllChannels) continue;
        drawOutputChannel(p, channels[static_cast<std::size_t>(o)], o, showCrossover, false);
    }
    drawOutputChannel(p, channels[static_cast<std::size_t>(selected)], selected, showCrossover,
                      true);
}

void ResponseGraph::drawOutputChannel(QPainter& p, const OutputChannelParams& channel, int o,
                                      bool showCrossover, bool fill) {
    auto& curve = curves_[static_cast<std::size_t>(o)];
    computeOutputCurve(grid_, channel, showCrossover, curve);
    drawCurve(p, curve, colourOf(channelColour(o, channel.peqBypass)), fill);
}

void ResponseGraph::drawInput(const InputChannelParams& channel, int selected) {
    assert(selected >= 0 && selected < kChannels);
    startFromGrid();
    QPainter p(&image_);
    auto& curve = curves_[static_cast<std::size_t>(selected)];
    computeInputCurve(grid_, channel, curve);
    drawCurve(p, curve, colourOf(channelColour(selected, channel.peqBypass)), true);
}

} // namespace amp
