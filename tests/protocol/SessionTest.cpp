// The start-up's steps after the reads and the close's steps, as tables: which amplifier gets
// which frame, in which order, for each pacing and model.
#include "Session.h"

#include "AmpRegistry.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace amp::test {
namespace {

// One step as text: "off", "read 1", "report", "select 0", "gen 0", "sub 1", "round", "on",
// "pause 200", "ch 1.3", "on 2", "watch"; a star marks a frame without its own pause.
std::string text(const SessionStep& s) {
    if (const auto* p = std::get_if<step::Pause>(&s)) return "pause " + std::to_string(p->ms);
    if (const auto* m = std::get_if<step::MeteringAll>(&s)) return m->on ? "on" : "off";
    if (const auto* r = std::get_if<step::ReadCurrentMemory>(&s))
        return "read " + std::to_string(r->slot);
    if (std::holds_alternative<step::Report>(s)) return "report";
    if (const auto* sel = std::get_if<step::Select>(&s))
        return (sel->on ? "select " : "deselect ") + std::to_string(sel->slot);
    if (const auto* g = std::get_if<step::GeneratorOff>(&s))
        return (g->reset ? "reset " : "gen ") + std::to_string(g->slot);
    if (const auto* sub = std::get_if<step::Subscribe>(&s))
        return (sub->paced ? "sub " : "sub* ") + std::to_string(sub->slot);
    if (const auto* m = std::get_if<step::Metering>(&s))
        return (m->on ? "on" : "off") + std::string(m->paced ? " " : "* ") +
               std::to_string(m->slot);
    if (std::holds_alternative<step::WatchStreams>(s)) return "watch";
    if (std::holds_alternative<step::SubscribeRound>(s)) return "round";
    const auto& e = std::get<step::EnableChannel>(s);
    return "ch " + std::to_string(e.slot) + "." + std::to_string(e.channel);
}

std::vector<std::string> texts(const SessionSteps& steps) {
    std::vector<std::string> out;
    for (const SessionStep& s : steps)
        out.push_back(text(s));
    return out;
}

// Model indexes: 0 has four output channels, 1 and 2 have two.
struct Amp {
    std::uint8_t model = 0;
    bool present = true;
    bool statusRead = true;
    bool generatorOn = false;
};

AmpRegistry registryOf(const std::vector<Amp>& amps, bool demo = false) {
    AmpRegistry r(',');
    r.setCount(static_cast<int>(amps.size()));
    r.setDemo(demo);
    for (std::size_t i = 0; i < amps.size(); ++i) {
        AmpSlot& s = r.slot(static_cast<int>(i));
        s.modelIndex = amps[i].model;
        s.present = amps[i].present;
        s.statusRead = amps[i].statusRead;
        s.generatorOn = amps[i].generatorOn;
    }
    return r;
}

struct StartUpCase {
    const char* name;
    std::vector<Amp> amps;
    ScanPacing pacing;
    bool demo;
    std::vector<std::string> expected;
};

TEST(SessionTest, StartUpStepsAfterTheReads) {
    const std::vector<StartUpCase> cases{
        {"serial, two read",
         {{1}, {0}},
         ScanPacing::Serial,
         false,
         {"off", "read 0", "read 1", "report", "select 0", "reset 0", "sub 0", "sub 1", "on"}},
        {"at once, two read",
         {{1}, {0}},
         ScanPacing::AtOnce,
         false,
         {"report", "select 0", "reset 0", "round"}},
        // Heard but unread: no current memory is read (its subscription is refused by the
        // link, which sends nothing to an amplifier whose status it never read).
        {"serial, the first unread",
         {{0, true, false}, {0}},
         ScanPacing::Serial,
         false,
         {"off", "read 1", "report", "select 0", "reset 0", "sub 0", "sub 1", "on"}},
        // A scene slot not heard is neither read, selected nor subscribed.
        {"serial, the first not heard",
         {{0, false, false}, {1}, {2}},
         ScanPacing::Serial,
         false,
         {"off", "read 1", "read 2", "report", "select 1", "reset 1", "sub 1", "sub 2", "on"}},
        {"none heard",
         {{0, false}},
         ScanPacing::Serial,
         false,
         {"off", "report", "select 0", "reset 0", "on"}},
        {"demo",
         {{0}, {0}, {0}, {0}},
         ScanPacing::Serial,
         true,
         {"report", "select 0", "reset 0", "on"}},
        {"demo at once",
         {{0}, {0}},
         ScanPacing::AtOnce,
         true,
         {"report", "select 0", "reset 0", "on"}},
    };
    for (const StartUpCase& c : cases)
        EXPECT_EQ(texts(startUpSteps(registryOf(c.amps, c.demo), c.pacing)), c.expected) << c.name;
}

TEST(SessionTest, MeteringGoesToEveryAmplifierWhoseStatusWasRead) {
    // Slot 1 never reported its status; slot 2 is a scene slot nobody answered for.
    const AmpRegistry r = registryOf({{0}, {0, true, false}, {0, false, true}, {1}});
    EXPECT_EQ(texts(meteringSteps(r, false)),
              (std::vector<std::string>{"off 0", "off 2", "off 3", "pause 500"}));
    EXPECT_EQ(texts(meteringSteps(r, true)),
              (std::vector<std::string>{"on 0", "on 2", "on 3", "pause 500", "watch"}));
    // In rounds: the present ones subscribed, one pause, metering on to each, no pause between.
    EXPECT_EQ(texts(subscriptionRoundSteps(r)),
              (std::vector<std::string>{"sub* 0", "sub* 3", "pause 51", "on* 0", "on* 2", "on* 3",
                                        "pause 500", "watch"}));
    // Nobody to subscribe: no round pause.
    const AmpRegistry unread = registryOf({{0, true, false}});
    EXPECT_EQ(texts(subscriptionRoundSteps(unread)),
              (std::vector<std::string>{"pause 500", "watch"}));
}

TEST(SessionTest, SelectionDeselectsEveryPresentSlotFirst) {
    // Slot 1 is a scene slot nobody answered for: nothing goes to it.
    const AmpRegistry r = registryOf({{0}, {0, false, false}, {1}});
    EXPECT_EQ(texts(selectionSteps(r, 2)),
              (std::vector<std::string>{"pause 200", "deselect 0", "deselect 2", "select 2",
                                        "gen 2", "pause 200"}));
    EXPECT_EQ(texts(selectionSteps(r, 0)),
              (std::vector<std::string>{"pause 200", "deselect 0", "deselect 2", "select 0",
                                        "gen 0", "pause 200"}));
}

struct ShutdownCase {
    const char* name;
    std::vector<Amp> amps;
    int selected;
    bool saved;
    std::vector<std::string> expected;
};

TEST(SessionTest, ShutdownEnablesEveryChannelOfEachModel) {
    const std::vector<ShutdownCase> cases{
        {"2 then 4 channels",
         {{1}, {0}},
         0,
         false,
         {"pause 200", "gen 0", "deselect 0", "deselect 1", "pause 200", "ch 0.0", "ch 0.1",
          "ch 1.0", "ch 1.1", "ch 1.2", "ch 1.3"}},
        {"4 then 2 channels, after a save",
         {{0}, {2}},
         0,
         true,
         {"pause 500", "gen 0", "deselect 0", "deselect 1", "pause 200", "ch 0.0", "ch 0.1",
          "ch 0.2", "ch 0.3", "ch 1.0", "ch 1.1"}},
        // Every generator left on goes off, the selected amplifier's first.
        {"generators on elsewhere",
         {{1, true, true, true}, {1}, {1, true, true, true}},
         1,
         false,
         {"pause 200", "gen 1", "gen 0", "gen 2", "deselect 0", "deselect 1", "deselect 2",
          "pause 200", "ch 0.0", "ch 0.1", "ch 1.0", "ch 1.1", "ch 2.0", "ch 2.1"}},
    };
    for (const ShutdownCase& c : cases) {
        AmpRegistry r = registryOf(c.amps);
        r.setSelected(c.selected);
        EXPECT_EQ(texts(shutdownSteps(r, c.saved)), c.expected) << c.name;
    }
    AmpRegistry demo = registryOf({{0}, {1}}, true);
    EXPECT_TRUE(shutdownSteps(demo, false).empty());
}

} // namespace
} // namespace amp::test
