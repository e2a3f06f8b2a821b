// Status-record sequences into events: one event per episode however many records it spans,
// a short gap inside an episode does not split it, and an amplifier that goes offline in the
// middle of an episode closes it as unknown and starts a fresh one when it returns.
#include "EdgeDetector.h"

#include <gtest/gtest.h>

namespace amp::eventlog {
namespace {

// One record: which lights are on, as letters per output ('c' clip, 'l' limiter, 'p'
// protect), and the first sensor's temperature.
struct Step {
    std::int64_t at;
    const char* lights[4];
    int temperature = 40;
    bool offline = false; // instead of a record, the stream is declared silent
};

StatusRecord record(const Step& s) {
    StatusRecord r = StatusRecord::defaults();
    for (int c = 0; c < 4; ++c) {
        const std::string_view on = s.lights[c] != nullptr ? s.lights[c] : "";
        r.setSignalLevel(c, on.find('c') != std::string_view::npos ? 0.5f : -20.0f);
        r.setLimiterReduction(c, on.find('l') != std::string_view::npos ? 3.0f : 0.0f);
        r.bytes[StatusRecord::kProtection + static_cast<std::size_t>(c)] =
            on.find('p') != std::string_view::npos ? 1 : 0;
    }
    for (int k = 0; k < 4; ++k)
        r.bytes[StatusRecord::kTemperatures + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(k == 0 ? s.temperature : 40);
    return r;
}

// "at kind detail" per event, for compact expectations.
std::vector<std::string> run(const std::vector<Step>& steps, int channels = 4) {
    EdgeDetector d;
    std::vector<std::string> out;
    for (const Step& s : steps) {
        const auto events = s.offline ? d.offline(5, s.at) : d.status(5, record(s), s.at, channels);
        for (const SlotEvent& e : events) {
            EXPECT_EQ(e.slot, 5);
            out.push_back(std::to_string(e.atMs) + ' ' + e.kind + ' ' + e.detail);
        }
    }
    return out;
}

using Lines = std::vector<std::string>;

TEST(EdgeDetector, OneEventPerEpisode) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Lines expected;
    };
    const Case cases[] = {
        {"a steady clip gives one rising edge and one falling edge",
         {{0, {}}, {100, {"c"}}, {200, {"c"}}, {300, {"c"}}, {400, {}}, {800, {}}, {900, {}}},
         {"100 clip output 1 on", "400 clip output 1 off after 0.3 s"}},
        {"a gap shorter than the hold stays one episode",
         {{0, {"c"}}, {100, {}}, {200, {}}, {300, {"c"}}, {400, {}}, {800, {}}, {1000, {}}},
         {"0 clip output 1 on", "400 clip output 1 off after 0.4 s"}},
        {"a gap as long as the hold ends the episode, the next clip is a new one",
         {{0, {"c"}}, {100, {}}, {600, {}}, {700, {"c"}}},
         {"0 clip output 1 on", "100 clip output 1 off after 0.1 s", "700 clip output 1 on"}},
        {"each light and each output has its own episode",
         {{0, {"cl", nullptr, nullptr, "p"}}, {100, {"l", "c", nullptr, "p"}}},
         {"0 clip output 1 on", "0 limiter output 1 on", "0 protect output 4 on",
          "100 clip output 2 on"}},
        {"outputs beyond the model's two are not watched", {{0, {nullptr, nullptr, "p", "c"}}}, {}},
        {"offline in the middle of a clip closes it as unknown; back online starts a new one",
         {{0, {"c", "p"}},
          {100, {"c", "p"}},
          {3100, {}, 40, true},
          {3200, {}, 40, true},
          {5000, {"c"}}},
         {"0 clip output 1 on", "0 protect output 2 on", "3100 offline no status records",
          "3100 clip output 1 end unknown (amplifier offline)",
          "3100 protect output 2 end unknown (amplifier offline)",
          "5000 online status records arrive again", "5000 clip output 1 on"}},
        {"temperature crosses the threshold and back, with a gap against wavering",
         {{0, {}, 84},
          {100, {}, 85},
          {200, {}, 84},
          {300, {}, 86},
          {400, {}, 81},
          {500, {}, 80},
          {600, {}, 200},
          {700, {}, 90}},
         {"100 temperature sensor 1 at 85 \xC2\xB0"
          "C (alarm from 85)",
          "500 temperature sensor 1 at 80 \xC2\xB0"
          "C (back to normal)",
          "700 temperature sensor 1 at 90 \xC2\xB0"
          "C (alarm from 85)"}},
    };
    for (const Case& c : cases) {
        const int channels =
            std::string_view(c.name).find("model") != std::string_view::npos ? 2 : 4;
        EXPECT_EQ(run(c.steps, channels), c.expected) << c.name;
    }
}

TEST(EdgeDetector, SeverityRanksProtectAndHeatAboveClip) {
    EdgeDetector d;
    Step s{0, {"clp"}, 100};
    const auto on = d.status(0, record(s), 0);
    ASSERT_EQ(on.size(), 4u);
    EXPECT_EQ(on[0].severity, Severity::Warning); // clip
    EXPECT_EQ(on[1].severity, Severity::Info);    // limiter
    EXPECT_EQ(on[2].severity, Severity::Alarm);   // protect
    EXPECT_EQ(on[3].severity, Severity::Alarm);   // temperature
    const auto off = d.offline(0, 4000);
    EXPECT_EQ(off.front().severity, Severity::Alarm);
    EXPECT_TRUE(d.offline(0, 5000).empty()); // once per silence
}

TEST(EdgeDetector, NonsenseLevelsAreNoClip) {
    EdgeDetector d;
    StatusRecord r = StatusRecord::defaults();
    r.setSignalLevel(0, std::numeric_limits<float>::quiet_NaN());
    r.setSignalLevel(1, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(d.status(0, r, 0).empty());
}

} // namespace
} // namespace amp::eventlog
