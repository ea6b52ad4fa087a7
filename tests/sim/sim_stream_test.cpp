// The continuous hostile stream of --flood-rate and --forge-ack: when it starts, where it
// goes, how many datagrams of which kind by when, and that it ends by itself.
#include "sim_hostile.h"
#include "sim_stream.h"
#include "sim_test_util.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace orv::sim {
namespace {

using test::Hex;
using test::Record;
using test::Text;
using test::Wire;
using namespace std::chrono_literals;
using Clock = CHostileStream::Clock;

// Drives a hostile stream through made-up points in time, so a stream lasting hours runs at once
// and without sockets. The tests build a stream, report searches to it with OnSearch, then ask
// Take for what has fallen due by a given moment and check number, kind, target and bytes. Nothing
// comes out before the stream has started, and what Take has handed out is not handed out again,
// so the order of the calls and their times decide the expected counts. Small builders supply
// generated units and options.
const SimPeer PROGRAM{0x0AD50001, 2057};
const SimPeer OTHER{0x0AD50003, 2057};
const Clock::time_point T0{};
constexpr std::size_t ALL = std::numeric_limits<std::size_t>::max();

std::vector<SimUnit> Units(Family family, std::size_t count) {
    std::vector<SimUnit> units;
    for (std::size_t i = 0; i < count; ++i)
        units.push_back(DefaultUnit(family, i));
    return units;
}

SimStreamOptions Flood(std::size_t rate, std::size_t seconds, std::size_t acks = 0) {
    SimStreamOptions o;
    o.floodRate = rate;
    o.ackRate = acks;
    o.seconds = seconds;
    return o;
}

std::size_t Total(const std::array<std::size_t, STREAM_KINDS>& sent) {
    std::size_t n = 0;
    for (std::size_t k : sent)
        n += k;
    return n;
}

TEST(SimStream, StartsWithTheChosenSearchAndFollowsTheLatestSearcher) {
    SimStreamOptions options = Flood(100, 5);
    options.fromSearch = 2;
    CHostileStream stream(Family::Relay, Units(Family::Relay, 1), options, 1);
    // Ten seconds have passed on the clock, but time alone starts nothing: without a search there
    // is no target to send to.
    EXPECT_TRUE(stream.Take(T0 + 10s, ALL).empty());
    EXPECT_FALSE(stream.NextIn(T0).has_value());

    stream.OnSearch(OTHER, T0);
    EXPECT_FALSE(stream.Started());
    EXPECT_TRUE(stream.Take(T0 + 10s, ALL).empty());

    // The second search starts the stream, so its zero point is T0 + 1s. Counting from the first
    // search would make 200 datagrams due at T0 + 2s instead of 100.
    stream.OnSearch(PROGRAM, T0 + 1s);
    ASSERT_TRUE(stream.Started());
    const auto first = stream.Take(T0 + 2s, ALL);
    EXPECT_EQ(first.size(), 100u); // one second of it, counted from the starting search
    for (const SimReply& r : first)
        EXPECT_EQ(r.to, PROGRAM);

    // A search during the stream only redirects it. The first 100 were already taken with the old
    // target, and the next 100 go to the new one.
    stream.OnSearch(OTHER, T0 + 2s);
    const auto later = stream.Take(T0 + 3s, ALL);
    ASSERT_EQ(later.size(), 100u);
    for (const SimReply& r : later)
        EXPECT_EQ(r.to, OTHER);
}

TEST(SimStream, KeepsItsPaceAndEndsByItself) {
    CHostileStream stream(Family::Relay, Units(Family::Relay, 3), Flood(1000, 2, 10), 1);
    stream.OnSearch(PROGRAM, T0);
    const auto half = stream.Take(T0 + 500ms, ALL);
    std::size_t acks = 0;
    // A relay answer cut to 21 bytes also begins with 02, but its byte 20 is the first letter of
    // the unit's name. The end byte 03 at that place is what tells an acknowledgement apart.
    for (const SimReply& r : half)
        acks += r.bytes.size() == 21 && r.bytes[0] == 0x02 && r.bytes[20] == 0x03;
    EXPECT_EQ(half.size(), 500u + 5u);
    EXPECT_EQ(acks, 5u);
    EXPECT_TRUE(stream.Take(T0 + 500ms, ALL).empty());
    // At 1000 per second the datagrams are 1 ms apart, so the next one falls due at 501 ms.
    EXPECT_EQ(stream.NextIn(T0 + 500ms), std::optional<Clock::duration>(1ms));
    EXPECT_EQ(stream.NextIn(T0 + 700ms), std::optional<Clock::duration>(0ms)); // late: due at once

    // By now 1010 are due and 505 were taken, which leaves 505. The limit returns 100 of them, and
    // the rest must stay due, or the totals below would fall short.
    EXPECT_EQ(stream.Take(T0 + 1s, 100).size(), 100u); // no more than asked for at a time
    stream.Take(T0 + 1h, ALL);
    EXPECT_TRUE(stream.Finished());
    EXPECT_FALSE(stream.NextIn(T0 + 1h).has_value());
    EXPECT_TRUE(stream.Take(T0 + 2h, ALL).empty());
    // 2000 datagrams over six kinds give 333 each with 2 left over, which go to the first two
    // kinds in the cycle. The last entry is 10 acknowledgements per second for 2 seconds.
    const std::array<std::size_t, STREAM_KINDS> expected = {334, 334, 333, 333, 333, 333, 20};
    EXPECT_EQ(stream.Sent(), expected);
    EXPECT_EQ(stream.Summary("ended", T0 + 2s),
              "ended after 2.0 s: 2000 datagrams (334 noise, 334 truncated, 333 oversized, 333 wrong "
              "family, 333 duplicate MAC, 333 forged quit), 20 forged acknowledgements");
}

TEST(SimStream, RatesAndDurationAreBounded) {
    SimStreamOptions options = Flood(1000000000, 1000000, 1000000000);
    CHostileStream stream(Family::Relay, {}, options, 1);
    stream.OnSearch(PROGRAM, T0);
    const auto second = stream.Take(T0 + 1s, ALL);
    // The two rates are capped separately, so a full flood leaves room for the acknowledgements.
    EXPECT_EQ(second.size(), MAX_FLOOD_RATE + MAX_ACK_RATE);

    CHostileStream longOne(Family::Ub, {}, Flood(1, 1000000), 1);
    longOne.OnSearch(PROGRAM, T0);
    // At one datagram per second the number sent equals the length in seconds, which makes the cap
    // on the duration countable.
    EXPECT_EQ(longOne.Take(T0 + 24h, ALL).size(), MAX_STREAM_SECONDS);
    EXPECT_TRUE(longOne.Finished());
}

TEST(SimStream, ForgedAcknowledgementsOnlyOnTheRelayPort) {
    // With no flood rate, and the acknowledgement rate ignored for this family, the search leaves
    // nothing to send and the stream counts as finished.
    CHostileStream device(Family::Ub, Units(Family::Ub, 1), Flood(0, 1, 100), 1);
    device.OnSearch(PROGRAM, T0);
    EXPECT_TRUE(device.Take(T0 + 1s, ALL).empty());
    EXPECT_TRUE(device.Finished());

    CHostileStream relay(Family::Relay, Units(Family::Relay, 1), Flood(0, 1, 100), 1);
    relay.OnSearch(PROGRAM, T0);
    const auto acks = relay.Take(T0 + 1s, ALL);
    ASSERT_EQ(acks.size(), 100u);
    std::set<Bytes> middles;
    for (std::size_t i = 0; i < acks.size(); ++i) {
        const Bytes& a = acks[i].bytes;
        ASSERT_EQ(a.size(), 21u);
        EXPECT_EQ(a[0], 0x02);
        EXPECT_EQ(a[1], i % 2 == 0 ? 'S' : 'D');
        EXPECT_EQ(a[20], 0x03);
        EXPECT_FALSE(acks[i].fromOwnAddress);
        middles.insert(Bytes(a.begin() + 2, a.begin() + 20));
    }
    EXPECT_GT(middles.size(), 90u); // bytes 2-19 vary: nothing there to match a forgery by
}

struct FamilyCase {
    Family family;
    Bytes quit;
    std::size_t ipLastOctet; // offset of the address's last byte in an answer
    std::size_t macOffset;
};

// A relay answer has two leading bytes, the MAC at 2 to 7 and the address at 8 to 11. A device
// record has the MAC at 6 to 11 and the address at 12 to 15. The device quits are full-size
// records, so their length alone does not give them away.
const FamilyCase FAMILIES[] = {
    {Family::Relay, Hex("02 51 03"), 11, 2},
    {Family::Ub, Record(128, {{0, Text("QUIT")}}), 15, 6},
    {Family::Ub2, Record(188, {{0, Text("QUIT")}}), 15, 6},
    {Family::Ub3, Record(334, {{0, Text("QUIT")}}), 15, 6},
};

bool StartsWith(const Bytes& d, const Bytes& head) {
    // The size check comes first because std::equal would read past the end of a shorter d.
    return d.size() >= head.size() && std::equal(head.begin(), head.end(), d.begin());
}

TEST(SimStream, TheFloodCyclesThroughEveryKind) {
    for (const FamilyCase& f : FAMILIES) {
        SCOPED_TRACE(FamilyWord(f.family));
        const std::vector<SimUnit> units = Units(f.family, 2);
        CHostileStream stream(f.family, units, Flood(600, 1), 7);
        stream.OnSearch(PROGRAM, T0);
        const auto flood = stream.Take(T0 + 1s, ALL);
        ASSERT_EQ(flood.size(), 600u);
        const std::size_t size = Info(f.family).recordSize;
        std::set<std::size_t> otherSizes;
        for (std::size_t i = 0; i < flood.size(); ++i) {
            SCOPED_TRACE(i);
            const Bytes& d = flood[i].bytes;
            // The unit changes after each full round of kinds: datagrams 0 to 5 use the first
            // unit, 6 to 11 the second, 12 to 17 the first again.
            const SimUnit& unit = units[i / FLOOD_KINDS % 2];
            const Bytes answer = SearchAnswer(f.family, unit);
            EXPECT_EQ(flood[i].to, PROGRAM);
            EXPECT_EQ(flood[i].fromOwnAddress, i % FLOOD_KINDS == 5);
            EXPECT_LE(d.size(), 1500u);
            switch (static_cast<StreamKind>(i % FLOOD_KINDS)) {
            case StreamKind::Noise:
                EXPECT_FALSE(IsValidDatagramSize(f.family, d.size())) << d.size();
                if (i == 0) {
                    EXPECT_EQ(d.size(), 1500u);
                }
                break;
            case StreamKind::Truncated:
                EXPECT_GE(d.size(), 1u);
                EXPECT_LT(d.size(), size);
                // The arguments are swapped against the oversized case: here the datagram must be
                // the beginning of the full answer.
                EXPECT_TRUE(StartsWith(answer, d));
                break;
            case StreamKind::Oversized:
                EXPECT_GT(d.size(), size);
                EXPECT_TRUE(StartsWith(d, answer));
                break;
            case StreamKind::WrongFamily: {
                EXPECT_NE(d.size(), size);
                otherSizes.insert(d.size());
                // Another family's answer, and the MAC is one of ours.
                const bool relayAnswer = d.size() == 37;
                EXPECT_TRUE(relayAnswer ? StartsWith(d, Hex("02 47")) : StartsWith(d, Text("find")));
                const std::size_t at = relayAnswer ? 2 : 6;
                EXPECT_EQ(Wire(Bytes(d.begin() + at, d.begin() + at + 6)),
                          Wire(Bytes(unit.mac.begin(), unit.mac.end())));
                break;
            }
            case StreamKind::DuplicateMac: {
                Bytes twin = answer;
                twin[f.ipLastOctet] = static_cast<std::uint8_t>(twin[f.ipLastOctet] + 128);
                EXPECT_EQ(Wire(d), Wire(twin));
                break;
            }
            case StreamKind::ForgedQuit:
                EXPECT_EQ(Wire(d), Wire(f.quit));
                break;
            case StreamKind::ForgedAck:
                // The remainder stays within 0 to 5, so this is reached only if the kinds are
                // renumbered.
                ADD_FAILURE() << "an acknowledgement in the flood";
                break;
            }
        }
        EXPECT_EQ(otherSizes.size(), 3u); // all three other families in turn
        for (std::size_t k = 0; k < FLOOD_KINDS; ++k)
            EXPECT_EQ(stream.Sent()[k], 100u) << StreamKindText(static_cast<StreamKind>(k));
        // The total includes the acknowledgement counter, so 600 also shows that none were
        // counted.
        EXPECT_EQ(Total(stream.Sent()), 600u);
    }
}

TEST(SimStream, TheSeedDecidesTheBytes) {
    auto nth = [](std::uint32_t seed, std::size_t n) {
        CHostileStream stream(Family::Ub3, Units(Family::Ub3, 1), Flood(600, 1, 0), seed);
        stream.OnSearch(PROGRAM, T0);
        return Wire(stream.Take(T0 + 1s, ALL).at(n).bytes);
    };
    // Number 300 is a multiple of six and therefore noise, whose bytes depend on the seed. Each
    // call builds a new stream, so equal results cannot come from shared state.
    EXPECT_EQ(nth(5, 300), nth(5, 300));
    EXPECT_NE(nth(5, 300), nth(6, 300));
}

TEST(SimStream, WithoutRatesThereIsNoStream) {
    CHostileStream stream(Family::Relay, Units(Family::Relay, 1), SimStreamOptions{}, 1);
    EXPECT_FALSE(stream.Enabled());
    stream.OnSearch(PROGRAM, T0);
    EXPECT_FALSE(stream.Started());
    EXPECT_TRUE(stream.Take(T0 + 1h, ALL).empty());
}

} // namespace
} // namespace orv::sim
