/*
 * Checks with gtest how amplifier announcements are turned into registry slots. An announcement is
 * a MAC, a space, an IPv4 address and CRLF. DiscoveryList collects announcements at start-up, and
 * mergeIntoRegistry places them in slots, using scene keys when a scene is loaded. After start-up,
 * mergeLateAnnouncement classifies each further announcement, and checkAddressToAdd judges an
 * address the user types. Every test builds its own DiscoveryList or AmpRegistry, so no state is
 * shared between tests.
 */
#include "Discovery.h"

#include "AmpRegistry.h"

#include <gtest/gtest.h>

namespace amp {
namespace {

using Strings = std::vector<std::string>;

TEST(HostAddress, LastAddressWithTheNineCharacterPrefixWins) {
    struct Case {
        Strings addresses;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {{"10.0.0.5", "192.168.0.12"}, "192.168.0.12"},
        {{"192.168.1.20", "192.168.0.12"}, "192.168.0.12"},
        {{"192.168.0.12", "192.168.1.20", "10.0.0.5"}, "192.168.1.20"},
        {{"192.168.100.2"}, "192.168.100.2"},
        {{"192.168.10.7", "127.0.0.1"}, "192.168.10.7"},
        {{"192.168.2.1", "10.192.168.0", "127.0.0.1"}, std::nullopt},
        {{"192.168."}, std::nullopt},
        {{}, std::nullopt},
    };
    // The first address is streamed only to identify a failing case, and an empty list prints
    // nothing.
    for (const Case& c : cases)
        EXPECT_EQ(chooseHostAddress(c.addresses), c.want)
            << (c.addresses.empty() ? "" : c.addresses[0]);
}

std::vector<std::uint8_t> datagram(const std::string& text) {
    return {text.begin(), text.end()};
}

Announcement parsed(const std::string& text) {
    return Announcement::parse(datagram(text));
}

// The number becomes the MAC's last two hex digits, so n = 32 gives "0A.53.49.4D.00.20".
std::string announcement(int n, const std::string& ip) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "0A.53.49.4D.00.%02X", n);
    return std::string(mac) + " " + ip + "\r\n";
}

TEST(DiscoveryList, EachMacOnceWithItsFirstAddressAtMostThirtyTwo) {
    DiscoveryList list;
    // The expected log line is "2", the MAC, two spaces and the address.
    EXPECT_EQ(list.onAnnouncement(datagram(announcement(1, "127.0.0.2"))),
              "2 0A.53.49.4D.00.01  127.0.0.2");
    // A repeated MAC is still logged with the new address, but the entry keeps the first address
    // (checked at 56).
    EXPECT_EQ(list.onAnnouncement(datagram(announcement(1, "127.0.0.9"))),
              "2 0A.53.49.4D.00.01  127.0.0.9")
        << "repeats are logged";
    list.onAnnouncement(datagram(announcement(1, "127.0.0.2")));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.entries()[0].ip, "127.0.0.2");

    // MACs 2 to 40 are offered, but only 1 to 32 fit. Entry 31 is therefore n = 32, hex 20.
    for (int n = 2; n <= 40; ++n)
        list.onAnnouncement(datagram(announcement(n, "127.0.0." + std::to_string(n + 1))));
    ASSERT_EQ(list.count(), 32);
    EXPECT_EQ(list.entries()[31].mac, "0A.53.49.4D.00.20");

    // After close(), onAnnouncement returns nullopt and the list no longer grows.
    list.close();
    EXPECT_EQ(list.onAnnouncement(datagram(announcement(50, "127.0.0.50"))), std::nullopt);
    EXPECT_EQ(list.count(), 32);
}

TEST(DiscoveryList, MacComparisonIsExact) {
    DiscoveryList list;
    // Lower- and upper-case forms of one MAC count as two amplifiers.
    list.onAnnouncement(datagram("0a.53.49.4d.00.01 127.0.0.2\r\n"));
    list.onAnnouncement(datagram("0A.53.49.4D.00.01 127.0.0.3\r\n"));
    EXPECT_EQ(list.count(), 2);
}

TEST(DiscoveryList, AddressesThatAreNotIPv4AreRefusedAndCounted) {
    DiscoveryList list;
    // These are twelve malformed addresses, including an empty string, more than three digits in a
    // part, a leading sign or space, and an 8192-character string. That string is cut to 20
    // characters in failure messages.
    const std::string bad[] = {"",         "999.300.1.1", "::1",      std::string(8192, '7'),
                               "1.2.3",    "1.2.3.4.5",   "1..2.3",   "256.0.0.1",
                               "1.2.3.4x", "1.2.3.0004",  "-1.2.3.4", " 1.2.3.4"};
    for (const std::string& ip : bad)
        EXPECT_FALSE(isDottedIPv4(ip)) << ip.substr(0, 20);
    for (const std::string ip : {"127.0.0.2", "0.0.0.0", "255.255.255.255", "192.168.0.12"})
        EXPECT_TRUE(isDottedIPv4(ip)) << ip;

    // Each bad address comes from its own MAC (1 to 12), so none of these MACs is recorded as
    // seen.
    int n = 1;
    for (const std::string& ip : bad)
        list.onAnnouncement(datagram(announcement(n++, ip)));
    // A MAC with no address is the 13th refusal, and the log line carries that running number.
    EXPECT_EQ(list.onAnnouncement(datagram("0A.53.49.4D.00.77")),
              "2 refused announcement 13: not an IPv4 address")
        << "a datagram too short to hold an address";
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.refused(), 13);
    // MAC 1 was refused earlier, yet its valid announcement is now accepted.
    list.onAnnouncement(datagram(announcement(1, "127.0.0.2")));
    EXPECT_EQ(list.count(), 1) << "the refusal does not block the amplifier's next announcement";
}

// ---- merge

Announcement amp(const std::string& mac, const std::string& ip) {
    return {mac, ip};
}

// The MAC is 17 characters, so index 17 is the byte just after it. The rest of sceneKey is left
// untouched.
void setKey(AmpSlot& slot, const std::string& mac) {
    std::copy(mac.begin(), mac.end(), slot.sceneKey.begin());
    slot.sceneKey[17] = '\n';
}

const std::string P = "AA.00.00.00.00.01", Q = "AA.00.00.00.00.02", R = "AA.00.00.00.00.03",
                  S = "AA.00.00.00.00.04";

TEST(Merge, WithoutSceneEntriesFillSlotsInOrder) {
    AmpRegistry r;
    // Slot 1 starts not present, so the merge must set present itself.
    r.slot(1).present = false;
    // The slots follow the order heard (R before P), not MAC order.
    const std::vector<Announcement> heard = {amp(R, "127.0.0.4"), amp(P, "127.0.0.2")};
    mergeIntoRegistry(r, heard);
    EXPECT_EQ(r.count(), 2);
    EXPECT_EQ(r.slot(0).macAddress, R);
    EXPECT_EQ(r.slot(0).ipAddress, "127.0.0.4");
    EXPECT_EQ(r.slot(1).macAddress, P);
    EXPECT_TRUE(r.slot(1).present);
    EXPECT_EQ(r.slot(2).ipAddress, "192.168.0.3") << "slots past the count keep their defaults";
}

// The fixture marks a scene as loaded, sets the scene count to the number of keys, and writes each
// key and the name "Scene i" into slot i.
struct SceneFixture : ::testing::Test {
    AmpRegistry r;
    void scene(const std::vector<std::string>& keys) {
        r.setSceneLoaded(true);
        r.setSceneCount(static_cast<std::uint8_t>(keys.size()));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            setKey(r.slot(static_cast<int>(i)), keys[i]);
            r.slot(static_cast<int>(i)).deviceName = "Scene " + std::to_string(i);
        }
    }
};

// R takes its scene slot 2, and S, which the scene does not name, goes to slot 3 after the three
// scene slots. That gives a count of 4.
TEST_F(SceneFixture, MatchedAmplifiersTakeTheirSceneSlotsOthersFollowTheScene) {
    scene({P, Q, R});
    mergeIntoRegistry(r, std::vector<Announcement>{amp(R, "127.0.0.4"), amp(S, "127.0.0.5")});
    EXPECT_FALSE(r.slot(0).present);
    EXPECT_FALSE(r.slot(1).present);
    EXPECT_EQ(r.slot(1).deviceName, "Scene 1");
    EXPECT_EQ(r.slot(1).macAddress, "A0.B2.47.00.F1.02") << "unheard scene slots keep their texts";
    EXPECT_TRUE(r.slot(2).present);
    EXPECT_EQ(r.slot(2).macAddress, R);
    EXPECT_EQ(r.slot(2).ipAddress, "127.0.0.4");
    EXPECT_TRUE(r.slot(3).present);
    EXPECT_EQ(r.slot(3).macAddress, S);
    EXPECT_EQ(r.slot(3).ipAddress, "127.0.0.5");
    EXPECT_EQ(r.count(), 4);
}

// The scene names Q twice, so one announcement fills both slot 0 and slot 2.
TEST_F(SceneFixture, TwoSceneSlotsWithOneKeyBothGetTheAmplifier) {
    scene({Q, P, Q});
    mergeIntoRegistry(r, std::vector<Announcement>{amp(Q, "127.0.0.3")});
    EXPECT_EQ(r.slot(0).ipAddress, "127.0.0.3");
    EXPECT_EQ(r.slot(2).ipAddress, "127.0.0.3");
    EXPECT_TRUE(r.slot(0).present && r.slot(2).present);
    EXPECT_FALSE(r.slot(1).present);
    EXPECT_EQ(r.count(), 3);
}

// Thirty scene slots leave room for only two more. Q and R take slots 30 and 31, S is dropped, and
// the count stops at 32.
TEST_F(SceneFixture, EntriesBeyondTheLastSlotAreDropped) {
    std::vector<std::string> keys;
    for (int i = 0; i < 30; ++i)
        keys.push_back(P); // 30 scene slots, all P
    scene(keys);
    mergeIntoRegistry(r, std::vector<Announcement>{amp(Q, "127.0.0.3"), amp(R, "127.0.0.4"),
                                                   amp(S, "127.0.0.5")});
    EXPECT_EQ(r.slot(30).macAddress, Q);
    EXPECT_EQ(r.slot(31).macAddress, R);
    EXPECT_EQ(r.count(), 32);
}

// A scene count of 200 is treated as 32, so every slot belongs to the scene. Slot 31 has no key
// and stays not present, and the count is 32.
TEST_F(SceneFixture, SceneCountAboveTheSlotsIsHeldToThirtyTwo) {
    scene({P});
    r.setSceneCount(200);
    mergeIntoRegistry(r, std::vector<Announcement>{amp(P, "127.0.0.2"), amp(S, "127.0.0.5")});
    EXPECT_TRUE(r.slot(0).present);
    EXPECT_FALSE(r.slot(31).present);
    EXPECT_EQ(r.count(), 32);
}

// ---- announcements after start-up

// A registry after a start-up that found P at .2 and Q at .3 (no scene).
AmpRegistry rigOfTwo() {
    AmpRegistry r;
    mergeIntoRegistry(r, std::vector<Announcement>{amp(P, "127.0.0.2"), amp(Q, "127.0.0.3")});
    return r;
}

// Every case starts from a fresh rigOfTwo (P in slot 0, Q in slot 1). Only Moved changes an
// address, and no case raises the count. For New, slot 2 is the slot that would be offered.
TEST(LateAnnouncement, NewKnownMovedTakenAndRefused) {
    struct Case {
        const char* what;
        std::string datagram;
        LateKind kind;
        int slot;
        std::string slot1Ip; // slot 1's address afterwards
        // Every case keeps the default of 2, because a late announcement never adds a slot.
        int count = 2;
    };
    const Case cases[] = {
        {"known", Q + " 127.0.0.3\r\n", LateKind::Known, 1, "127.0.0.3"},
        {"moved", Q + " 127.0.0.9\r\n", LateKind::Moved, 1, "127.0.0.9"},
        {"new", R + " 127.0.0.4\r\n", LateKind::New, 2, "127.0.0.3"},
        {"new MAC at a known address: not offered", R + " 127.0.0.3\r\n", LateKind::Taken, 1,
         "127.0.0.3"},
        {"new MAC at a known address written otherwise", R + " 127.0.0.03\r\n", LateKind::Taken, 1,
         "127.0.0.3"},
        {"MAC case differs: another amplifier", "aa.00.00.00.00.02 127.0.0.8\r\n", LateKind::New, 2,
         "127.0.0.3"},
        {"not IPv4", Q + " ::1\r\n", LateKind::Refused, -1, "127.0.0.3"},
        {"too short", Q, LateKind::Refused, -1, "127.0.0.3"},
    };
    for (const Case& c : cases) {
        AmpRegistry r = rigOfTwo();
        const LateAnnouncement got = mergeLateAnnouncement(r, parsed(c.datagram));
        EXPECT_EQ(got.kind, c.kind) << c.what;
        EXPECT_EQ(got.slot, c.slot) << c.what;
        EXPECT_EQ(r.slot(1).ipAddress, c.slot1Ip) << c.what;
        EXPECT_EQ(r.slot(0).ipAddress, "127.0.0.2") << c.what;
        EXPECT_EQ(r.count(), c.count) << c.what << ": nothing is added without the user";
        // Only a Known announcement produces no log line.
        EXPECT_EQ(got.logLine.empty(), c.kind == LateKind::Known) << c.what;
    }
    // In the Moved log, "amplifier 2" is slot 1 numbered from 1, and previousIp holds the replaced
    // address.
    AmpRegistry r = rigOfTwo();
    const auto moved = mergeLateAnnouncement(r, parsed(Q + " 127.0.0.9\r\n"));
    EXPECT_EQ(moved.previousIp, "127.0.0.3");
    EXPECT_EQ(moved.logLine, "2 amplifier 2 " + Q + " moved from 127.0.0.3 to 127.0.0.9");
}

TEST(LateAnnouncement, ThirtyThirdAmplifierIsRefused) {
    AmpRegistry r;
    std::vector<Announcement> heard;
    for (int i = 0; i < 32; ++i)
        heard.push_back(
            amp("AA.00.00.00.01." + std::to_string(10 + i), "127.0.1." + std::to_string(i + 2)));
    mergeIntoRegistry(r, heard);
    const auto got = mergeLateAnnouncement(r, parsed(S + " 127.0.0.5\r\n"));
    EXPECT_EQ(got.kind, LateKind::Full);
    EXPECT_EQ(got.slot, -1);
    EXPECT_EQ(r.count(), 32);
    EXPECT_EQ(mergeLateAnnouncement(r, parsed(heard[31].mac + " 127.0.1.33\r\n")).kind,
              LateKind::Known)
        << "the 32nd is still known when the registry is full";
}

TEST(LateAnnouncement, SlotAddedByAddressLearnsItsMac) {
    AmpRegistry r = rigOfTwo();
    // This builds a third slot as if it had been added by address: it has an address but an empty
    // MAC.
    r.setCount(3);
    r.slot(2).macAddress.clear();
    r.slot(2).ipAddress = "127.0.0.7";
    const auto got = mergeLateAnnouncement(r, parsed(S + " 127.0.0.7\r\n"));
    // S announces at that address, so the slot takes S's MAC. Its next announcement is then Known.
    EXPECT_EQ(got.kind, LateKind::Learned);
    EXPECT_EQ(got.slot, 2);
    EXPECT_EQ(r.slot(2).macAddress, S);
    EXPECT_EQ(mergeLateAnnouncement(r, parsed(S + " 127.0.0.7\r\n")).kind, LateKind::Known);
}

TEST_F(SceneFixture, UnheardSceneAmplifierAnnouncingLateReturnsToItsOwnSlot) {
    scene({P, Q, R});
    mergeIntoRegistry(r, std::vector<Announcement>{amp(R, "127.0.0.4"), amp(S, "127.0.0.5")});
    // Q is a scene amplifier that was not heard at start-up. It is offered its own slot 1 as
    // Returning, but the slot stays not present and the count stays 4.
    const auto q = mergeLateAnnouncement(r, parsed(Q + " 127.0.0.3\r\n"));
    EXPECT_EQ(q.kind, LateKind::Returning);
    EXPECT_EQ(q.slot, 1);
    EXPECT_FALSE(r.slot(1).present) << "it is offered, not yet added";
    EXPECT_EQ(r.count(), 4);
    const auto t = mergeLateAnnouncement(r, parsed("AA.00.00.00.00.05 127.0.0.6\r\n"));
    EXPECT_EQ(t.kind, LateKind::New);
    // Slot 4 equals the count, which is the first slot after the scene and S.
    EXPECT_EQ(t.slot, 4) << "an amplifier the scene does not name goes after the last slot";
}

TEST(AddByAddress, TypedAddressIsCheckedAgainstTheRegistry) {
    struct Case {
        std::string typed;
        AddressVerdict want;
    };
    const Case cases[] = {
        {"127.0.0.7", {AddressCheck::Free, 2, "127.0.0.7"}},
        {"  127.0.0.7 ", {AddressCheck::Free, 2, "127.0.0.7"}},
        {"127.0.0.3", {AddressCheck::Present, 1, "127.0.0.3"}},
        {"127.0.0.03", {AddressCheck::Present, 1, "127.0.0.03"}},
        {"", {AddressCheck::Invalid, -1, ""}},
        {"127.0.0", {AddressCheck::Invalid, -1, "127.0.0"}},
        {"127.0.0.300", {AddressCheck::Invalid, -1, "127.0.0.300"}},
        {"amp-3.local", {AddressCheck::Invalid, -1, "amp-3.local"}},
        {"127.0.0.7; 10.0.0.1", {AddressCheck::Invalid, -1, "127.0.0.7; 10.0.0.1"}},
    };
    AmpRegistry r = rigOfTwo();
    // Both slots are marked as read, so a matching address gives Present rather than NotRead.
    r.slot(0).statusRead = true;
    r.slot(1).statusRead = true;
    for (const Case& c : cases)
        EXPECT_EQ(checkAddressToAdd(r, c.typed), c.want) << c.typed;
    r.slot(1).statusRead = false;
    EXPECT_EQ(checkAddressToAdd(r, "127.0.0.3"),
              (AddressVerdict{AddressCheck::NotRead, 1, "127.0.0.3"}))
        << "an amplifier heard but never read is read again";

    AmpRegistry scene = rigOfTwo();
    scene.slot(1).present = false;
    EXPECT_EQ(checkAddressToAdd(scene, "127.0.0.3").check, AddressCheck::Free)
        << "a slot that is not present holds no amplifier at its address";
    // Once the count is 32, a new address is Full, but an address held by a present, read slot is
    // still reported as Present.
    scene.setCount(32);
    EXPECT_EQ(checkAddressToAdd(scene, "127.0.0.7").check, AddressCheck::Full);
    scene.slot(0).statusRead = true;
    EXPECT_EQ(checkAddressToAdd(scene, "127.0.0.2").check, AddressCheck::Present);
}

} // namespace
} // namespace amp
