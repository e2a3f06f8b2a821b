/*
 * Checks overviewCells, which turns one amplifier slot, its memory name, its box state and the
 * demo flag into each overview column's text, lights, colour and sort key. Most cases start from
 * one lit four-channel slot built by liveAmplifier and change the model, the state or the status
 * record. Cells are read by column through cellOf. The expected lights follow the same thresholds,
 * temperature limits and label order that the box rules fix, so the overview row and the box
 * agree.
 */
#include "OverviewRows.h"

#include "AmpSlot.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace amp {
namespace {

using Col = OverviewColumn;

// Firmware text that each slot's firmware is compared against: "2.1" differs from it and shows
// red, while an equal text leaves colour 0.
const std::string kExpected = "2.2";

// Returns a reference into cells, which must outlive it.
const std::string& text(const OverviewCells& cells, Col c) {
    return cellOf(cells, c).text;
}

// A read 4-channel amplifier playing with a bit of everything lit.
AmpSlot liveAmplifier() {
    AmpSlot s = AmpSlot::defaults(2, kExpected);
    s.deviceName = "Stage \xE9 left"; // 8-bit text passes as it is
    s.ipAddress = "127.0.0.4";
    s.macAddress = "0A.53.49.4D.00.03";
    s.currentMemory = 4;
    s.statusRead = true;
    s.mutes = {true, false, true, false};
    s.lockState = kLockLocked;
    s.generatorOn = true;
    s.firmwareText = "2.1";
    StatusRecord& r = s.status;
    r.setSignalLevel(0, -44.9f); // truncates to -44: lit
    r.setSignalLevel(1, -45.0f);
    r.setSignalLevel(3, 0.5f); // at full scale: signal and clip
    r.setLimiterReduction(2, 2.0f);
    r.bytes[StatusRecord::kProtection + 3] = 1;
    const std::uint8_t temperatures[] = {40, 150, 61, 5}; // 150 and 5 are no readings
    for (std::size_t k = 0; k < 4; ++k)
        r.bytes[StatusRecord::kTemperatures + k] = temperatures[k];
    r.setStandbyByte(0);
    return s;
}

TEST(OverviewRows, ALiveRowShowsWhatItsBoxShows) {
    const OverviewCells cells =
        overviewCells(2, liveAmplifier(), "Main PA", BoxState::Live, false, kExpected);
    // The slot column shows the index plus one, so index 2 shows "3" with sort key 3.
    EXPECT_EQ(text(cells, Col::Slot), "3");
    EXPECT_EQ(cellOf(cells, Col::Slot).sortKey, 3.0);
    EXPECT_EQ(text(cells, Col::Name), "Stage \xE9 left");
    EXPECT_EQ(text(cells, Col::Address), "127.0.0.4");
    EXPECT_EQ(text(cells, Col::Mac), "0A.53.49.4D.00.03");
    EXPECT_EQ(text(cells, Col::Model), "Tavik DSP");
    EXPECT_EQ(cellOf(cells, Col::Model).colour, colour::Gray);
    EXPECT_EQ(cellOf(cells, Col::Firmware), (OverviewCell{"2.1", {}, colour::Red, {}}));
    // The current memory plus one is shown as two digits followed by the memory name, so memory 4
    // shows "05 Main PA" with sort key 5.
    EXPECT_EQ(cellOf(cells, Col::Memory), (OverviewCell{"05 Main PA", {}, 0, 5.0}));
    EXPECT_EQ(text(cells, Col::Lock), "Locked");
    EXPECT_EQ(cellOf(cells, Col::Power), (OverviewCell{"ON", {}, colour::Lime, 1.0}));
    EXPECT_EQ(text(cells, Col::State), "online");
    EXPECT_EQ(cellOf(cells, Col::TestSignal).colour, colour::Red);

    const LightLook off = kLightOff, muted{colour::Red, colour::Maroon};
    // Light cells list the 1-based channels that are lit, and the sort key counts them. Mutes on
    // channels 0 and 2 give "1 3" with key 2. For signal, -44.9 on channel 0 and 0.5 on channel 3
    // are lit, while -45.0 on channel 1 is not.
    EXPECT_EQ(cellOf(cells, Col::Mutes), (OverviewCell{"1 3", {muted, off, muted, off}, 0, 2.0}));
    EXPECT_EQ(cellOf(cells, Col::Signal),
              (OverviewCell{"1 4", {kSignalOn, off, off, kSignalOn}, 0, 2.0}));
    EXPECT_EQ(cellOf(cells, Col::Clip), (OverviewCell{"4", {off, off, off, kClipOn}, 0, 1.0}));
    EXPECT_EQ(cellOf(cells, Col::Limiter),
              (OverviewCell{"3", {off, off, kLimiterOn, off}, 0, 1.0}));
    EXPECT_EQ(cellOf(cells, Col::Protection),
              (OverviewCell{"4", {off, off, off, kProtectionOn}, 0, 1.0}));
    // In the box's label order: sensor bytes 46, 45, 47, 44.
    EXPECT_EQ(cellOf(cells, Col::Temperature), (OverviewCell{"61  --  --  40", {}, 0, 61.0}));

    // Nothing lit, nothing muted, standby, unlocked, generator off.
    AmpSlot quiet = liveAmplifier();
    // With a default record nothing is lit, so the light columns show "-" with key 0. Standby
    // shows OFF on gray with key 0, and a generator that is off leaves the test-signal cell empty.
    quiet.status = StatusRecord::defaults();
    quiet.mutes = {};
    quiet.lockState = kLockUnlocked;
    quiet.generatorOn = false;
    quiet.firmwareText = kExpected;
    const OverviewCells still = overviewCells(2, quiet, "", BoxState::Live, false, kExpected);
    EXPECT_EQ(cellOf(still, Col::Firmware).colour, 0u);
    EXPECT_EQ(cellOf(still, Col::Signal), (OverviewCell{"-", {off, off, off, off}, 0, 0.0}));
    EXPECT_EQ(cellOf(still, Col::Clip), (OverviewCell{"-", {off, off, off, off}, 0, 0.0}));
    EXPECT_EQ(text(still, Col::Mutes), "-");
    EXPECT_EQ(cellOf(still, Col::Power), (OverviewCell{"OFF", {}, colour::Gray, 0.0}));
    EXPECT_EQ(text(still, Col::Lock), "Unlocked");
    EXPECT_EQ(cellOf(still, Col::TestSignal), (OverviewCell{"", {}, 0, 0.0}));
    // With no temperature reading at all, the sort key is -1.
    EXPECT_EQ(cellOf(still, Col::Temperature).sortKey, -1.0);
}

// Model 1 shows two lights per column, so the lit limiter on channel 2 falls outside them and the
// text is "-". The temperature cell keeps only the first two labels, "61  --".
TEST(OverviewRows, TwoChannelModelsShowTwoLightsAndTheirTwoTemperatureLabels) {
    AmpSlot s = liveAmplifier();
    s.modelIndex = 1;
    const OverviewCells cells = overviewCells(2, s, "x", BoxState::Live, false, kExpected);
    for (const Col c : {Col::Mutes, Col::Signal, Col::Clip, Col::Limiter, Col::Protection})
        EXPECT_EQ(cellOf(cells, c).lights.size(), 2u) << static_cast<int>(c);
    EXPECT_EQ(text(cells, Col::Limiter), "-"); // channel 3's light is not shown
    EXPECT_EQ(text(cells, Col::Temperature), "61  --");
    EXPECT_EQ(text(cells, Col::Model), "Quenz DSP");
    EXPECT_EQ(cellOf(cells, Col::Model).colour, colour::Aqua);
}

// Live shows everything. Offline still shows memory, lock, power and four unlit lights, but no
// live values: "-" for the light columns and four "--" temperatures. The other states show "--"
// and no lights at all. The state cell's colour matches boxStateLook's markColour.
TEST(OverviewRows, EachBoxStateShowsOnlyWhatTheProgramKnows) {
    struct Case {
        BoxState state;
        bool demo;
        const char* stateText;
        bool known;      // memory, lock, power shown
        bool lightsLive; // the record's lights and temperatures shown
    };
    const Case cases[] = {
        {BoxState::Live, false, "online", true, true},
        {BoxState::Offline, false, "OFFLINE", true, false},
        {BoxState::Reading, false, "Reading...", false, false},
        {BoxState::NotFound, false, "Not Found", false, false},
        {BoxState::NotRead, false, "Not Read", false, false},
    };
    for (const Case& c : cases) {
        const OverviewCells cells =
            overviewCells(2, liveAmplifier(), "Main PA", c.state, c.demo, kExpected);
        const std::string name = text(cells, Col::State);
        EXPECT_EQ(name, c.stateText);
        EXPECT_EQ(cellOf(cells, Col::State).colour, boxStateLook(c.state).markColour) << name;
        // Identity is always shown, as on the box.
        EXPECT_EQ(text(cells, Col::Address), "127.0.0.4") << name;
        EXPECT_EQ(text(cells, Col::Memory), c.known ? "05 Main PA" : "--") << name;
        EXPECT_EQ(text(cells, Col::Lock), c.known ? "Locked" : "--") << name;
        EXPECT_EQ(text(cells, Col::Power), c.known ? "ON" : "--") << name;
        EXPECT_EQ(text(cells, Col::Signal), c.lightsLive ? "1 4" : c.known ? "-" : "--") << name;
        EXPECT_EQ(text(cells, Col::Clip), c.lightsLive ? "4" : c.known ? "-" : "--") << name;
        EXPECT_EQ(text(cells, Col::Temperature), c.lightsLive ? "61  --  --  40"
                                                 : c.known    ? "--  --  --  --"
                                                              : "--")
            << name;
        for (const Col k : {Col::Mutes, Col::Signal, Col::Clip, Col::Limiter, Col::Protection}) {
            EXPECT_EQ(cellOf(cells, k).lights.size(), c.known ? 4u : 0u) << name;
        }
    }
    // Demo amplifiers have no temperature sensors to read.
    const OverviewCells demo =
        overviewCells(0, liveAmplifier(), "", BoxState::Live, true, kExpected);
    // In demo mode all four temperatures show "--" even though the slot is Live and has readings.
    EXPECT_EQ(text(demo, Col::Temperature), "--  --  --  --");
}

} // namespace
} // namespace amp
