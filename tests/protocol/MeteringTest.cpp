/*
 * Checks two pieces of the metering path against tables of cases. receiveStatus files a status
 * record into the registry slot named by the byte at StatusRecord::kIndex, and returns that slot,
 * or nothing when the record is too short or the index is out of range. StreamWatch tracks, per
 * watched slot, the time of its subscription or latest record, and reports the slot offline once
 * the silence reaches kOfflineAfterMs. Each case uses a fresh registry or watch, so no state
 * carries from one row to the next.
 */
#include "Metering.h"

#include "AmpRegistry.h"
#include "StatusRecord.h"

#include <gtest/gtest.h>
#include <vector>

namespace amp {
namespace {

// Fills `size` bytes with `fill` and writes the slot index only when the buffer reaches kIndex, so
// the 49-byte and empty rows carry no index byte at all.
std::vector<std::uint8_t> record(std::size_t size, std::uint8_t index, std::uint8_t fill = 0x11) {
    std::vector<std::uint8_t> b(size, fill);
    if (size > StatusRecord::kIndex) b[StatusRecord::kIndex] = index;
    return b;
}

TEST(Metering, ByteFortyNineNamesTheSlot) {
    struct Case {
        std::size_t size;
        std::uint8_t index;
        std::optional<int> updated;
    };
    const Case cases[] = {
        {50, 3, 3},
        {50, 0, 0},
        {50, 31, 31},
        {80, 5, 5},
        {50, 255, std::nullopt},
        {50, 32, std::nullopt},
        {50, 200, std::nullopt},
        {49, 3, std::nullopt},
        {0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        AmpRegistry r;
        // A default registry that is never written, used as the reference for every slot the
        // record must leave alone.
        const AmpRegistry before;
        const auto bytes = record(c.size, c.index);
        EXPECT_EQ(receiveStatus(r, bytes), c.updated) << c.size << " " << int(c.index);
        for (int s = 0; s < AmpRegistry::kSlots; ++s) {
            if (c.updated && s == *c.updated) {
                // std::equal walks the stored record's length against the front of the sent bytes,
                // so the 80-byte row only has to match on that prefix.
                EXPECT_TRUE(std::equal(r.slot(s).status.bytes.begin(), r.slot(s).status.bytes.end(),
                                       bytes.begin()));
            } else {
                EXPECT_EQ(r.slot(s).status, before.slot(s).status) << "slot " << s;
            }
        }
    }
}

TEST(Metering, LastRecordWins) {
    AmpRegistry r;
    receiveStatus(r, record(50, 4, 0x11));
    receiveStatus(r, record(60, 4, 0x22));
    // The second record for slot 4 replaced the first whole: byte 0 now holds the second fill,
    // 0x22, and byte 49 holds the index 4.
    EXPECT_EQ(r.slot(4).status.bytes[0], 0x22);
    EXPECT_EQ(r.slot(4).status.bytes[49], 4);
}

// Staleness by time value: a table of (subscribed at, records at, asked at) → offline.
TEST(Metering, StreamGoesOfflineAfterItsSilenceAndBackWhenRecordsReturn) {
    constexpr std::int64_t limit = kOfflineAfterMs;
    struct Case {
        const char* what;
        std::optional<std::int64_t> subscribed;
        std::vector<std::int64_t> records;
        std::int64_t asked;
        bool offline;
    };
    // A watched slot is offline once asked − (latest of subscription and newest record) ≥ limit;
    // an unwatched slot is never offline. In the last row the record at 100 is older than 5000, so
    // silence still counts from 5000 and the slot is offline at 5000 + limit.
    const Case cases[] = {
        {"never subscribed", std::nullopt, {}, 1'000'000, false},
        {"never subscribed, records heard", std::nullopt, {10, 20}, 1'000'000, false},
        {"subscribed, nothing yet, just short", 1000, {}, 1000 + limit - 1, false},
        {"subscribed, nothing at all", 1000, {}, 1000 + limit, true},
        {"streaming", 1000, {1100, 1200, 1300}, 1400, false},
        {"silent one tick short of the limit", 0, {500}, 500 + limit - 1, false},
        {"silent exactly the limit", 0, {500}, 500 + limit, true},
        {"silent long", 0, {500}, 500 + 100 * limit, true},
        {"back: a record after the silence", 0, {500, 500 + 2 * limit}, 500 + 2 * limit, false},
        {"back, then silent again", 0, {500, 500 + 2 * limit}, 500 + 3 * limit, true},
        {"an older record does not refresh", 0, {5000, 100}, 5000 + limit, true},
    };
    for (const Case& c : cases) {
        StreamWatch w;
        if (c.subscribed) w.watch(7, *c.subscribed);
        for (const std::int64_t t : c.records)
            w.heard(7, t);
        EXPECT_EQ(w.offline(7, c.asked), c.offline) << c.what;
        EXPECT_FALSE(w.offline(6, c.asked)) << c.what << ": a neighbour stays unwatched";
    }
}

TEST(Metering, RestartAndClearTouchOnlyWatchedSlots) {
    StreamWatch w;
    // Slots outside 0–31 are ignored by watch, so they are neither watched nor ever offline.
    for (const int slot : {-1, 32, 255}) {
        w.watch(slot, 0);
        EXPECT_FALSE(w.watched(slot));
        EXPECT_FALSE(w.offline(slot, 10 * kOfflineAfterMs));
    }
    w.watch(0, 0);
    w.watch(31, 0);
    EXPECT_TRUE(w.offline(31, kOfflineAfterMs));
    // Switching the stream on counts every watched slot's silence from then, and watches no
    // other slot.
    w.restart(kOfflineAfterMs);
    // After restart at t = limit, silence counts from limit, so slot 31 is still online at 2·limit
    // − 1 and slot 0 is offline at 2·limit.
    EXPECT_FALSE(w.offline(31, 2 * kOfflineAfterMs - 1));
    EXPECT_TRUE(w.offline(0, 2 * kOfflineAfterMs));
    EXPECT_FALSE(w.watched(5));
    // clear unwatches every slot, so even a slot that was silent past the limit reads as online
    // afterwards.
    w.clear();
    EXPECT_FALSE(w.offline(0, kOfflineAfterMs));
    EXPECT_FALSE(w.offline(31, kOfflineAfterMs));
}

} // namespace
} // namespace amp
