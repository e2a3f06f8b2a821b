#pragma once
// The response graph of the channel editors, drawn into a 697 x 353 image: black ground,
// grey grid with dB and frequency labels, then the channel curves. y grows downwards, 0 dB
// lies on y = 154 and one dB is 7.3 pixels; the grid points are the pixel columns from 22.

#include "ChannelParams.h"
#include "FrequencyGrid.h"
#include "ResponseCurve.h"

#include <QColor>
#include <QImage>
#include <QPolygonF>

class QPainter;

namespace amp {

class ResponseGraph {
public:
    static constexpr int kWidth = 697;
    static constexpr int kHeight = 353;
    static constexpr int kBottomY = 330; // lowest grid line, about -24 dB
    static constexpr double kZeroDbY = 154.0;
    static constexpr double kPixelsPerDb = 7.3;
    static constexpr double kStrokeOpacity = 0.9;
    static constexpr double kFillOpacity = 0.18;

    ResponseGraph();

    // The output editor's graph: the grid; with "Show All Channels", every other output in
    // ascending order (stroke only, each in its own colour and with its own crossover); then
    // the selected output, stroked and filled.
    void drawOutput(const std::array<OutputChannelParams, kChannels>& channels, int selected,
                    bool showAllChannels, bool showCrossover);
    // The input editor's graph: the grid and the selected input, stroked and filled.
    void drawInput(const InputChannelParams& channel, int selected);

    const QImage& image() const { return image_; }
    // The last curve computed for a channel (output or input, whichever was drawn last).
    const ResponseCurve& curve(int channel) const;

    // The pixel row of a curve value; the first point of a curve may rise above the image.
    static double curveY(double db, bool firstPoint);

private:
    void startFromGrid();
    void drawGrid(QPainter& p);
    void drawOutputChannel(QPainter& p, const OutputChannelParams& channel, int o,
                           bool showCrossover, bool fill);
    void drawCurve(QPainter& p, const ResponseCurve& curve, QColor colour, bool fill);

    FrequencyGrid grid_;
    GridColumns columns_;
    std::array<ResponseCurve, kChannels> curves_{};
    QPolygonF path_;   // reused between redraws
    QImage gridImage_; // ground, grid and labels
    QImage image_;
};

} // namespace amp
