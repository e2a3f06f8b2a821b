// What the updater shows from each reply and from the status block.
#include "UpdaterViews.h"

#include "HexBytes.h"

#include <gtest/gtest.h>

namespace amp {
namespace {

using test::hex;

// Each row pairs a reply with the decimal separator in force. The first two rows differ only in
// the separator, and only the firmware text changes with it. The row with FF expects dashes for
// the date and every revision. The five-byte rows expect revisions of 0 where the reply stops
// early, and a zero first byte expects the model as dashes.
TEST(IdentityView, ModelFirmwareVerdictDateAndRevisions) {
    struct Case {
        const char* reply;
        char separator;
        IdentityView want;
    };
    // Both verdict texts are shared by the rows: an obsolete firmware pairs the false flag with
    // red, a current one pairs the true flag with white.
    const std::string obsolete = "Obsolete version detected. Click WRITE to update";
    const std::string last = "Last version detected. No need to update !";
    const Case cases[] = {
        {"07 00 01 07 10 00 02 03 04 05",
         ',',
         {"Tavik DSP", "1,4", false, obsolete, colour::kRed, "1/7/2016", {"2", "3", "4", "5"}}},
        {"07 00 01 07 10 00 02 03 04 05",
         '.',
         {"Tavik DSP", "1.4", false, obsolete, colour::kRed, "1/7/2016", {"2", "3", "4", "5"}}},
        {"06 18 11 05 10 00 06 06 06 06",
         '.',
         {"Quenz DSP", "2.4", true, last, colour::kWhite, "17/5/2016", {"6", "6", "6", "6"}}},
        {"05 18 FF 05 10 00 06 06 06 06",
         ',',
         {"Ulmor DSP", "2,4", true, last, colour::kWhite, "--/--/----", {"--", "--", "--", "--"}}},
        {"09 19 01 07 10",
         ',',
         {"Tavik DSP", "2,5", false, obsolete, colour::kRed, "1/7/2016", {"0", "0", "0", "0"}}},
        {"00 18 01 07 10",
         ',',
         {"--", "2,4", true, last, colour::kWhite, "1/7/2016", {"0", "0", "0", "0"}}},
    };
    // The reply is attached to each failure so the failing row can be told apart, since every row
    // shares one assertion.
    for (const Case& c : cases)
        EXPECT_EQ(identityView(hex(c.reply), c.separator), c.want) << c.reply;
}

// The password ends at the first zero byte: the first case expects three characters out of eight.
// The second case shows that no more than eight are kept out of nine. Only the cases whose second
// byte is 40 are locked here. With FF, 41 or an empty reply the view is unlocked and shows the
// fixed default password.
TEST(LockView, LockedShowsTheAmplifierPasswordUnlockedTheDefault) {
    EXPECT_EQ(lockView(hex("03 40 61 62 63 00 65 66 67 68")), (LockView{true, "abc"}));
    EXPECT_EQ(lockView(hex("03 40 31 32 33 34 35 36 37 38 39")), (LockView{true, "12345678"}));
    EXPECT_EQ(lockView(hex("03 FF 61 62 63 00")), (LockView{false, "90417263"}));
    EXPECT_EQ(lockView(hex("03 41 61 62")), (LockView{false, "90417263"}));
    EXPECT_EQ(lockView({}), (LockView{false, "90417263"}));
}

// Bytes map to sensors in reverse: byte 3 is sensor one (index 0) and byte 0 is sensor four (index
// 3). Any non-zero byte counts as present in these cases, since 02 and 05 both do.
TEST(SensorView, SensorOneIsByteThree) {
    EXPECT_EQ(sensorView(hex("00 00 00 01")).present, (std::array{true, false, false, false}));
    EXPECT_EQ(sensorView(hex("02 00 05 00")).present, (std::array{false, true, false, true}));
    // Two bytes fill indexes 3 and 2 only, and the absent bytes 2 and 3 leave indexes 1 and 0
    // false.
    EXPECT_EQ(sensorView(hex("01 01")).present, (std::array{false, false, true, true}))
        << "missing bytes read as absent";
    EXPECT_EQ(SensorView::label(true), "OK");
    EXPECT_EQ(SensorView::label(false), "NC");
    EXPECT_EQ(SensorView::fill(false), colour::kRed);
}

// Builds a record with every meter dark: levels at -100 and no limiter reduction on all four
// channels, so a test lights only what it sets.
StatusRecord block() {
    StatusRecord r;
    for (int ch = 0; ch < 4; ++ch) {
        r.setSignalLevel(ch, -100.0f);
        r.setLimiterReduction(ch, 0.0f);
    }
    r.bytes[StatusRecord::kIndex] = 0;
    return r;
}

// Stores a channel's raw current big-endian in its two-byte slot. For example, 600 (0x0258) on
// channel 1 puts 0x02 at kCurrents + 2 and 0x58 at kCurrents + 3.
void setCurrent(StatusRecord& r, int ch, std::uint16_t raw) {
    r.bytes[StatusRecord::kCurrents + 2 * ch] = static_cast<std::uint8_t>(raw >> 8);
    r.bytes[StatusRecord::kCurrents + 2 * ch + 1] = static_cast<std::uint8_t>(raw);
}

TEST(StatusView, ThresholdsTruncateTowardZero) {
    StatusRecord r = block();
    r.setSignalLevel(0, -44.9f);
    r.setSignalLevel(1, -45.0f);
    r.setLimiterReduction(2, 1.9f);
    r.setLimiterReduction(3, 2.0f);
    // Protection bytes 0, 1 and 2 hold 0, 1 and 2, and only the one holding 1 shows red.
    r.bytes[StatusRecord::kProtection + 1] = 1;
    r.bytes[StatusRecord::kProtection + 2] = 2;
    const StatusView v = statusView(r);
    const Paint grey{};
    EXPECT_EQ(v.vu[0], (Paint{colour::kLime, colour::kGreen}));
    EXPECT_EQ(v.vu[1], grey);
    EXPECT_EQ(v.limiter[2], grey);
    EXPECT_EQ(v.limiter[3], (Paint{colour::kGold, colour::kDarkGoldenrod}));
    EXPECT_EQ(v.sd[0], grey);
    EXPECT_EQ(v.sd[1], (Paint{colour::kRed, colour::kMaroon}));
    EXPECT_EQ(v.sd[2], grey) << "only a flag of 1 is on";
}

TEST(StatusView, TemperaturesRunBackwardsCurrentsAroundTheirZero) {
    StatusRecord r = block();
    // Channel 1 reads byte 47 (38) and channel 4 reads byte 44 (200). The view shows 200 as
    // dashes, while 199 still shows.
    const std::uint8_t temps[4] = {200, 199, 0, 38}; // bytes 44..47: channels 4, 3, 2, 1
    for (int i = 0; i < 4; ++i)
        r.bytes[StatusRecord::kTemperatures + i] = temps[i];
    // Raw currents a few units either side of 600 show 0 or 1: 595 and 600 give 0, and 605 and 585
    // give 1.
    const std::uint16_t raw[4] = {595, 600, 605, 585};
    for (int ch = 0; ch < 4; ++ch)
        setCurrent(r, ch, raw[ch]);
    r.bytes[StatusRecord::kStandby] = 0;
    StatusView v = statusView(r);
    EXPECT_EQ(v.temperature, (std::array<std::string, 4>{"38", "0", "199", "--"}));
    EXPECT_EQ(v.current, (std::array<std::string, 4>{"0", "0", "1", "1"}));
    EXPECT_EQ(v.ledon, (Paint{colour::kAqua, colour::kBlue}));

    // With channel 0 at 5000 and the standby byte at 1, every current shows dashes and the LED
    // goes grey, both at once.
    setCurrent(r, 0, 5000);
    r.bytes[StatusRecord::kStandby] = 1;
    v = statusView(r);
    EXPECT_EQ(v.current, (std::array<std::string, 4>{"--", "--", "--", "--"}));
    EXPECT_EQ(v.ledon, Paint{});
    r.bytes[StatusRecord::kStandby] = 2;
    EXPECT_EQ(statusView(r).ledon.fill, colour::kAqua) << "only 1 means inactive";
}

TEST(LocalAdapter, FirstAddressOfTheTenCharacterPrefix) {
    using S = std::vector<std::string>;
    EXPECT_EQ(findLocalAdapter(S{"10.0.0.1", "192.168.0.7", "192.168.0.9"}), "192.168.0.7");
    EXPECT_EQ(findLocalAdapter(S{"192.168.1.7", "192.168.00.1", "127.0.0.1"}), std::nullopt);
    EXPECT_EQ(findLocalAdapter(S{}), std::nullopt);
}

} // namespace
} // namespace amp
