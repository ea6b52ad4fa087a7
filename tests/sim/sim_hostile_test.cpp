// The hostile traffic unit-sim sends on demand around its answers to a search.
#include "sim_hostile.h"
#include "sim_test_util.h"
#include "sim_units.h"

#include <gtest/gtest.h>

#include <set>

namespace orv::sim {
namespace {

using test::Hex;
using test::Record;
using test::Text;
using test::Wire;

const SimPeer SEARCHER{0x0AD50001, 4000};

// Pairs a family with the forged quit expected from it and with the offset that the duplicate-MAC
// test patches.
struct FamilyCase {
    Family family;
    Bytes quit;
    std::size_t ipLastOctet; // offset of the address's last byte in an answer
};

// In a relay answer the address follows a two-byte head and a six-byte MAC, so it fills bytes 8 to
// 11. In the three UB records the MAC starts at 6 and the address fills 12 to 15.
const FamilyCase FAMILIES[] = {
    {Family::Relay, Hex("02 51 03"), 11},
    {Family::Ub, Record(128, {{0, Text("QUIT")}}), 15},
    {Family::Ub2, Record(188, {{0, Text("QUIT")}}), 15},
    {Family::Ub3, Record(334, {{0, Text("QUIT")}}), 15},
};

// Builds a new simulator per call, so no state carries over from one search to the next. With the
// default of two units a test can tell traffic sent once per search from traffic sent once per
// unit.
std::vector<SimReply> SearchWith(const SimHostile& hostile, Family family, std::size_t count = 2) {
    std::vector<SimUnit> list;
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(DefaultUnit(family, i));
    CSimUnits units(family, list, hostile);
    return units.HandleDatagram(BuildSearchDatagram(family), SEARCHER);
}

// Comes from the simulator's own SearchAnswer, so these tests pin down the order and the
// alterations of datagrams, not the layout of an answer.
Bytes Answer(Family family, std::size_t index) {
    return SearchAnswer(family, DefaultUnit(family, index));
}

// Passes on an empty list, so callers assert the number of replies first.
void ExpectAllToSearcher(const std::vector<SimReply>& replies) {
    for (const SimReply& r : replies)
        EXPECT_EQ(r.to, SEARCHER);
}

TEST(SimHostile, BadSizesComeBeforeTheAnswers) {
    for (const FamilyCase& f : FAMILIES) {
        SCOPED_TRACE(FamilyWord(f.family));
        SimHostile hostile;
        hostile.badSizes = true;
        const auto replies = SearchWith(hostile, f.family);
        // Three bad datagrams for the whole search plus two answers. The fatal assertion also
        // protects the indexing below.
        ASSERT_EQ(replies.size(), 5u);
        const Bytes answer = Answer(f.family, 0);
        Bytes longer = answer;
        longer.push_back(0);
        // The wrong sizes are built around the first unit's answer: a UB answer of 128 bytes gives
        // 127, then 129, then an empty datagram.
        EXPECT_EQ(Wire(replies[0].bytes), Wire(Bytes(answer.begin(), answer.end() - 1)));
        EXPECT_EQ(Wire(replies[1].bytes), Wire(longer));
        EXPECT_EQ(replies[2].bytes.size(), 0u);
        EXPECT_EQ(Wire(replies[3].bytes), Wire(answer));
        EXPECT_EQ(Wire(replies[4].bytes), Wire(Answer(f.family, 1)));
        ExpectAllToSearcher(replies);
        for (const SimReply& r : replies)
            EXPECT_FALSE(r.fromOwnAddress);
    }
}

TEST(SimHostile, ForgedQuitGoesFirstFromTheOwnAddress) {
    for (const FamilyCase& f : FAMILIES) {
        SCOPED_TRACE(FamilyWord(f.family));
        SimHostile hostile;
        hostile.forgeQuit = true;
        const auto replies = SearchWith(hostile, f.family);
        ASSERT_EQ(replies.size(), 3u);
        EXPECT_EQ(Wire(replies[0].bytes), Wire(f.quit));
        EXPECT_TRUE(replies[0].fromOwnAddress);
        EXPECT_EQ(Wire(replies[1].bytes), Wire(Answer(f.family, 0)));
        EXPECT_FALSE(replies[1].fromOwnAddress);
        EXPECT_FALSE(replies[2].fromOwnAddress);
        ExpectAllToSearcher(replies);
    }
}

TEST(SimHostile, DuplicateMacAnswersFollowEachUnitWithAnotherAddress) {
    for (const FamilyCase& f : FAMILIES) {
        SCOPED_TRACE(FamilyWord(f.family));
        SimHostile hostile;
        hostile.dupMac = true;
        const auto replies = SearchWith(hostile, f.family);
        ASSERT_EQ(replies.size(), 4u);
        for (std::size_t unit = 0; unit < 2; ++unit) {
            const Bytes answer = Answer(f.family, unit);
            Bytes twin = answer;
            // Only the last address byte differs, so the MAC stays the same: unit 0 goes from 1 to
            // 129, unit 1 from 2 to 130.
            twin[f.ipLastOctet] = static_cast<std::uint8_t>(unit + 1 + 128); // 10.0.0.1 -> 10.0.0.129
            // Answers and twins alternate: unit 0 takes replies 0 and 1, unit 1 takes 2 and 3.
            EXPECT_EQ(Wire(replies[2 * unit].bytes), Wire(answer));
            EXPECT_EQ(Wire(replies[2 * unit + 1].bytes), Wire(twin));
        }
        ExpectAllToSearcher(replies);
    }
}

bool StartsWith(const Bytes& d, const Bytes& head) {
    // The size test must come first, because std::equal would otherwise read past the end of a
    // shorter or empty datagram.
    return d.size() >= head.size() && std::equal(head.begin(), head.end(), d.begin());
}

TEST(SimHostile, FloodHasOnlySizesNoValidDatagramHas) {
    for (const FamilyCase& f : FAMILIES) {
        SCOPED_TRACE(FamilyWord(f.family));
        const bool relay = f.family == Family::Relay;
        SimHostile hostile;
        hostile.flood = 300;
        hostile.seed = 7;
        const auto replies = SearchWith(hostile, f.family, 1);
        ASSERT_EQ(replies.size(), 301u);
        EXPECT_EQ(Wire(replies.back().bytes), Wire(Answer(f.family, 0)));
        ExpectAllToSearcher(replies);

        const Bytes quitHead = relay ? Hex("02 51 03") : Text("QUIT");
        const Bytes findHead = relay ? Hex("02 47") : Text("find");
        // Relay has two head bytes before the MAC; the UB records have "find" and two more bytes.
        const std::size_t macAt = relay ? 2 : 6;
        std::size_t quits = 0, shorter = 0, longer = 0;
        std::set<Bytes> macs;
        EXPECT_EQ(replies[0].bytes.size(), 1500u);
        for (std::size_t i = 0; i < 300; ++i) {
            const Bytes& d = replies[i].bytes;
            EXPECT_LE(d.size(), 1500u);
            EXPECT_FALSE(IsValidDatagramSize(f.family, d.size())) << "datagram " << i << ": " << d.size();
            EXPECT_FALSE(replies[i].fromOwnAddress);
            quits += StartsWith(d, quitHead);
            // The size test keeps the six-byte copy inside the datagram, since a flood datagram
            // may carry a valid head and end before its MAC does.
            if (StartsWith(d, findHead) && d.size() >= macAt + 6)
                macs.insert(Bytes(d.begin() + macAt, d.begin() + macAt + 6));
            (d.size() < Info(f.family).recordSize ? shorter : longer) += 1;
        }
        // The mix is random, so only its variety is checked: some quits, several MACs, and sizes
        // on both sides of the record size.
        EXPECT_GT(quits, 0u);
        EXPECT_GT(macs.size(), 1u);
        EXPECT_GT(shorter, 0u);
        EXPECT_GT(longer, 0u);

        // The seed decides the flood; a new search gets new random datagrams.
        const auto again = SearchWith(hostile, f.family, 1);
        // Both lists come from new simulators with the same seed, so the datagram at the same
        // position must match. Seed 8 must change it.
        EXPECT_EQ(Wire(again[150].bytes), Wire(replies[150].bytes));
        hostile.seed = 8;
        EXPECT_NE(Wire(SearchWith(hostile, f.family, 1)[150].bytes), Wire(replies[150].bytes));
    }
}

TEST(SimHostile, FloodIsBoundedWhateverItIsAskedFor) {
    SimHostile hostile;
    // Set directly on the struct, past the command line's own limit, so this shows that the
    // simulator itself caps the flood.
    hostile.flood = 1000000;
    EXPECT_EQ(SearchWith(hostile, Family::Ub, 1).size(), MAX_FLOOD + 1);
}

TEST(SimHostile, AllTogetherInOrderAndOnlyForASearch) {
    SimHostile hostile;
    hostile.badSizes = hostile.forgeQuit = hostile.dupMac = true;
    hostile.flood = 5;
    for (const FamilyCase& f : FAMILIES) {
        SCOPED_TRACE(FamilyWord(f.family));
        CSimUnits units(f.family, {DefaultUnit(f.family, 0)}, hostile);
        const auto replies = units.HandleDatagram(BuildSearchDatagram(f.family), SEARCHER);
        // Bad sizes take replies 0 to 2, the quit 3, the flood 4 to 8, the answer 9 and its twin
        // 10.
        ASSERT_EQ(replies.size(), 3u + 1u + 5u + 2u);
        EXPECT_EQ(replies[2].bytes.size(), 0u);
        EXPECT_EQ(Wire(replies[3].bytes), Wire(f.quit));
        EXPECT_EQ(replies[4].bytes.size(), 1500u);
        EXPECT_EQ(Wire(replies[9].bytes), Wire(Answer(f.family, 0)));
        EXPECT_EQ(replies[10].bytes.size(), replies[9].bytes.size());

        // A set request is still answered with its acknowledgement alone; junk gets nothing.
        const Bytes set = f.family == Family::Relay
                              ? Hex("02 53 020000000001 0a000001 0a0000fe ff000000 52656c61792d30303031 "
                                    "000000000000 03")
                              : Record(Info(f.family).recordSize,
                                       {{0, Text("SETT")}, {6, Hex("020000000001")}, {96, Text("1234")}});
        // The same simulator still has its hostile switches on, so a single reply shows that they
        // act on searches alone.
        EXPECT_EQ(units.HandleDatagram(set, SEARCHER).size(), 1u);
        EXPECT_TRUE(units.HandleDatagram(f.quit, SEARCHER).empty());
        EXPECT_TRUE(units.HandleDatagram({}, SEARCHER).empty());
    }
}

} // namespace
} // namespace orv::sim
