/*
 * Tests for handling amplifiers heard after start-up. LateDatagrams filters raw datagrams into
 * parsed announcements. LateAmplifiers decides which announcements are queued, reads them one at a
 * time through nextRead and readEnded, and holds the answered ones as offers until none wait.
 * placeOffer then writes an offer into the registry slot chosen for the read. Each test checks the
 * step and log line returned by every call, in the order the calls are made.
 */
#include "LateAmplifiers.h"

#include "AmpRegistry.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace amp {
namespace {

// Five MAC texts that differ only in their last field, so each one stands for a different
// amplifier.
const std::string P = "AA.00.00.00.00.01", Q = "AA.00.00.00.00.02", R = "AA.00.00.00.00.03",
                  S = "AA.00.00.00.00.04", T = "AA.00.00.00.00.05";

// Gives a distinct MAC for every n up to 65535 by splitting n into two hex fields; for example, n
// = 300 ends in "01.2C".
std::string mac(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "0A.53.49.4D.%02X.%02X", n / 256, n % 256);
    return text;
}

// P at .2 and Q at .3, both read.
AmpRegistry rigOfTwo() {
    // Two known amplifiers, both marked read, so a later announcement from either address counts
    // as listed rather than new.
    AmpRegistry r;
    mergeIntoRegistry(r, std::vector<Announcement>{{P, "127.0.0.2"}, {Q, "127.0.0.3"}});
    r.slot(0).statusRead = r.slot(1).statusRead = true;
    return r;
}

// What was read of an amplifier that answered.
AmpSlot answered(const std::string& name) {
    // currentMemory 5 is checked again after placeOffer, which shows that the read's result
    // reaches the slot.
    AmpSlot s;
    s.deviceName = name;
    s.statusRead = true;
    s.currentMemory = 5;
    return s;
}

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Datagrams heard after start-up, in order: only announcements with an IPv4 address go on,
// parsed; the others are counted and their refusal logged once.
TEST(LateDatagrams, OnlyAnnouncementsWithAnIpv4AddressGoOn) {
    struct Case {
        const char* what;
        std::string datagram;
        std::optional<Announcement> passed;
        bool logged;
    };
    // Four of these six cases pass nothing, which matches refused() == 4: every refusal is
    // counted, logged or not. The last case shows that the two trailing bytes are not checked.
    const Case cases[] = {
        {"an announcement", R + " 127.0.0.4\r\n", Announcement{R, "127.0.0.4"}, false},
        {"no address", R + " ::1\r\n", std::nullopt, true},
        {"too short for an address", R, std::nullopt, false},
        {"empty", "", std::nullopt, false},
        {"an address with more after it", R + " 127.0.0.4x\r\n", std::nullopt, false},
        {"any two last bytes", S + " 127.0.0.5??", Announcement{S, "127.0.0.5"}, false},
    };
    // One instance serves all cases, so the refusal count and the log-once rule carry over from
    // one case to the next.
    LateDatagrams heard;
    for (const Case& c : cases) {
        const LateDatagrams::Heard got = heard.hear(bytes(c.datagram));
        EXPECT_EQ(got.announcement, c.passed) << c.what;
        EXPECT_EQ(!got.logLine.empty(), c.logged) << c.what << ": " << got.logLine;
    }
    EXPECT_EQ(heard.refused(), 4);
}

// One announcement after another, each with what it leads to.
TEST(LateAmplifiers, WhichAnnouncementsAreRead) {
    struct Step {
        const char* what;
        Announcement heard;
        LateStep step;
        std::size_t queued;
        bool logged;
    };
    // Each step runs against the same state as the steps before it. A log is expected only the
    // first time a given refusal appears, and only new addresses grow the queue.
    const Step steps[] = {
        {"new", {R, "127.0.0.4"}, LateStep::Queued, 1, true},
        {"the same again", {R, "127.0.0.4"}, LateStep::None, 1, false},
        {"another MAC at a queued address", {S, "127.0.0.4"}, LateStep::None, 1, false},
        {"known", {Q, "127.0.0.3"}, LateStep::None, 1, false},
        {"another MAC at a listed address", {T, "127.0.0.3"}, LateStep::None, 1, true},
        {"... logged once", {T, "127.0.0.3"}, LateStep::None, 1, false},
        {"listed address written otherwise", {S, "127.0.00.3"}, LateStep::None, 1, true},
        {"not an address", {S, "::1"}, LateStep::None, 1, true},
        {"second new", {S, "127.0.0.5"}, LateStep::Queued, 2, true},
    };
    AmpRegistry r = rigOfTwo();
    LateAmplifiers late;
    for (const Step& s : steps) {
        const LateHeard got = late.hear(r, s.heard);
        EXPECT_EQ(got.step, s.step) << s.what;
        EXPECT_EQ(late.queued(), s.queued) << s.what;
        EXPECT_EQ(!got.logLine.empty(), s.logged) << s.what << ": " << got.logLine;
    }
    // hear only queues or refuses; it never adds a slot.
    EXPECT_EQ(r.count(), 2) << "nothing is added without the user";
}

TEST(LateAmplifiers, OneReadAtATimeAndTheAnsweredAreAskedAboutTogether) {
    AmpRegistry r = rigOfTwo();
    LateAmplifiers late;
    late.hear(r, {R, "127.0.0.4"});
    late.hear(r, {S, "127.0.0.5"});
    late.hear(r, {T, "127.0.0.6"});

    // The second field is the slot the read would fill: 2, the first slot past the two already
    // registered.
    EXPECT_EQ(late.nextRead(r), (LateRead{{R, "127.0.0.4"}, 2}));
    EXPECT_EQ(late.nextRead(r), std::nullopt) << "one read at a time";
    // readEnded returns the log line for the read; std::nullopt stands for an amplifier that did
    // not answer.
    EXPECT_EQ(late.readEnded(answered("Arlo")),
              "2 late amplifier answered: Arlo " + R + " 127.0.0.4");
    // Offers come due only once the queue is empty and no read is in flight.
    EXPECT_FALSE(late.offersDue()) << "two more wait to be read";
    EXPECT_EQ(late.takeOffers().size(), 0u);

    EXPECT_EQ(late.nextRead(r), (LateRead{{S, "127.0.0.5"}, 2}));
    EXPECT_EQ(late.readEnded(std::nullopt), "2 late amplifier did not answer: " + S + " 127.0.0.5");
    EXPECT_EQ(late.nextRead(r), (LateRead{{T, "127.0.0.6"}, 2}));
    // Because this amplifier is heard while T is being read, the offers wait until it is read too.
    // That gives three offers: Arlo, Tess and Vic. S answered nothing, so it makes no offer.
    late.hear(r, {"AA.00.00.00.00.06", "127.0.0.7"}); // heard during the read: read before asking
    late.readEnded(answered("Tess"));
    EXPECT_FALSE(late.offersDue());
    ASSERT_TRUE(late.nextRead(r));
    late.readEnded(answered("Vic"));

    ASSERT_TRUE(late.offersDue());
    const std::vector<LateOffer> offers = late.takeOffers();
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0].identity.deviceName, "Arlo");
    EXPECT_EQ(offers[1].announcement, (Announcement{T, "127.0.0.6"}));
    EXPECT_FALSE(late.offersDue());

    // Nothing answered at .5, Tess was declined: neither address nor MAC is read again.
    late.declined(offers[1]);
    struct Again {
        Announcement heard;
        LateStep step;
    };
    const Again again[] = {
        {{S, "127.0.0.5"}, LateStep::None}, {{"AA.00.00.00.00.07", "127.0.0.5"}, LateStep::None},
        {{T, "127.0.0.6"}, LateStep::None}, {{"AA.00.00.00.00.08", "127.0.0.6"}, LateStep::None},
        {{T, "127.0.0.9"}, LateStep::None}, {{"AA.00.00.00.00.09", "127.0.0.9"}, LateStep::Queued},
    };
    for (const Again& a : again)
        EXPECT_EQ(late.hear(r, a.heard).step, a.step) << a.heard.mac << " " << a.heard.ip;
}

// A burst of new amplifiers: a few wait, the rest are dropped (and come back with their next
// announcement, as announcements repeat).
TEST(LateAmplifiers, QueueIsBounded) {
    AmpRegistry r = rigOfTwo();
    LateAmplifiers late;
    int queued = 0, dropped = 0;
    // Thirty new amplifiers at distinct addresses are heard. Only kQueueLimit are queued, and each
    // of the rest is dropped with a log line.
    for (int n = 0; n < 30; ++n) {
        const LateHeard got = late.hear(r, {mac(n), "127.0.1." + std::to_string(n + 10)});
        queued += got.step == LateStep::Queued;
        dropped += got.step == LateStep::Dropped;
        if (got.step == LateStep::Dropped) {
            EXPECT_NE(got.logLine.find("not read"), std::string::npos);
        }
    }
    EXPECT_EQ(queued, int(LateAmplifiers::kQueueLimit));
    EXPECT_EQ(dropped, 30 - queued);
    // Hearing a dropped amplifier again drops it again, without a second log line.
    const LateHeard repeat = late.hear(r, {mac(29), "127.0.1.39"});
    EXPECT_EQ(repeat.step, LateStep::Dropped);
    EXPECT_EQ(repeat.logLine, "") << "a dropped amplifier is logged once";

    // Starting a read frees one place in the queue. mac(29) takes that place, so mac(28) finds the
    // queue full again.
    ASSERT_TRUE(late.nextRead(r));
    EXPECT_EQ(late.hear(r, {mac(29), "127.0.1.39"}).step, LateStep::Queued)
        << "room again once a read has started";
    EXPECT_EQ(late.hear(r, {mac(28), "127.0.1.38"}).step, LateStep::Dropped);
}

// 300 MACs claiming the address of one real amplifier: it is read and offered once, and once
// added no other MAC at its address is offered.
TEST(LateAmplifiers, ManyMacsAtOneAddressLeadToOneRead) {
    AmpRegistry r = rigOfTwo();
    LateAmplifiers late;
    int queued = 0;
    // Of 300 MACs announced at one address, only the first is queued, and it is the one that is
    // read.
    for (int n = 0; n < 300; ++n)
        queued += late.hear(r, {mac(n), "127.0.0.7"}).step == LateStep::Queued;
    EXPECT_EQ(queued, 1);
    const auto read = late.nextRead(r);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->announcement.mac, mac(0));
    for (int n = 0; n < 300; ++n)
        EXPECT_EQ(late.hear(r, {mac(n), "127.0.0.7"}).step, LateStep::None);
    late.readEnded(answered("Real"));
    for (int n = 0; n < 300; ++n)
        EXPECT_EQ(late.hear(r, {mac(n), "127.0.0.7"}).step, LateStep::None);
    const std::vector<LateOffer> offers = late.takeOffers();
    ASSERT_EQ(offers.size(), 1u);

    // placeOffer fills slot 2, the slot named by the read, which raises the count from 2 to 3.
    placeOffer(r, read->slot, offers[0]);
    EXPECT_EQ(r.count(), 3);
    EXPECT_EQ(r.slot(2).deviceName, "Real");
    EXPECT_EQ(r.slot(2).macAddress, mac(0));
    EXPECT_EQ(r.slot(2).ipAddress, "127.0.0.7");
    EXPECT_TRUE(r.slot(2).present && r.slot(2).statusRead);
    EXPECT_EQ(r.slot(2).currentMemory, 5);
    // Once the address is in the registry, every other MAC heard there is reported as Taken and
    // leads to no step.
    for (int n = 1; n < 300; ++n) {
        const LateHeard got = late.hear(r, {mac(n), "127.0.0.7"});
        EXPECT_EQ(got.late.kind, LateKind::Taken);
        EXPECT_EQ(got.step, LateStep::None);
    }
    EXPECT_FALSE(late.nextRead(r));
}

TEST(LateAmplifiers, QueuedAmplifierAddedMeanwhileIsSkipped) {
    AmpRegistry r = rigOfTwo();
    LateAmplifiers late;
    late.hear(r, {R, "127.0.0.4"});
    late.hear(r, {S, "127.0.0.5"});
    // R is added by its address while it waits.
    r.setCount(3);
    r.slot(2).ipAddress = "127.0.0.4";
    r.slot(2).macAddress.clear();
    EXPECT_EQ(late.nextRead(r), (LateRead{{S, "127.0.0.5"}, 3}));
}

TEST(LateAmplifiers, FullRegistryIsToldOnce) {
    AmpRegistry r;
    std::vector<Announcement> heard;
    // Thirty-two announcements fill the registry. The first new amplifier after that gets
    // TellFull; any repeat or later arrival gets nothing, and nothing is queued.
    for (int i = 0; i < 32; ++i)
        heard.push_back({mac(i), "127.0.1." + std::to_string(i + 2)});
    mergeIntoRegistry(r, heard);
    LateAmplifiers late;
    EXPECT_EQ(late.hear(r, {R, "127.0.0.4"}).step, LateStep::TellFull);
    EXPECT_EQ(late.hear(r, {R, "127.0.0.4"}).step, LateStep::None);
    EXPECT_EQ(late.hear(r, {S, "127.0.0.5"}).step, LateStep::None);
    EXPECT_EQ(late.queued(), 0u);
}

TEST(LateAmplifiers, SceneAmplifierReturnsToItsSlotKeepingItsPlace) {
    AmpRegistry r;
    r.setSceneLoaded(true);
    r.setSceneCount(2);
    // Scene slots carry keys P and Q and box positions, but only P is announced at start. Q, heard
    // later at a new address, must land back in slot 1.
    for (int i = 0; i < 2; ++i) {
        const std::string key = i == 0 ? P : Q;
        std::copy(key.begin(), key.end(), r.slot(i).sceneKey.begin());
        r.slot(i).boxX = 20 + 400 * i;
        r.slot(i).boxY = 90;
    }
    mergeIntoRegistry(r, std::vector<Announcement>{{P, "127.0.0.2"}});
    const SceneKey key = r.slot(1).sceneKey;
    LateAmplifiers late;
    EXPECT_EQ(late.hear(r, {Q, "127.0.0.6"}).step, LateStep::Queued);
    const auto read = late.nextRead(r);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->slot, 1);
    late.readEnded(answered("Second"));
    placeOffer(r, read->slot, late.takeOffers().at(0));
    EXPECT_EQ(r.count(), 2);
    EXPECT_TRUE(r.slot(1).present);
    EXPECT_EQ(r.slot(1).sceneKey, key);
    // The box position survives the placement: 20 + 400 * 1 = 420.
    EXPECT_EQ(r.slot(1).boxX, 420);
    EXPECT_EQ(r.slot(1).ipAddress, "127.0.0.6");
}

} // namespace
} // namespace amp
