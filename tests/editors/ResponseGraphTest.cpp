#include "ResponseGraph.h"

#include "ResponseGraphView.h"
#include "ResponseTestSupport.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace amp;
using amp::test::band;
using amp::test::flatOutput;

namespace {

// Text and widgets need an application; the offscreen platform needs no display.
void ensureApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

using Outputs = std::array<OutputChannelParams, kChannels>;

Outputs flatOutputs() {
    return {flatOutput(), flatOutput(), flatOutput(), flatOutput()};
}

bool isGridColumn(int x) {
    const GridColumns c = gridColumns();
    return std::find(c.begin(), c.end(), x - FrequencyGrid::kFirstColumn) != c.end();
}

// A pixel column of the curve area that carries no vertical grid line.
int freeColumnFrom(int x) {
    while (isGridColumn(x))
        ++x;
    return x;
}

class ResponseGraphTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
    ResponseGraph graph;
    QColor at(int x, int y) const { return graph.image().pixelColor(x, y); }
};

} // namespace

TEST_F(ResponseGraphTest, FlatCurveLiesOnTheZeroLineAndIsFilledBelow) {
    graph.drawOutput(flatOutputs(), 0, false, true);
    const int x = freeColumnFrom(300);
    const QColor stroke = at(x, 154), fill = at(x, 200), above = at(x, 100);
    // 0 dB is a grid line: the stroke covers the grid line and the fill at 90 percent.
    const double under = 0.82 * 0x80;
    EXPECT_NEAR(stroke.green(), 0.9 * 255 + 0.1 * (under + 0.18 * 255), 3);
    EXPECT_NEAR(stroke.red(), 0.1 * under, 2);
    EXPECT_NEAR(fill.green(), 0.18 * 255, 2);
    EXPECT_EQ(fill.red() + fill.blue(), 0);
    EXPECT_EQ(above, QColor(Qt::black));
    EXPECT_EQ(at(x, 153), QColor(Qt::black));
    EXPECT_EQ(at(x, 155).green(), fill.green());
}

TEST_F(ResponseGraphTest, GridLinesSitAtTheirPositions) {
    graph.drawOutput(flatOutputs(), 0, false, true);
    const QColor grey(0x80, 0x80, 0x80);
    const int x = freeColumnFrom(300);
    EXPECT_EQ(at(x, 22), grey); // horizontal lines every 22 pixels up from 330
    EXPECT_EQ(at(x, 0), grey);  // and the frame
    EXPECT_EQ(at(x, 23), QColor(Qt::black));
    EXPECT_EQ(at(22 + 383, 100), grey); // 1 kHz
    EXPECT_EQ(at(22 + 672, 100), grey); // 19 kHz; 20 kHz at 22 + 678 falls outside
    EXPECT_EQ(at(696, 100), grey);
    EXPECT_EQ(at(350, 352), grey);
    EXPECT_EQ(at(22 + 383, 0), grey);
    EXPECT_EQ(at(22 + 384, 100), QColor(Qt::black));
    // Beneath the fill a grid line shows through at 82 percent.
    EXPECT_NEAR(at(22 + 383, 200).red(), 0x80 * 0.82, 2);
}

TEST_F(ResponseGraphTest, PeqOf15DbPeaksNearY44AtTheKilohertzColumn) {
    Outputs out = flatOutputs();
    out[0].bands[0] = band(BandType::Peq, 15, 1.0, 1000);
    graph.drawOutput(out, 0, false, true);
    int topY = 999, topX = 0;
    for (int x = 380; x < 430; ++x)
        for (int y = 0; y < 154; ++y)
            if (at(x, y).green() > 200 && at(x, y).red() < 60 && y < topY) topY = y, topX = x;
    EXPECT_NEAR(topY, 44, 1);
    EXPECT_NEAR(topX, 22 + 384, 2);
}

TEST_F(ResponseGraphTest, BypassedEqualiserKeepsItsShapeInGrey) {
    Outputs out = flatOutputs();
    out[1].bands[0] = band(BandType::Peq, 15, 1.0, 1000);
    out[1].peqBypass = 1;
    graph.drawOutput(out, 1, false, true);
    EXPECT_NEAR(*std::max_element(graph.curve(1).begin(), graph.curve(1).end()), 15, 0.01);
    // The outline near 20 Hz, a hair above the zero line: the brightest pixel of the column.
    const int x = freeColumnFrom(30);
    QColor c = at(x, 140);
    for (int y = 141; y < 160; ++y)
        if (at(x, y).red() > c.red()) c = at(x, y);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.green(), c.blue());
    EXPECT_NEAR(c.red(), 0.9 * 0xC0, 3);
}

TEST_F(ResponseGraphTest, CurvesBeyondTheScaleAreClamped) {
    struct Case {
        double db;
        bool first;
        double y;
    };
    const Case cases[] = {{0, false, 154},   {15, false, 44.5},    {-24.2, false, 330},
                          {-200, true, 330}, {30, false, 0},       {30, true, 154 - 7.3 * 30},
                          {NAN, false, 330}, {INFINITY, false, 0}, {-INFINITY, true, 330}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ResponseGraph::curveY(c.db, c.first), c.y) << c.db;
    EXPECT_TRUE(std::isfinite(ResponseGraph::curveY(INFINITY, true)));

    // A steep high-pass lies on the bottom line below its corner, with nothing filled there.
    Outputs out = flatOutputs();
    out[0].highPass = {1, 4, 2000, 1};
    graph.drawOutput(out, 0, false, true);
    const int x = freeColumnFrom(100);
    for (int y = 1; y < 330; ++y)
        if (y % 22 != 0) {
            ASSERT_EQ(at(x, y), QColor(Qt::black)) << y;
        }
    EXPECT_GT(at(x, 330).green(), 200);
}

TEST_F(ResponseGraphTest, ShowAllChannelsStrokesTheOthersBeneathTheSelected) {
    Outputs out = flatOutputs();
    out[1].bands[0] = band(BandType::Peq, 12, 4.0, 1000); // red bump
    out[2].highPass = {1, 4, 1000, 1};                    // cyan, 48 dB
    out[0].highPass = {0, 0, 1000, 1};                    // selected, 6 dB
    graph.drawOutput(out, 0, false, true);
    const QImage alone = graph.image();
    graph.drawOutput(out, 0, true, true);
    EXPECT_NE(graph.image(), alone);

    // The red bump is outlined but not filled.
    const int x = freeColumnFrom(22 + 384);
    int redTop = -1;
    for (int y = 0; y < 154 && redTop < 0; ++y)
        if (at(x, y).red() > 200) redTop = y;
    EXPECT_NEAR(redTop, 154 - 7.3 * 12, 2);
    EXPECT_EQ(at(x, redTop + 15), QColor(Qt::black));

    // Where all curves meet on the zero line the selected one is on top.
    const QColor top = at(freeColumnFrom(660), 154);
    EXPECT_GT(top.green(), 200);
    EXPECT_LT(top.red(), 40);

    // Each channel uses its own slope: one octave below the corner.
    const std::size_t octaveBelow = 384 - 68;
    EXPECT_LT(graph.curve(2)[octaveBelow], -40);
    EXPECT_NEAR(graph.curve(0)[octaveBelow], -7, 1);
}

TEST_F(ResponseGraphTest, InputGraphUsesTheInputsColour) {
    InputChannelParams in;
    graph.drawInput(in, 2);
    const QColor c = at(freeColumnFrom(300), 154);
    EXPECT_LT(c.red(), 15); // only the grid line beneath
    EXPECT_GT(c.green(), 200);
    EXPECT_GT(c.blue(), 200);
}

TEST_F(ResponseGraphTest, ViewShowsTheGraphAtItsSize) {
    ResponseGraphView view;
    EXPECT_EQ(view.size(), QSize(697, 353));
    EXPECT_EQ(view.objectName(), QStringLiteral("PaintBox1"));
    view.showOutput(flatOutputs(), 3, false, true);
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32).pixelColor(300, 154),
              view.graph().image().pixelColor(300, 154));
}

// A requested input graph waits for the next paint, and the latest request is the one drawn:
// an editor's refresh leaves the drawing to the paint that follows its command.
TEST_F(ResponseGraphTest, RequestedInputGraphIsDrawnAtTheNextPaint) {
    ResponseGraphView view;
    InputChannelParams boosted;
    boosted.bands[0] = band(BandType::Peq, 12, 0.7, 1000);
    view.requestInput(InputChannelParams{}, 0);
    view.requestInput(boosted, 1);
    EXPECT_TRUE(view.drawPending());
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(view.drawPending());

    ResponseGraph expected;
    expected.drawInput(boosted, 1);
    EXPECT_EQ(shown, expected.image().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(view.graph().image(), expected.image());
}
