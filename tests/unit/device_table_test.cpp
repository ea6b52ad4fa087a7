// The per-family tables that the list rows are built from: one record per MAC, first answer
// wins, at most 511, stored byte for byte.
#include "core/device_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace orv {
namespace {

using Record = std::vector<std::uint8_t>;

struct Layout {
    Family family;
    std::size_t size;
    std::size_t macOffset;
    const char* name;
};
// Written out rather than taken from the family table, so a wrong entry there shows here.
constexpr Layout LAYOUTS[] = {
    {Family::Relay, 37, 2, "Relay"},
    {Family::Ub, 128, 6, "UB"},
    {Family::Ub2, 188, 6, "UB2"},
    {Family::Ub3, 334, 6, "UB3"},
};

// A record whose every byte depends on `seed`, with the MAC 02 00 00 00 hi lo of `id`.
Record MakeRecord(const Layout& l, std::uint32_t id, std::uint32_t seed) {
    Record r(l.size);
    for (std::size_t j = 0; j < l.size; ++j)
        r[j] = static_cast<std::uint8_t>(seed * 31u + j * 7u + 1u);
    const std::uint8_t mac[6] = {
        0x02, 0, 0, 0, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
    std::copy(std::begin(mac), std::end(mac), r.begin() + static_cast<std::ptrdiff_t>(l.macOffset));
    return r;
}

Record Stored(const CDeviceTable& t, std::uint32_t i) {
    const auto s = t.Record(i);
    return Record(s.begin(), s.end());
}

bool SlotIsZero(const CDeviceTable& t, std::uint32_t i) {
    const auto s = t.Record(i);
    return std::all_of(s.begin(), s.end(), [](std::uint8_t b) { return b == 0; });
}

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

class DeviceTable : public testing::TestWithParam<Layout> {};

INSTANTIATE_TEST_SUITE_P(Families, DeviceTable, testing::ValuesIn(LAYOUTS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DeviceTable, FreshTableIsEmptyAndEverySlotZero) {
    const Layout& l = GetParam();
    const CDeviceTable t(l.family);
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_EQ(t.RecordSize(), l.size);
    for (std::uint32_t i = 0; i < TABLE_SLOTS; ++i)
        ASSERT_TRUE(SlotIsZero(t, i)) << "slot " << i;
}

TEST_P(DeviceTable, KeepsRecordBytesUnchangedInArrivalOrder) {
    const Layout& l = GetParam();
    CDeviceTable t(l.family);
    const Record a = MakeRecord(l, 7, 1), b = MakeRecord(l, 3, 2), c = MakeRecord(l, 5, 3);
    for (const Record* r : {&a, &b, &c})
        EXPECT_EQ(t.Store(*r), CDeviceTable::StoreResult::Stored);
    ASSERT_EQ(t.Count(), 3u);
    EXPECT_EQ(Stored(t, 0), a);
    EXPECT_EQ(Stored(t, 1), b);
    EXPECT_EQ(Stored(t, 2), c);
    EXPECT_TRUE(SlotIsZero(t, 3));
}

TEST_P(DeviceTable, FirstReplyOfAMacWins) {
    const Layout& l = GetParam();
    CDeviceTable t(l.family);
    const Record first = MakeRecord(l, 42, 1);
    Record second = MakeRecord(l, 42, 2); // same unit, later answer with other address and name
    ASSERT_NE(first, second);
    EXPECT_EQ(t.Store(first), CDeviceTable::StoreResult::Stored);
    EXPECT_EQ(t.Store(first), CDeviceTable::StoreResult::Duplicate);
    EXPECT_FALSE(t.Conflicted(0));
    // A different answer is made known once; the first answer stays.
    EXPECT_EQ(t.Store(second), CDeviceTable::StoreResult::Conflict);
    EXPECT_EQ(t.Store(second), CDeviceTable::StoreResult::Duplicate);
    EXPECT_EQ(t.Store(first), CDeviceTable::StoreResult::Duplicate);
    EXPECT_TRUE(t.Conflicted(0));
    ASSERT_EQ(t.Count(), 1u);
    EXPECT_EQ(Stored(t, 0), first);
    EXPECT_TRUE(SlotIsZero(t, 1));
}

TEST_P(DeviceTable, DuplicateTestLooksAtAllSixMacBytesAndNothingElse) {
    const Layout& l = GetParam();
    const Record base = MakeRecord(l, 1, 9);
    // Each MAC byte alone makes another unit.
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE("MAC byte " + std::to_string(k));
        CDeviceTable t(l.family);
        Record other = base;
        other[l.macOffset + k] ^= 0x80;
        EXPECT_EQ(t.Store(base), CDeviceTable::StoreResult::Stored);
        EXPECT_EQ(t.Store(other), CDeviceTable::StoreResult::Stored);
        EXPECT_EQ(t.Count(), 2u);
    }
    // Every byte outside the MAC, among them the ones next to it, leaves it the same unit.
    for (std::size_t k = 0; k < l.size; ++k) {
        if (k >= l.macOffset && k < l.macOffset + 6)
            continue;
        CDeviceTable t(l.family);
        Record other = base;
        other[k] ^= 0xFF;
        EXPECT_EQ(t.Store(base), CDeviceTable::StoreResult::Stored);
        ASSERT_NE(t.Store(other), CDeviceTable::StoreResult::Stored) << "byte " << k;
        ASSERT_EQ(t.Count(), 1u) << "byte " << k;
    }
}

// A sender that answers first with a real unit's MAC hides it; the table cannot tell which
// answer is genuine, but it tells that there were two.
TEST(DeviceTableConflicts, ASecondAnswerDiffersByItsSenderOrItsContents) {
    constexpr std::uint32_t FIRST = 0x0A000001, OTHER = 0x0A000063; // 10.0.0.1, 10.0.0.99
    const auto ub3 = [](std::uint32_t ip, std::uint32_t staIp) {
        Record r = MakeRecord(LAYOUTS[3], 7, 1);
        for (int b = 0; b < 4; ++b) {
            r[12 + b] = static_cast<std::uint8_t>(ip >> (24 - 8 * b));
            r[314 + b] = static_cast<std::uint8_t>(staIp >> (24 - 8 * b));
        }
        return r;
    };
    const Record unit = ub3(FIRST, 0xAC100009); // answers from 10.0.0.1 and 172.16.0.9
    Record renamed = unit;
    renamed[64] ^= 0x20;
    Record erased = unit, emptied = unit;
    erased[64] = erased[65] = 0xFF;
    emptied[64] = 0x00;
    emptied[65] = 0xFF;
    struct Case {
        const char* name;
        Record first;
        std::uint32_t firstSender;
        Record second;
        std::uint32_t secondSender;
        CDeviceTable::StoreResult expected;
    };
    using R = CDeviceTable::StoreResult;
    const Case cases[] = {
        {"same sender, same bytes", unit, FIRST, unit, FIRST, R::Duplicate},
        {"another sender", unit, FIRST, unit, OTHER, R::Conflict},
        {"other bytes", unit, FIRST, renamed, FIRST, R::Conflict},
        {"from its station address", unit, FIRST, unit, 0xAC100009, R::Duplicate},
        {"first from its station address, then from its own", unit, 0xAC100009, unit, FIRST, R::Duplicate},
        {"sender unknown: bytes alone decide", unit, 0, renamed, 0, R::Conflict},
        {"an erased name read either way", erased, FIRST, emptied, FIRST, R::Duplicate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDeviceTable t(Family::Ub3);
        ASSERT_EQ(t.Store(c.first, c.firstSender), R::Stored);
        EXPECT_EQ(t.Store(c.second, c.secondSender), c.expected);
        EXPECT_EQ(t.Conflicted(0), c.expected == R::Conflict);
        EXPECT_EQ(Stored(t, 0), c.first);
    }
    // A relay server's own address is at another place in its answer.
    CDeviceTable relay(Family::Relay);
    Record server = MakeRecord(LAYOUTS[0], 1, 1);
    server[8] = 10, server[9] = 0, server[10] = 0, server[11] = 99;
    ASSERT_EQ(relay.Store(server, FIRST), R::Stored);
    EXPECT_EQ(relay.Store(server, OTHER), R::Duplicate);
    // Clearing forgets the mark with the units.
    CDeviceTable t(Family::Ub);
    const Record u = MakeRecord(LAYOUTS[1], 3, 1);
    t.Store(u, FIRST);
    t.Store(u, OTHER);
    ASSERT_TRUE(t.Conflicted(0));
    t.Clear();
    t.Store(u, FIRST);
    EXPECT_FALSE(t.Conflicted(0));
}

TEST_P(DeviceTable, SameAddressDifferentMacsAreTwoUnits) {
    const Layout& l = GetParam();
    CDeviceTable t(l.family);
    const std::size_t ip = l.family == Family::Relay ? 8 : 12;
    Record a = MakeRecord(l, 1, 4), b = MakeRecord(l, 2, 4);
    for (Record* r : {&a, &b}) {
        const std::uint8_t addr[4] = {192, 168, 0, 10};
        std::copy(std::begin(addr), std::end(addr), r->begin() + static_cast<std::ptrdiff_t>(ip));
    }
    EXPECT_EQ(t.Store(a), CDeviceTable::StoreResult::Stored);
    EXPECT_EQ(t.Store(b), CDeviceTable::StoreResult::Stored);
    ASSERT_EQ(t.Count(), 2u);
    EXPECT_EQ(Stored(t, 0), a);
    EXPECT_EQ(Stored(t, 1), b);
}

TEST_P(DeviceTable, HoldsAtMost511AndNeverFillsTheLastSlot) {
    const Layout& l = GetParam();
    CDeviceTable t(l.family);
    for (std::uint32_t i = 0; i < 511; ++i)
        ASSERT_EQ(t.Store(MakeRecord(l, i, i)), CDeviceTable::StoreResult::Stored) << i;
    EXPECT_EQ(t.Count(), 511u);
    EXPECT_EQ(t.Store(MakeRecord(l, 511, 511)), CDeviceTable::StoreResult::Full);
    EXPECT_EQ(t.Store(MakeRecord(l, 600, 0)), CDeviceTable::StoreResult::Full);
    // A known unit answering again is still that unit, not a full table.
    EXPECT_EQ(t.Store(MakeRecord(l, 17, 17)), CDeviceTable::StoreResult::Duplicate);
    EXPECT_EQ(t.Store(MakeRecord(l, 17, 99)), CDeviceTable::StoreResult::Conflict);
    EXPECT_EQ(t.Count(), 511u);
    EXPECT_TRUE(SlotIsZero(t, 511));
    EXPECT_EQ(Stored(t, 0), MakeRecord(l, 0, 0));
    EXPECT_EQ(Stored(t, 510), MakeRecord(l, 510, 510));
}

// The fuzzer works on small tables; they must fill the way the full-size one does.
TEST_P(DeviceTable, ASmallerTableHoldsOneUnitFewerThanItsSlots) {
    const Layout& l = GetParam();
    for (const std::uint32_t slots : {1u, 2u, 16u}) {
        CDeviceTable t(l.family, slots);
        std::uint32_t stored = 0;
        while (t.Store(MakeRecord(l, stored, stored)) == CDeviceTable::StoreResult::Stored)
            ++stored;
        EXPECT_EQ(stored, slots - 1) << slots << " slots";
        EXPECT_EQ(t.Count(), slots - 1) << slots << " slots";
        EXPECT_TRUE(SlotIsZero(t, slots - 1)) << slots << " slots";
    }
}

TEST_P(DeviceTable, ClearForgetsEveryUnit) {
    const Layout& l = GetParam();
    CDeviceTable t(l.family);
    for (std::uint32_t i = 0; i < 511; ++i)
        t.Store(MakeRecord(l, i, i));
    t.Clear();
    EXPECT_EQ(t.Count(), 0u);
    for (std::uint32_t i = 0; i < TABLE_SLOTS; ++i)
        ASSERT_TRUE(SlotIsZero(t, i)) << "slot " << i;
    // The same units answering the next search are new again.
    const Record again = MakeRecord(l, 3, 77);
    EXPECT_EQ(t.Store(again), CDeviceTable::StoreResult::Stored);
    EXPECT_EQ(t.Count(), 1u);
    EXPECT_EQ(Stored(t, 0), again);
}

// A receiver appends while the UI thread reads: every record below the published count must
// be complete. Run under ThreadSanitizer this also shows the count's ordering.
TEST(DeviceTableThreads, ReaderSeesOnlyCompleteRecordsBelowTheCount) {
    const Layout& l = LAYOUTS[3]; // the largest record
    CDeviceTable t(l.family);
    int notStored = 0;
    std::atomic<bool> writerDone{false};
    std::thread writer([&] {
        for (std::uint32_t i = 0; i < TABLE_FILL_LIMIT; ++i)
            if (t.Store(MakeRecord(l, i, i)) != CDeviceTable::StoreResult::Stored)
                ++notStored;
        writerDone.store(true);
    });

    std::uint32_t seen = 0;
    int badRecords = 0, countWentBack = 0;
    for (bool last = false; !last;) {
        last = writerDone.load(); // one more pass after the writer has finished
        const std::uint32_t n = t.Count();
        if (n < seen)
            ++countWentBack;
        for (std::uint32_t i = seen; i < n; ++i)
            if (Stored(t, i) != MakeRecord(l, i, i))
                ++badRecords;
        // Records seen earlier must stay as they were while the writer appends.
        if (n > 0 && Stored(t, 0) != MakeRecord(l, 0, 0))
            ++badRecords;
        seen = std::max(seen, n);
        std::this_thread::yield();
    }
    writer.join();

    EXPECT_EQ(notStored, 0);
    EXPECT_EQ(badRecords, 0);
    EXPECT_EQ(countWentBack, 0);
    ASSERT_EQ(t.Count(), TABLE_FILL_LIMIT);
    for (std::uint32_t i = 0; i < TABLE_FILL_LIMIT; ++i)
        ASSERT_EQ(Stored(t, i), MakeRecord(l, i, i)) << i;
}

} // namespace
} // namespace orv
