// The pacing of a drag's frames: moves in bursts, frames at most once per window and message,
// each carrying the value of the moment it leaves, the last one the final value.

#include "DragPacer.h"

#include <gtest/gtest.h>
#include <map>

using namespace amp;

namespace {

struct Sent {
    int band;
    DragPacer::Millis at;
    int value;
};

ChannelMessage band(int b) {
    return {ParameterCode::SetOutputEqBand, 0, b};
}

// Plays moves (time, band, value) as the window does: each move changes the value and asks for
// what is due; after the last move (the release) frames follow whenever the pacer says one is
// due. Each frame carries the band's value at the moment it leaves.
std::vector<Sent> play(const std::vector<std::tuple<int, int, int>>& moves) {
    DragPacer pacer;
    std::map<int, int> value;
    std::vector<Sent> sent;
    const auto send = [&](DragPacer::Millis now) {
        for (const ChannelMessage& m : pacer.due(now))
            sent.push_back({m.index, now, value[m.index]});
    };
    DragPacer::Millis now = 0;
    for (const auto& [at, b, v] : moves) {
        now = at;
        value[b] = v;
        pacer.changed(band(b), now);
        send(now);
    }
    while (const auto next = pacer.nextDue()) {
        EXPECT_LE(*next, now + DragPacer::kWindowMs) << "a frame lags behind the hand";
        now = std::max(now, *next);
        send(now);
    }
    return sent;
}

void expectPaced(const std::vector<Sent>& sent) {
    std::map<int, DragPacer::Millis> last;
    for (const Sent& s : sent) {
        if (last.contains(s.band)) {
            EXPECT_GE(s.at - last[s.band], DragPacer::kWindowMs);
        }
        last[s.band] = s.at;
    }
}

TEST(DragPacer, HundredMovesInTwoHundredMillisecondsGiveAtMostFiveFrames) {
    std::vector<std::tuple<int, int, int>> moves;
    for (int i = 0; i < 100; ++i)
        moves.emplace_back(2 * i, 3, 1000 + i);
    const std::vector<Sent> sent = play(moves);
    EXPECT_LE(sent.size(), 5u);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().value, 1000); // the first move goes at once
    EXPECT_EQ(sent.back().value, 1099);  // the final position
    expectPaced(sent);
}

TEST(DragPacer, EachBandIsPacedOnItsOwnAndEndsOnItsFinalValue) {
    std::vector<std::tuple<int, int, int>> moves;
    for (int i = 0; i < 60; ++i)
        moves.emplace_back(3 * i, i % 2 == 0 ? 1 : 6, i);
    const std::vector<Sent> sent = play(moves);
    expectPaced(sent);
    std::map<int, int> finalValue;
    std::map<int, int> frames;
    for (const Sent& s : sent) {
        finalValue[s.band] = s.value;
        ++frames[s.band];
    }
    EXPECT_EQ(finalValue[1], 58);
    EXPECT_EQ(finalValue[6], 59);
    // 180 ms of moves: the first frame, one per window after it, and the final one.
    EXPECT_LE(frames[1], 5);
    EXPECT_LE(frames[6], 5);
}

TEST(DragPacer, SlowMovesGoOneFrameEachAndNothingAfterTheLast) {
    // Moves further apart than the window: each goes at once, nothing is left to send.
    const std::vector<Sent> sent = play({{0, 2, 1}, {60, 2, 2}, {200, 2, 3}});
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].at, 60);
    EXPECT_EQ(sent[2].value, 3);
}

TEST(DragPacer, AMoveInsideTheWindowWaitsForItsEndAndThenCarriesTheLatest) {
    DragPacer pacer;
    pacer.changed(band(0), 100);
    EXPECT_EQ(pacer.due(100).size(), 1u);
    pacer.changed(band(0), 110);
    pacer.changed(band(0), 120);
    EXPECT_TRUE(pacer.due(140).empty());
    EXPECT_EQ(pacer.nextDue(), 150);
    EXPECT_EQ(pacer.due(150), std::vector<ChannelMessage>{band(0)});
    EXPECT_TRUE(pacer.idle());
    pacer.reset();
    pacer.changed(band(0), 151); // a fresh start: no window left from before
    EXPECT_EQ(pacer.due(151).size(), 1u);
}

} // namespace
