// What simulated I/O devices (UB, UB2, UB3) answer, byte for byte, without sockets.
#include "core/ub_records.h"
#include "sim_device.h"
#include "sim_test_util.h"
#include "sim_trace.h"
#include "sim_units.h"

#include <gtest/gtest.h>

namespace orv::sim {
namespace {

using test::At;
using test::Hex;
using test::Record;
using test::Text;
using test::Wire;

// Hands request datagrams straight to CSimUnits::HandleDatagram and compares the replies byte for
// byte, then searches again to see what the units kept. Expected records are put together from
// lists of offsets and bytes; what a list does not name is 0, and a later entry overwrites an
// earlier one at the same offset. Most set and password tests work on the second of three
// generated units, so that a change to a neighbour would show. A reply alone does not prove that a
// request was applied: refused and ignored requests are acknowledged too.
const SimPeer PROGRAM{0x0AD50001, 4714}; // 10.213.0.1:4714
constexpr Family DEVICES[] = {Family::Ub, Family::Ub2, Family::Ub3};

// Requests, finds and acknowledgements of a family all have this one length: 128 bytes for UB, 188
// for UB2 and 334 for UB3.
std::size_t Size(Family family) {
    return Info(family).recordSize;
}

// Every field set, so each family shows it writes its own fields and only those.
SimUnit EveryField() {
    // The wired and the station side get different addresses, and the two Wi-Fi networks different
    // names, keys and authentication numbers, so a field written at the other's offset shows.
    SimUnit u;
    u.mac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    u.ip = {192, 168, 0, 10};
    u.netmask = {255, 255, 255, 0};
    u.gateway = {192, 168, 0, 1};
    u.dhcp = 1;
    u.relay1 = "relay.example";
    u.mode = 2;
    u.port = 7000;
    u.name = "Hall";
    u.password = "pw1";
    u.relay2 = "10.0.0.5";
    u.companyId = "acme";
    u.apEnabled = 1;
    u.apAuth = 3;
    u.apSsid = "MyAP";
    u.apPassword = "apkey";
    u.staEnabled = 1;
    u.staAuth = 7;
    u.staSsid = "Home";
    u.staPassword = "stakey";
    u.staMac = {0x02, 0x01, 0x02, 0x03, 0x04, 0x05};
    u.staIp = {172, 16, 0, 9};
    u.staNetmask = {255, 240, 0, 0};
    u.staGateway = {172, 16, 0, 254};
    u.staDhcp = 2;
    u.wifiSupported = 1;
    return u;
}

// The first 128 bytes, which the three families share. The texts have fixed room: 28 bytes from
// 32, 28 from 64 and 32 from 96. Bytes 25 to 30 stay 0 in a find; in a set request they carry the
// new MAC.
const std::vector<At> EVERY_FIELD_BASE = {
    {0, Text("find")},     {6, Hex("001a2b3c4d5e")}, {12, Hex("c0a8000a")},       {16, Hex("ffffff00")},
    {20, Hex("c0a80001")}, {24, Hex("01")},          {32, Text("relay.example")}, {60, Hex("02")},
    {62, Hex("1b58")}, // port 7000, most significant byte first
    {64, Text("Hall")},    {96, Text("pw1")},
};
// The second relay address has the 28 bytes from 128, the company the 32 from 156, which ends the
// record at 188.
const std::vector<At> EVERY_FIELD_UB2 = {{128, Text("10.0.0.5")}, {156, Text("acme")}};
// The access point from 240 and the station from 274 are laid out alike: enabled, authentication,
// 16 bytes of name, 16 bytes of key. The station's MAC, addresses and DHCP byte follow; 327 to 332
// stay 0 before the Wi-Fi flag at 333.
const std::vector<At> EVERY_FIELD_UB3 = {
    {240, Hex("01")},           {241, Hex("03")},       {242, Text("MyAP")},    {258, Text("apkey")},
    {274, Hex("01")},           {275, Hex("07")},       {276, Text("Home")},    {292, Text("stakey")},
    {308, Hex("020102030405")}, {314, Hex("ac100009")}, {318, Hex("fff00000")}, {322, Hex("ac1000fe")},
    {326, Hex("02")},           {333, Hex("01")},
};

// Serves as a snapshot of the units' settings, one find record for each unit in the order of the
// list. The tests take it before and after a request and compare.
std::vector<Bytes> Search(CSimUnits& units) {
    std::vector<Bytes> out;
    for (const SimReply& r : units.HandleDatagram(BuildSearchDatagram(units.GetFamily()), PROGRAM))
        out.push_back(r.bytes);
    return out;
}

TEST(DeviceSearch, FindRecordCarriesTheUnitsFieldsAtTheirOffsets) {
    SimUnit full = EveryField();
    // This text, the password and the access point's name are three letters too long; the relay
    // address and the station key fit exactly. An uncut name would put "cut" into bytes 92 to 94,
    // which must stay 0.
    full.name = std::string(28, 'N') + "cut";
    full.relay1 = std::string(28, 'R');
    full.password = std::string(32, 'p') + "cut";
    // Two different bytes, neither of them 0, so a swapped order cannot pass unnoticed.
    full.port = 0xABCD;
    full.apSsid = std::string(16, 'S') + "cut";
    full.staPassword = std::string(16, 'K');
    const struct {
        const char* what;
        Family family;
        SimUnit unit;
        Bytes expected;
    } cases[] = {
        {"UB: the 128-byte part only", Family::Ub, EveryField(), Record(128, EVERY_FIELD_BASE)},
        {"UB2: second relay address and company after it", Family::Ub2, EveryField(),
         Record(188, EVERY_FIELD_BASE + EVERY_FIELD_UB2)},
        {"UB3: bytes 128-239 stay 0, then the Wi-Fi block", Family::Ub3, EveryField(),
         Record(334, EVERY_FIELD_BASE + EVERY_FIELD_UB3)},
        {"texts that fill their fields have no terminator; longer ones are cut", Family::Ub3, full,
         Record(334, EVERY_FIELD_BASE + EVERY_FIELD_UB3 +
                         std::vector<At>{{32, Text(std::string(28, 'R'))},
                                         {62, Hex("abcd")},
                                         {64, Text(std::string(28, 'N'))},
                                         {96, Text(std::string(32, 'p'))},
                                         {242, Text(std::string(16, 'S'))},
                                         {292, Text(std::string(16, 'K'))}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSimUnits units(c.family, {c.unit});
        const auto replies = units.HandleDatagram(BuildSearchDatagram(c.family), PROGRAM);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(Wire(replies[0].bytes), Wire(c.expected));
        EXPECT_EQ(replies[0].to, PROGRAM);
    }
}

TEST(DeviceSearch, EveryUnitAnswersInOrderToTheSender) {
    for (Family family : DEVICES) {
        SCOPED_TRACE(FamilyWord(family));
        CSimUnits units(family, {DefaultUnit(family, 0), DefaultUnit(family, 1), DefaultUnit(family, 2)});
        // An address and port other than PROGRAM's, so a reply sent to a fixed peer would fail.
        const SimPeer sender{0x7F000001, 40001};
        const auto replies = units.HandleDatagram(BuildSearchDatagram(family), sender);
        ASSERT_EQ(replies.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(replies[i].to, sender);
            // The layout itself is checked in the test above; here it matters that reply i belongs
            // to unit i. The MACs of generated units end in 1, 2 and 3, which settles the order.
            EXPECT_EQ(Wire(replies[i].bytes), Wire(BuildDeviceFind(family, units.Units()[i])));
            EXPECT_EQ(Wire(Bytes(replies[i].bytes.begin() + 6, replies[i].bytes.begin() + 12)),
                      Wire(Bytes{2, 0, 0, 0, 0, static_cast<std::uint8_t>(i + 1)}));
        }
    }
}

// Three generated units of the family; the program works on the second.
CSimUnits ThreeUnits(Family family) {
    std::vector<SimUnit> list{DefaultUnit(family, 0), DefaultUnit(family, 1), DefaultUnit(family, 2)};
    // Set here because a UB2 find reports the company: a set request that wiped it would show in
    // the next search.
    list[1].companyId = "acme";
    return CSimUnits(family, list);
}

// Only the word and the MAC are filled in, so comparing the full length also shows that an
// acknowledgement repeats no settings and no password.
Bytes Ack(Family family, std::string_view word, std::string_view mac) {
    return Record(Size(family), {{0, Text(word)}, {6, Hex(mac)}});
}

// What a set request leaves as it was: the MAC, since the new MAC sent is the unit's own, and the
// password, which the request must carry to be accepted.
const std::vector<At> SECOND_UNIT = {{0, Text("find")}, {6, Hex("020000000002")}, {96, Text("1234")}};

TEST(DeviceSetRecord, TheNamedUnitAppliesWhatTheProgramSends) {
    SetRecordFields ub;
    ub.ip = {192, 168, 1, 20};
    ub.netmask = {255, 255, 255, 0};
    ub.gateway = {192, 168, 1, 1};
    ub.newMac = {2, 0, 0, 0, 0, 2};
    ub.relay1Addr = "relay.example";
    // Shows as 2 at byte 60 of the next find; the standalone mode further down shows as 1.
    ub.mode = UB_MODE_SERVER;
    ub.relayPort = 5000;
    ub.name = "Lobby";

    // The mode is copied along with the rest, yet the UB2 row expects 0 at byte 60: a UB2 request
    // does not carry the mode set in these fields.
    SetRecordFields ub2 = ub;
    // With DHCP on and the addresses empty, the next find must report 1 at byte 24 and zeros from
    // 12 to 23.
    ub2.ip = ub2.netmask = ub2.gateway = {};
    ub2.dhcp = true;
    ub2.relay1Addr = "10.1.2.3";
    ub2.relay2Addr = "10.0.0.5";
    ub2.relayPort = 7001;
    ub2.name = "Hall 2";

    SetRecordFields ub3 = ub;
    ub3.mode = UB_MODE_STANDALONE;
    ub3.apEnabled = true;
    ub3.apAuth = WIFI_AUTH_WPA;
    ub3.apSsid = "MyAP";
    ub3.apPassword = "apkey";
    // The station is switched off but its other fields are filled in. The unit must store them all
    // the same: the expected record leaves byte 274 at 0 and has the name, key and addresses after
    // it.
    ub3.staEnabled = false;
    // No authentication is not 0 in the record: it shows as 3 at byte 275, while WPA shows as 1 at
    // byte 241.
    ub3.staAuth = WIFI_AUTH_NONE;
    ub3.staSsid = "Home";
    ub3.staPassword = "stakey";
    ub3.staIp = {172, 16, 5, 5};
    ub3.staNetmask = {255, 255, 0, 0};
    ub3.staGateway = {172, 16, 0, 1};
    ub3.staDhcp = true;

    // Expected for both UB and UB3, whose row then overwrites the mode. The port 5000 is 0x1388
    // and is reported with the 13 first.
    const std::vector<At> ubNext = {{12, Hex("c0a80114")}, {16, Hex("ffffff00")},
                                    {20, Hex("c0a80101")}, {32, Text("relay.example")},
                                    {60, Hex("02")},       {62, Hex("1388")}, // 5000 arrived as 88 13
                                    {64, Text("Lobby")}};
    const struct {
        const char* what;
        Family family;
        SetRecordFields fields;
        Bytes next;
    } cases[] = {
        {"UB: relay flags and octets of the request are not reported back", Family::Ub, ub,
         Record(128, SECOND_UNIT + ubNext)},
        {"UB2: second address taken, company kept, mode 0 as sent", Family::Ub2, ub2,
         Record(188, SECOND_UNIT + std::vector<At>{{24, Hex("01")},
                                                   {32, Text("10.1.2.3")},
                                                   {62, Hex("1b59")},
                                                   {64, Text("Hall 2")},
                                                   {128, Text("10.0.0.5")},
                                                   {156, Text("acme")}})},
        {"UB3: Wi-Fi block taken, station MAC and Wi-Fi flag kept", Family::Ub3, ub3,
         Record(334, SECOND_UNIT + ubNext +
                         std::vector<At>{{60, Hex("01")},
                                         {240, Hex("01")},
                                         {241, Hex("01")},
                                         {242, Text("MyAP")},
                                         {258, Text("apkey")},
                                         {275, Hex("03")},
                                         {276, Text("Home")},
                                         {292, Text("stakey")},
                                         {308, Hex("020100000002")},
                                         {314, Hex("ac100505")},
                                         {318, Hex("ffff0000")},
                                         {322, Hex("ac100001")},
                                         {326, Hex("01")},
                                         {333, Hex("01")}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSimUnits units = ThreeUnits(c.family);
        const std::vector<Bytes> before = Search(units);
        // The request is built on the unit's own find record, from which it takes the MAC that
        // addresses the unit and the password that opens it.
        const Bytes request = BuildSetRecord(c.family, before[1], c.fields);

        const auto replies = units.HandleDatagram(request, PROGRAM);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(Wire(replies[0].bytes), Wire(Ack(c.family, "sett", "020000000002")));
        EXPECT_EQ(replies[0].to, PROGRAM);

        const std::vector<Bytes> after = Search(units);
        ASSERT_EQ(after.size(), 3u);
        // The other two units received the same datagram and must not have taken anything from it.
        EXPECT_EQ(Wire(after[0]), Wire(before[0]));
        EXPECT_EQ(Wire(after[1]), Wire(c.next));
        EXPECT_EQ(Wire(after[2]), Wire(before[2]));
        EXPECT_TRUE(units.TakeNotes().empty());
    }
}

TEST(DeviceSetRecord, AWrongPasswordIsRefusedAndLoggedWithoutIt) {
    for (Family family : DEVICES) {
        SCOPED_TRACE(FamilyWord(family));
        CSimUnits units = ThreeUnits(family);
        const std::vector<Bytes> before = Search(units);
        Bytes stored = before[1];
        // Only the password in the copied find record is replaced. The field is cleared first so
        // that nothing of the old one can remain behind the new; the MAC still names the second
        // unit.
        std::fill(stored.begin() + 96, stored.begin() + 128, 0);
        std::copy_n("9999", 4, stored.begin() + 96);
        SetRecordFields fields;
        fields.name = "Intruder";
        fields.relay1Addr = "10.9.9.9";
        fields.relayPort = 1;

        const auto replies = units.HandleDatagram(BuildSetRecord(family, stored, fields), PROGRAM);
        ASSERT_EQ(replies.size(), 1u);
        // A refusal is answered exactly as a success is. That it was refused shows only in the
        // unchanged search below and in the note, which names the unit but not the password that
        // was tried.
        EXPECT_EQ(Wire(replies[0].bytes), Wire(Ack(family, "sett", "020000000002")));
        EXPECT_EQ(Wire(Search(units)), Wire(before));
        const std::vector<std::string> notes = units.TakeNotes();
        EXPECT_EQ(notes, std::vector<std::string>{"SETT for 02:00:00:00:00:02 refused: wrong password"});
    }
}

TEST(DeviceSetRecord, PortIsReadLeastSignificantByteFirstAndANewMacIsAdopted) {
    // Lays the request out byte by byte instead of calling BuildSetRecord, so the reading side is
    // tested on its own. The port bytes 58 1b mean 0x1b58, which is 7000. Entries in extra come
    // last and may add to the list or overwrite it.
    const auto sett = [](Family family, std::string_view newMac, std::vector<At> extra = {}) {
        return Record(Size(family), std::vector<At>{{0, Text("SETT")},
                                                    {6, Hex("020000000002")},
                                                    {12, Hex("0a000063")},
                                                    {16, Hex("ff000000")},
                                                    {20, Hex("0a0000fe")},
                                                    {24, Hex("05")},
                                                    {25, Hex(newMac)},
                                                    {32, Text("r")},
                                                    {60, Hex("01")},
                                                    {62, Hex("581b")},
                                                    {64, Text("N")},
                                                    {96, Text("1234")}} +
                                        extra);
    };
    // What the next find reports, without the MAC, which differs from row to row. The port has
    // turned round to 1b 58, and the DHCP byte 5 comes back as sent instead of being reduced to 1.
    const std::vector<At> applied = {{12, Hex("0a000063")}, {16, Hex("ff000000")}, {20, Hex("0a0000fe")},
                                     {24, Hex("05")},       {32, Text("r")},       {60, Hex("01")},
                                     {62, Hex("1b58")},     {64, Text("N")},       {96, Text("1234")}};
    const struct {
        const char* what;
        Family family;
        Bytes request;
        const char* macAfter;
        Bytes next;
    } cases[] = {
        {"no new MAC: the unit keeps its own", Family::Ub, sett(Family::Ub, "000000000000"), "020000000002",
         Record(128, std::vector<At>{{0, Text("find")}, {6, Hex("020000000002")}} + applied)},
        {"another MAC: the unit takes it", Family::Ub2, sett(Family::Ub2, "02aabbccddee"), "02aabbccddee",
         Record(188,
                std::vector<At>{{0, Text("find")}, {6, Hex("02aabbccddee")}, {156, Text("acme")}} + applied)},
        {"a request's station MAC and Wi-Fi flag do not change the hardware's", Family::Ub3,
         sett(Family::Ub3, "020000000002", {{308, Hex("0a0b0c0d0e0f")}, {333, Hex("00")}}), "020000000002",
         Record(334, std::vector<At>{{0, Text("find")},
                                     {6, Hex("020000000002")},
                                     {308, Hex("020100000002")},
                                     {333, Hex("01")}} +
                         applied)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSimUnits units = ThreeUnits(c.family);
        const auto replies = units.HandleDatagram(c.request, PROGRAM);
        ASSERT_EQ(replies.size(), 1u);
        // The acknowledgement already carries the MAC the unit has after the request: sent to
        // 02:00:00:00:00:02, the second row is answered as 02:aa:bb:cc:dd:ee.
        EXPECT_EQ(Wire(replies[0].bytes), Wire(Ack(c.family, "sett", c.macAfter)));
        EXPECT_EQ(Wire(Search(units)[1]), Wire(c.next));
        // Addressed to the old MAC, a second request reaches no one once the MAC changed.
        const bool macChanged = std::string_view(c.macAfter) != "020000000002";
        EXPECT_EQ(units.HandleDatagram(c.request, PROGRAM).size(), macChanged ? 0u : 1u);
    }
}

TEST(DevicePassRecord, NewPasswordShowsInTheNextFindAndGuardsTheNextSet) {
    for (Family family : DEVICES) {
        SCOPED_TRACE(FamilyWord(family));
        CSimUnits units = ThreeUnits(family);
        const std::vector<Bytes> before = Search(units);

        // In a password request the field at 96 holds the new password; in a set request the same
        // bytes hold the current one.
        const auto replies = units.HandleDatagram(BuildPassRecord(family, before[1], "n3w"), PROGRAM);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(Wire(replies[0].bytes), Wire(Ack(family, "pass", "020000000002")));
        EXPECT_EQ(replies[0].to, PROGRAM);

        const std::vector<Bytes> after = Search(units);
        Bytes expected = before[1];
        // The whole field is cleared because the new password is shorter: written straight over
        // "1234" it would read "n3w4".
        std::fill(expected.begin() + 96, expected.begin() + 128, 0);
        std::copy_n("n3w", 3, expected.begin() + 96);
        EXPECT_EQ(Wire(after[1]), Wire(expected));
        EXPECT_EQ(Wire(after[0]), Wire(before[0]));
        EXPECT_EQ(Wire(after[2]), Wire(before[2]));

        // The old password no longer opens the unit; the new one does.
        SetRecordFields fields;
        fields.name = "Renamed";
        // The record from before the change still carries "1234", so this request is refused and
        // leaves the one note counted below. The record in after carries "n3w" and opens the unit.
        units.HandleDatagram(BuildSetRecord(family, before[1], fields), PROGRAM);
        EXPECT_EQ(Wire(Search(units)[1]), Wire(expected));
        EXPECT_EQ(units.TakeNotes().size(), 1u);
        units.HandleDatagram(BuildSetRecord(family, after[1], fields), PROGRAM);
        const Bytes renamed = Search(units)[1];
        // The name has the 28 bytes from 64 to 91. Comparing all of them shows that nothing
        // follows the new name but zeros.
        EXPECT_EQ(Wire(Bytes(renamed.begin() + 64, renamed.begin() + 92)),
                  Wire(Record(28, {{0, Text("Renamed")}})));
    }
}

// --ignore-sets: acknowledged as ever, applied never.
TEST(DeviceRecords, IgnoringUnitsAcknowledgeButKeepTheirSettings) {
    for (Family family : DEVICES) {
        SCOPED_TRACE(FamilyWord(family));
        SimHostile ignore;
        ignore.ignoreSets = true;
        // The option goes in through the constructor, so the three units are taken from an
        // ordinary set and handed to a new one.
        CSimUnits units(family, ThreeUnits(family).Units(), ignore);
        const std::vector<Bytes> before = Search(units);
        SetRecordFields fields;
        fields.name = "Renamed";
        const auto set = units.HandleDatagram(BuildSetRecord(family, before[1], fields), PROGRAM);
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(Wire(set[0].bytes), Wire(Ack(family, "sett", "020000000002")));
        // The option covers password requests as well as set requests. Both use the password of
        // the first search, which still holds because nothing is applied.
        const auto pass = units.HandleDatagram(BuildPassRecord(family, before[1], "n3w"), PROGRAM);
        ASSERT_EQ(pass.size(), 1u);
        EXPECT_EQ(Wire(pass[0].bytes), Wire(Ack(family, "pass", "020000000002")));
        const std::vector<Bytes> after = Search(units);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(Wire(after[i]), Wire(before[i]));
    }
}

TEST(DevicePassRecord, APasswordWithoutTerminatorIsCutAt15Bytes) {
    for (Family family : DEVICES) {
        SCOPED_TRACE(FamilyWord(family));
        CSimUnits units = ThreeUnits(family);
        // The 32 characters fill the field to byte 127, leaving no room for a zero. The unit keeps
        // "ABCDEFGHIJKLMNO" and the next find has 17 zeros after it. The cut belongs to taking the
        // request: a find can carry a password of 32 characters, as the search test shows.
        const Bytes pass = Record(
            Size(family),
            {{0, Text("PASS")}, {6, Hex("020000000002")}, {96, Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")}});
        ASSERT_EQ(units.HandleDatagram(pass, PROGRAM).size(), 1u);
        const Bytes find = Search(units)[1];
        EXPECT_EQ(Wire(Bytes(find.begin() + 96, find.begin() + 128)),
                  Wire(Record(32, {{0, Text("ABCDEFGHIJKLMNO")}})));
    }
}

TEST(DeviceRecords, AnythingElseGetsNoAnswerAndChangesNothing) {
    for (Family family : DEVICES) {
        SCOPED_TRACE(FamilyWord(family));
        const std::size_t n = Size(family);
        // Must differ from the family's own size, or the rows that use it would hold valid
        // requests: 188 for UB3, 334 for UB and UB2.
        const std::size_t other = family == Family::Ub3 ? 188 : 334;
        // MAC and password are right, so in the rows built on this list only the wrong length or
        // the wrong word can be the reason for silence.
        const std::vector<At> sett = {{0, Text("SETT")}, {6, Hex("020000000002")}, {96, Text("1234")}};
        const std::vector<At> pass = {{0, Text("PASS")}, {6, Hex("020000000002")}, {96, Text("x")}};
        const struct {
            const char* what;
            Bytes bytes;
        } cases[] = {
            {"search one byte short", Record(n - 1, {{0, Text("FIND")}})},
            {"search one byte long", Record(n + 1, {{0, Text("FIND")}})},
            {"search of another family's size", Record(other, {{0, Text("FIND")}})},
            {"another unit's find", Record(n, {{0, Text("find")}, {6, Hex("020000000002")}})},
            {"search word in other letter case", Record(n, {{0, Text("Find")}})},
            {"quit", Record(n, {{0, Text("QUIT")}})},
            {"acknowledgement", Record(n, {{0, Text("sett")}, {6, Hex("020000000002")}})},
            {"set request for another MAC",
             Record(n, {{0, Text("SETT")}, {6, Hex("020000000009")}, {96, Text("1234")}})},
            {"set request one byte short", Record(n - 1, sett)},
            {"set request one byte long", Record(n + 1, sett)},
            {"set request of another family's size", Record(other, sett)},
            {"set request in lower case", Record(n, sett + std::vector<At>{{0, Text("Sett")}})},
            {"password request for another MAC",
             Record(n, {{0, Text("PASS")}, {6, Hex("020000000009")}, {96, Text("x")}})},
            {"password request one byte long", Record(n + 1, pass)},
            {"relay search", Hex("02 47 03")},
            {"empty", {}},
        };
        // One set of units goes through all the rows, and each row is compared with the state
        // before the first.
        CSimUnits units = ThreeUnits(family);
        const std::vector<Bytes> before = Search(units);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_TRUE(units.HandleDatagram(c.bytes, PROGRAM).empty());
            EXPECT_EQ(Wire(Search(units)), Wire(before));
            // A request for an unknown MAC leaves no note and gets no reply, unlike one with a
            // wrong password, which gets both.
            EXPECT_TRUE(units.TakeNotes().empty());
        }
    }
}

TEST(SimLog, Ub3WifiKeysNeverShow) {
    SimUnit unit = EveryField();
    unit.apPassword = "ap-secret";
    unit.staPassword = "sta-secret";
    const std::string logged = LogHex(Family::Ub3, BuildDeviceFind(Family::Ub3, unit));
    // Both keys end in the same word, so one search through the log text covers the two of them.
    EXPECT_EQ(logged.find(HexBytes(Text("secret"))), std::string::npos);
    // The log has two digits for each byte, so the key at byte 258 starts at digit 516 and its 16
    // bytes take 32. The zeros after a short key are starred as well, which keeps its length from
    // showing.
    EXPECT_EQ(logged.substr(2 * 258, 32), std::string(32, '*'));
    EXPECT_EQ(logged.substr(2 * 292, 32), std::string(32, '*'));
    // The network names stay readable.
    EXPECT_EQ(logged.substr(2 * 242, 8), HexBytes(Text("MyAP")));
    EXPECT_EQ(logged.substr(2 * 276, 8), HexBytes(Text("Home")));
}

} // namespace
} // namespace orv::sim
