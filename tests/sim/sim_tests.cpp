// What simulated relay servers answer, byte for byte, without sockets.
#include "sim_relay.h"
#include "sim_test_util.h"
#include "sim_trace.h"
#include "sim_units.h"

#include <gtest/gtest.h>

namespace orv::sim {
namespace {

using test::Hex;
using test::Wire;

// Feeds request bytes straight into a set of simulated units and compares the replies with bytes
// written out by hand. A search returns the current settings of each unit, so the set-request
// tests search before and after a request to see which unit changed and that its neighbours did
// not. Units keep what they were told, which is why the order of calls on one set matters. The
// last test covers the hex form of a record that goes into the log.
const SimPeer PROGRAM{0x0AD50001, 2057}; // 10.213.0.1:2057

SimUnit Unit(std::string_view mac, std::array<std::uint8_t, 4> ip, std::array<std::uint8_t, 4> gateway,
             std::array<std::uint8_t, 4> netmask, std::string name, std::uint8_t dhcp) {
    SimUnit u;
    // Each byte takes three characters with its colon, so i = 1 reads the two digits at offset 3.
    // The text must have all six pairs.
    for (std::size_t i = 0; i < 6; ++i)
        u.mac[i] = Hex(mac.substr(3 * i, 2))[0];
    u.ip = ip;
    u.gateway = gateway;
    u.netmask = netmask;
    u.name = std::move(name);
    u.dhcp = dhcp;
    return u;
}

struct InfoCase {
    const char* what;
    SimUnit unit;
    const char* expected;
};

TEST(RelaySearch, EachUnitAnswersWithItsOwn37Bytes) {
    const InfoCase cases[] = {
        {"fixed address, short name",
         Unit("00:1a:2b:3c:4d:5e", {192, 168, 0, 10}, {192, 168, 0, 1}, {255, 255, 255, 0}, "Hall", 0),
         "02 47 001a2b3c4d5e c0a8000a c0a80001 ffffff00 48616c6c 000000000000000000000000 00"},
        {"name of 16 characters fills the field without terminator, DHCP on",
         Unit("02:00:00:00:00:07", {10, 1, 2, 3}, {10, 1, 2, 254}, {255, 0, 0, 0}, "ABCDEFGHIJKLMNOP", 1),
         "02 47 020000000007 0a010203 0a0102fe ff000000 4142434445464748494a4b4c4d4e4f50 01"},
        {"longer name is cut to the field",
         Unit("02:00:00:00:00:08", {10, 0, 0, 8}, {0, 0, 0, 0}, {255, 255, 0, 0}, "ABCDEFGHIJKLMNOPQRST", 0),
         "02 47 020000000008 0a000008 00000000 ffff0000 4142434445464748494a4b4c4d4e4f50 00"},
        {"DHCP byte other than 0 and 1 is sent as it is",
         Unit("02:00:00:00:00:09", {10, 0, 0, 9}, {10, 0, 0, 254}, {255, 0, 0, 0}, "", 2),
         "02 47 020000000009 0a000009 0a0000fe ff000000 00000000000000000000000000000000 02"},
        {"generated unit", DefaultUnit(Family::Relay, 0),
         "02 47 020000000001 0a000001 0a0000fe ff000000 52656c61792d30303031 000000000000 00"},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.what);
        CSimUnits units(Family::Relay, {c.unit});
        const auto replies = units.HandleDatagram(Hex("02 47 03"), PROGRAM);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(Wire(replies[0].bytes), Wire(c.expected));
        EXPECT_EQ(replies[0].to, PROGRAM);
    }
}

TEST(RelaySearch, EveryUnitAnswersInOrderToTheSender) {
    std::vector<SimUnit> list;
    // Going past 255 units makes the numbering carry into a second byte: unit 600 is 0x258, so its
    // MAC ends in 02:58.
    for (std::size_t i = 0; i < 600; ++i)
        list.push_back(DefaultUnit(Family::Relay, i));
    CSimUnits units(Family::Relay, list);
    // Neither the address nor the port is the usual one, so a reply sent to a fixed port 2057
    // would fail here.
    const SimPeer sender{0x7F000001, 40001};
    const auto replies = units.HandleDatagram(Hex("02 47 03"), sender);
    ASSERT_EQ(replies.size(), 600u);
    for (std::size_t i = 0; i < replies.size(); ++i) {
        // The expected bytes come from the same builder the units may use, so this loop checks
        // order and target. The layout itself is pinned by the literal bytes of the test above.
        const RelayServerInfo info = BuildRelayServerInfo(list[i]);
        EXPECT_EQ(Wire(replies[i].bytes), Wire(Bytes(info.begin(), info.end()))) << "unit " << i;
        EXPECT_EQ(replies[i].to, sender);
    }
    // Unit 600: MAC 02:00:00:00:02:58, address 10.0.2.100.
    EXPECT_EQ(Wire(Bytes(replies[599].bytes.begin() + 2, replies[599].bytes.begin() + 12)),
              Wire("020000000258 0a000264"));
}

// Three generated units; the second starts with the given DHCP byte.
CSimUnits ThreeUnits(std::uint8_t secondDhcp = 0) {
    // These get the MACs ending in 01, 02 and 03, and the requests in the tests below name the one
    // ending in 02.
    std::vector<SimUnit> list{DefaultUnit(Family::Relay, 0), DefaultUnit(Family::Relay, 1),
                              DefaultUnit(Family::Relay, 2)};
    list[1].dhcp = secondDhcp;
    return CSimUnits(Family::Relay, list);
}

std::vector<Bytes> Search(CSimUnits& units) {
    std::vector<Bytes> out;
    for (const SimReply& r : units.HandleDatagram(Hex("02 47 03"), PROGRAM))
        out.push_back(r.bytes);
    return out;
}

TEST(RelaySetRequest, TheNamedUnitAppliesItAndAcknowledges) {
    // In the first two cases dhcpBefore is the opposite of what the request asks for, so the flag
    // has to change: letter 53 turns it from 1 to 0, letter 44 from 0 to 1. A unit that ignored
    // the letter would give the wrong last byte in nextAnswer.
    struct Case {
        const char* what;
        std::uint8_t dhcpBefore;
        const char* request;
        const char* ack;
        const char* nextAnswer;
    } cases[] = {
        {"fixed address", 1,
         "02 53 020000000002 c0a80114 c0a80101 ffffff00 4e6577204e616d65 0000000000000000 03",
         "02 53 000000000000000000000000000000000000 03",
         "02 47 020000000002 c0a80114 c0a80101 ffffff00 4e6577204e616d65 0000000000000000 00"},
        {"DHCP", 0, "02 44 020000000002 0a000002 0a0000fe ff000000 52656c61792d30303032 000000000000 03",
         "02 44 000000000000000000000000000000000000 03",
         "02 47 020000000002 0a000002 0a0000fe ff000000 52656c61792d30303032 000000000000 01"},
        {"name of 16 characters", 0,
         "02 53 020000000002 0a000002 0a0000fe ff000000 4142434445464748494a4b4c4d4e4f50 03",
         "02 53 000000000000000000000000000000000000 03",
         "02 47 020000000002 0a000002 0a0000fe ff000000 4142434445464748494a4b4c4d4e4f50 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New units for each case, since the request changes them and the next case counts on the
        // generated settings.
        CSimUnits units = ThreeUnits(c.dhcpBefore);
        const std::vector<Bytes> before = Search(units);

        const auto replies = units.HandleDatagram(Hex(c.request), PROGRAM);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(Wire(replies[0].bytes), Wire(c.ack));
        EXPECT_EQ(replies[0].to, PROGRAM);

        const std::vector<Bytes> after = Search(units);
        ASSERT_EQ(after.size(), 3u);
        // The units on both sides of the named one must answer exactly as before, so a request
        // applied to all of them would fail.
        EXPECT_EQ(Wire(after[0]), Wire(before[0]));
        EXPECT_EQ(Wire(after[1]), Wire(c.nextAnswer));
        EXPECT_EQ(Wire(after[2]), Wire(before[2]));
    }
}

TEST(RelaySetRequest, AnythingElseGetsNoAnswerAndChangesNothing) {
    // Each entry misses a real request by one property: the MAC, the end byte, the length or the
    // letter. Most use values that differ from the unit's own, so a request wrongly applied would
    // show in the next search.
    const struct {
        const char* what;
        const char* bytes;
    } cases[] = {
        {"set request for another MAC",
         "02 53 020000000009 c0a80114 c0a80101 ffffff00 4e6577204e616d65 0000000000000000 03"},
        {"set request without end byte",
         "02 53 020000000002 c0a80114 c0a80101 ffffff00 4e6577204e616d65 0000000000000000 00"},
        {"set request one byte short",
         "02 53 020000000002 c0a80114 c0a80101 ffffff00 4e6577204e616d65 00000000000000 03"},
        {"set request one byte long",
         "02 53 020000000002 c0a80114 c0a80101 ffffff00 4e6577204e616d65 0000000000000000 03 00"},
        {"another server's get reply",
         "02 47 020000000002 c0a80114 c0a80101 ffffff00 4e6577204e616d65 0000000000000000 01"},
        {"set request with an unknown letter",
         "02 58 020000000002 c0a80114 c0a80101 ffffff00 4e6577204e616d65 0000000000000000 03"},
        {"acknowledgement", "02 53 000000000000000000000000000000000000 03"},
        {"quit", "02 51 03"},
        {"search without end byte", "02 47 00"},
        {"search with a trailing byte", "02 47 03 00"},
        {"UB search", "46494e44"},
        {"empty", ""},
    };
    // One set of units serves all cases. This works because it is compared with the first answers
    // after every datagram, so a change is reported under the case that caused it.
    CSimUnits units = ThreeUnits();
    const std::vector<Bytes> before = Search(units);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(units.HandleDatagram(Hex(c.bytes), PROGRAM).empty());
        EXPECT_EQ(Wire(Search(units)), Wire(before));
    }
}

TEST(SimLog, DevicePasswordBytesNeverShow) {
    for (Family family : {Family::Ub, Family::Ub2, Family::Ub3}) {
        SCOPED_TRACE(FamilyWord(family));
        Bytes record(Info(family).recordSize, 0);
        const std::string_view word = "PASS", password = "s3cret!";
        std::copy(word.begin(), word.end(), record.begin());
        // The password has 7 bytes but its field has 32, from offset 96 to 127. The whole field
        // must be masked, or the zero bytes after the text would reveal its length.
        std::copy(password.begin(), password.end(), record.begin() + 96);
        record.back() = 0xAB;
        const std::string logged = LogHex(family, record);
        EXPECT_EQ(logged.find(HexBytes(Hex("73 33 63 72 65 74 21"))), std::string::npos);
        EXPECT_EQ(logged.substr(0, 8), "50415353");
        EXPECT_EQ(logged.substr(2 * 96, 64), std::string(64, '*'));
        // Two hex digits stand for one byte, so this reads byte 127, the last masked one, and byte
        // 128, the first that shows again. A UB record ends at byte 127, so substr returns only
        // two characters there.
        EXPECT_EQ(logged.substr(2 * 128 - 2, 4), family == Family::Ub ? "**" : "**00");
        // The marker AB is in the last byte. For UB that is still inside the password field and is
        // masked; the longer records show it.
        EXPECT_EQ(logged.substr(logged.size() - 2), family == Family::Ub ? "**" : "ab");
    }
    // Relay servers have no password: every byte shows.
    EXPECT_EQ(LogHex(Family::Relay, Hex("02 47 03")), "024703");
}

} // namespace
} // namespace orv::sim
