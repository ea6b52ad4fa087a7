// `orvanta set` edits a unit as the window's panel would be edited: what reaches the unit
// (the bytes the core builds from the edited panel), what is refused and why, and how the
// answer to the confirming search is judged.
#include "cli/unit_edit.h"
#include "core/field_table.h"
#include "core/save_checks.h"
#include "core/save_confirm.h"
#include "core/ub_records.h"
#include "platform/ui_language.h"

#include "../support/record_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orv::cli {
namespace {

using orvtest::Put;
using orvtest::PutText;
using orvtest::Record;

// A relay server's answer is 37 bytes: the MAC at 2, then address, gateway and netmask at 8, 12
// and 16, the name at 20 and the DHCP flag in the last byte. The gateway comes before the netmask
// here, the reverse of the order in Device.
Record Relay(std::uint8_t dhcp = 0) {
    Record r(37, 0);
    Put(r, 0, {0x02, 'G', 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    Put(r, 8, {192, 168, 0, 10, 192, 168, 0, 1, 255, 255, 255, 0});
    PutText(r, 20, "Relay-East");
    r[36] = dhcp;
    return r;
}

// Builds the part of the record that the UB families share: MAC at 6, address, netmask and gateway
// from 12, DHCP flag at 24, mode at 60, port at 62, name at 64 and password at 96. The length
// comes from the family's own entry, so Wifi can write its further fields into the same buffer.
Record Device(Family f, std::uint8_t dhcp = 0, std::uint8_t mode = 0) {
    Record r(Info(f).recordSize, 0);
    PutText(r, 0, "find");
    Put(r, 6, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    Put(r, 12, {10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 254});
    r[24] = dhcp;
    PutText(r, 32, "10.0.0.250");
    r[60] = mode;
    // A unit reports its port high byte first: 0x1B58 is 7000. A save carries the same number the
    // other way round, as 58 1B, so the two records cannot be compared byte for byte here.
    Put(r, 62, {0x1B, 0x58});
    PutText(r, 64, "Gate-1");
    PutText(r, 96, "1234");
    if (f == Family::Ub2)
        PutText(r, 156, "acme");
    return r;
}

// Adds the Wi-Fi part to a UB3 record: the access point from 240, the station from 274, its MAC at
// 308, its addresses from 314 and its DHCP flag at 326. The three parameters are the states that
// decide whether Wi-Fi fields may be edited, so a test can switch off one condition and leave the
// others as they are.
Record Wifi(bool supported = true, bool sta = true, bool staDhcp = false) {
    Record r = Device(Family::Ub3);
    r[240] = 0;
    r[241] = 0;
    PutText(r, 242, "AP-1");
    PutText(r, 258, "apkey123");
    r[274] = sta;
    r[275] = 0;
    PutText(r, 276, "Net");
    PutText(r, 292, "stakey12");
    Put(r, 308, {0x02, 0x01, 0, 0, 0, 1});
    Put(r, 314, {172, 16, 0, 1, 255, 240, 0, 0, 172, 16, 0, 254});
    r[326] = staDhcp;
    r[333] = supported;
    return r;
}

class UnitEditTest : public testing::Test {
protected:
    // Warnings are compared word for word in English, so the language is set for the whole suite
    // and does not depend on which tests ran before.
    static void SetUpTestSuite() { SetUiLanguage(UiLanguage::English); }
    CTextCodec m_codec{"CP1252"};

    // Stops at the edited panel, so tests of refusals and warnings can look at the result before
    // any bytes are built.
    EditResult Edit(Family f, const Record& r, std::vector<FieldChange> changes) {
        return ApplyChanges(f, r, changes, m_codec);
    }
    // The datagram the edited panel gives, through the core as the window builds it.
    Bytes Sent(Family f, const Record& r, std::vector<FieldChange> changes) {
        // The panel is only worth building from when nothing was refused, hence the check first. A
        // relay save comes back as plain bytes, while the other families return an outcome that
        // holds either a message or a datagram, so the message is checked before the datagram is
        // used.
        const EditResult e = Edit(f, r, std::move(changes));
        EXPECT_FALSE(e.refusal.has_value());
        if (f == Family::Relay)
            return BuildRelaySave(r, e.panel, m_codec);
        const CheckOutcome o = BuildDeviceSave(f, r, e.panel, m_codec);
        EXPECT_FALSE(o.message.has_value());
        return o.datagram;
    }
};

// The last member tells where a change came from. False means typed on the command line, where a
// field the unit cannot take is refused.
FieldChange Cmd(std::string name, std::string value) {
    return {std::move(name), std::move(value), false};
}
// True marks a change read from a file. There, fields of another family and the unit's own
// identity are passed over without a refusal, so that one unit's settings can be applied to
// another.
FieldChange File(std::string name, std::string value) {
    return {std::move(name), std::move(value), true};
}

TEST_F(UnitEditTest, UnchangedPanelSendsWhatTheUnitReports) {
    // Nothing typed: the SETT record carries the reported settings, as a Save would.
    for (Family f : {Family::Ub, Family::Ub2, Family::Ub3}) {
        SCOPED_TRACE(static_cast<int>(f));
        // UB3 needs the full Wi-Fi record, because the checks below also read its key and station
        // fields.
        const Record r = f == Family::Ub3 ? Wifi() : Device(f);
        const Bytes sent = Sent(f, r, {});
        ASSERT_EQ(sent.size(), r.size());
        EXPECT_EQ(std::memcmp(sent.data(), "SETT", 4), 0);
        // The range from 6 up to but not including 25 holds the MAC, the three addresses and the
        // DHCP flag, 19 bytes in all.
        EXPECT_EQ(Bytes(sent.begin() + 6, sent.begin() + 25), Bytes(r.begin() + 6, r.begin() + 25));
        EXPECT_EQ(sent[62], 0x58); // the port goes out least significant byte first
        EXPECT_EQ(sent[63], 0x1B);
        // Reading the field as a C string relies on a zero byte after the text, so this also
        // checks that the field is terminated.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.data() + 64)), "Gate-1");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.data() + 96)), "1234");
        if (f == Family::Ub3) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.data() + 258)), "apkey123");
            // These 18 bytes are the station's MAC followed by its address, netmask and gateway.
            EXPECT_EQ(Bytes(sent.begin() + 308, sent.begin() + 326), Bytes(r.begin() + 308, r.begin() + 326));
        }
    }
}

TEST_F(UnitEditTest, FieldsLandWhereTheWindowPutsThem) {
    // Some rows pin a rule as well as an offset. A 30-character name is cut to 24, so the byte at
    // 64 + 23 is its last and a zero follows. Port 5000 is 0x1388 and goes out as 88 13. In the
    // row with an address listed before dhcp=0 the address is still accepted, so the switch takes
    // effect before the fields that depend on it, whatever order they were typed in.
    const struct {
        const char* what;
        Family family;
        Record record;
        std::vector<FieldChange> changes;
        // Offset in the datagram at which the expected bytes start.
        std::size_t at;
        // Just the run of bytes that matters to the row. Where text ends in a 0, the terminator is
        // part of what is checked.
        Bytes bytes;
    } cases[] = {
        {"name", Family::Ub, Device(Family::Ub), {Cmd("name", "Pump")}, 64, {'P', 'u', 'm', 'p', 0}},
        {"name cut to 24", Family::Ub3, Wifi(), {Cmd("name", std::string(30, 'n'))}, 64 + 23, {'n', 0}},
        {"port", Family::Ub, Device(Family::Ub), {Cmd("port", "5000")}, 62, {0x88, 0x13}},
        {"mode", Family::Ub3, Wifi(), {Cmd("mode", "server")}, 60, {2}},
        {"relay2", Family::Ub2, Device(Family::Ub2), {Cmd("relay2", "10.0.0.5")}, 184, {10, 0, 0, 5}},
        {"ip", Family::Ub, Device(Family::Ub), {Cmd("ip", "192.168.7.9")}, 12, {192, 168, 7, 9}},
        {"dhcp on clears the addresses",
         Family::Ub,
         Device(Family::Ub),
         {Cmd("dhcp", "on")},
         12,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"dhcp off shows the reported addresses",
         Family::Ub,
         Device(Family::Ub, 1),
         {Cmd("dhcp", "0")},
         12,
         {10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 254, 0}},
        {"dhcp off, then an address",
         Family::Ub,
         Device(Family::Ub, 1),
         {Cmd("ip", "10.9.9.9"), Cmd("dhcp", "0")},
         12,
         {10, 9, 9, 9}},
        {"ap and its key",
         Family::Ub3,
         Wifi(),
         {Cmd("ap", "1"), Cmd("ap-password", "newkey")},
         240,
         {1, 0, 'A', 'P', '-', '1', 0}},
        {"ap-auth", Family::Ub3, Wifi(), {Cmd("ap-auth", "wep")}, 241, {2}},
        {"no auth choice", Family::Ub3, Wifi(), {Cmd("sta-auth", "")}, 275, {0xFF}},
        {"sta-dhcp on clears the station addresses",
         Family::Ub3,
         Wifi(),
         {Cmd("sta-dhcp", "1")},
         314,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"station address", Family::Ub3, Wifi(), {Cmd("sta-ip", "172.16.5.5")}, 314, {172, 16, 5, 5}},
        {"the command line wins over the file",
         Family::Ub,
         Device(Family::Ub),
         {File("port", "7001"), Cmd("port", "7002")},
         62,
         {0x5A, 0x1B}},
        {"the file's netmask is copied",
         Family::Ub,
         Device(Family::Ub),
         {File("netmask", "255.255.255.0")},
         16,
         {255, 255, 255, 0}},
        {"the file's ip and name are not",
         Family::Ub,
         Device(Family::Ub),
         {File("ip", "1.1.1.1"), File("name", "Other"), File("mac", "02:00:00:00:00:09")},
         12,
         {10, 1, 2, 3}},
        {"fields of another family in the file are skipped",
         Family::Ub,
         Device(Family::Ub),
         {File("relay2", "x"), File("ap", "1"), File("family", "ub3"), File("wifi", "1")},
         64,
         {'G', 'a', 't', 'e', '-', '1', 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes sent = Sent(c.family, c.record, c.changes);
        // Must stop the test when the datagram is too short, since the iterators below would
        // otherwise run past its end.
        ASSERT_GE(sent.size(), c.at + c.bytes.size());
        EXPECT_EQ(Bytes(sent.begin() + static_cast<std::ptrdiff_t>(c.at),
                        sent.begin() + static_cast<std::ptrdiff_t>(c.at + c.bytes.size())),
                  c.bytes);
    }
    // The file's name stayed the unit's own.
    const Bytes sent = Sent(Family::Ub, Device(Family::Ub), {File("name", "Other")});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.data() + 64)), "Gate-1");
}

TEST_F(UnitEditTest, RelayServerTakesAddressesAndDhcp) {
    // The second byte of a relay datagram says what kind of save it is: S when addresses are sent,
    // D when DHCP is turned on.
    const Bytes sent = Sent(Family::Relay, Relay(), {Cmd("gateway", "192.168.0.254")});
    EXPECT_EQ(sent[1], 'S');
    EXPECT_EQ(Bytes(sent.begin() + 12, sent.begin() + 16), (Bytes{192, 168, 0, 254}));
    EXPECT_EQ(sent[36], 3);
    EXPECT_EQ(Sent(Family::Relay, Relay(), {Cmd("dhcp", "1")})[1], 'D');
}

TEST_F(UnitEditTest, RefusedFieldsSayWhy) {
    // In rows with two changes the first is valid and creates the state that rules out the second:
    // once dhcp=1 is applied, the netmask is refused although the unit itself reported DHCP off.
    // Each row must therefore keep the refused field last, because the loop compares the refusal
    // with the last change.
    const struct {
        const char* what;
        Family family;
        Record record;
        std::vector<FieldChange> changes;
        // The reason is compared by its identifier, not by its wording, so translations can change
        // freely.
        Text text;
        // True for a mistake in what was typed, such as an unknown field or an unreadable value,
        // and false for a sound request that this unit cannot take in its present state. In the
        // end-to-end tests the first kind, such as ip=10.0.0, exits with 1 and the second, such as
        // relay2 on a ub unit, with 3.
        bool usage;
    } cases[] = {
        {"unknown field", Family::Ub, Device(Family::Ub), {Cmd("colour", "red")}, Text::UnknownField, true},
        {"reported by the unit",
         Family::Ub,
         Device(Family::Ub),
         {Cmd("mac", "02:00:00:00:00:01")},
         Text::FieldReadOnly,
         false},
        {"relay server name", Family::Relay, Relay(), {Cmd("name", "x")}, Text::FieldNotForFamily, false},
        {"ub2 name", Family::Ub2, Device(Family::Ub2), {Cmd("name", "x")}, Text::FieldNotForFamily, false},
        {"ub2 mode",
         Family::Ub2,
         Device(Family::Ub2),
         {Cmd("mode", "client")},
         Text::FieldNotForFamily,
         false},
        {"ub relay2", Family::Ub, Device(Family::Ub), {Cmd("relay2", "x")}, Text::FieldNotForFamily, false},
        {"ub wifi", Family::Ub, Device(Family::Ub), {Cmd("ap", "1")}, Text::FieldNotForFamily, false},
        {"address while DHCP",
         Family::Ub,
         Device(Family::Ub, 1),
         {Cmd("ip", "10.0.0.1")},
         Text::FieldOffWhileDhcp,
         false},
        {"address after dhcp=1",
         Family::Relay,
         Relay(),
         {Cmd("dhcp", "1"), Cmd("netmask", "255.0.0.0")},
         Text::FieldOffWhileDhcp,
         false},
        {"relay1 in server mode",
         Family::Ub,
         Device(Family::Ub, 0, 2),
         {Cmd("relay1", "h")},
         Text::FieldOffInServerMode,
         false},
        {"port after mode=server",
         Family::Ub3,
         Wifi(),
         {Cmd("mode", "server"), Cmd("port", "80")},
         Text::FieldOffInServerMode,
         false},
        {"no Wi-Fi", Family::Ub3, Wifi(false), {Cmd("ap-ssid", "x")}, Text::FieldOffWithoutWifi, false},
        {"station off",
         Family::Ub3,
         Wifi(true, false),
         {Cmd("sta-ip", "1.2.3.4")},
         Text::FieldOffWithoutStation,
         false},
        {"station DHCP",
         Family::Ub3,
         Wifi(true, true, true),
         {Cmd("sta-gateway", "1.2.3.4")},
         Text::FieldOffWhileStaDhcp,
         false},
        {"malformed address",
         Family::Ub,
         Device(Family::Ub),
         {Cmd("ip", "10.0.0")},
         Text::BadFieldValue,
         true},
        {"octet out of range",
         Family::Ub,
         Device(Family::Ub),
         {Cmd("gateway", "10.0.0.256")},
         Text::BadFieldValue,
         true},
        {"flag", Family::Ub, Device(Family::Ub), {Cmd("dhcp", "maybe")}, Text::BadFieldValue, true},
        {"mode", Family::Ub, Device(Family::Ub), {Cmd("mode", "router")}, Text::BadFieldValue, true},
        {"auth", Family::Ub3, Wifi(), {Cmd("ap-auth", "WPA3")}, Text::BadFieldValue, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EditResult e = Edit(c.family, c.record, c.changes);
        // The refusal is dereferenced right after this, so the test has to stop here when there is
        // none.
        ASSERT_TRUE(e.refusal.has_value());
        EXPECT_EQ(e.refusal->text, c.text);
        EXPECT_EQ(e.refusal->usage, c.usage);
        // The message names the field refused.
        const std::size_t field = c.text == Text::BadFieldValue ? 1 : 0;
        // A message about a bad value quotes the value first and the field second, so the name is
        // argument 1 there and argument 0 in the other refusals.
        ASSERT_GT(e.refusal->args.size(), field);
        EXPECT_EQ(e.refusal->args[field], c.changes.back().name);
    }
}

TEST_F(UnitEditTest, CutsAreWarnedKeysNeverShown) {
    // Text that is too long is cut with a warning and is no refusal. The name of 26 characters
    // keeps 24 and the warning shows the result; the key of 20 characters keeps 15, and its
    // warning gives the length alone so that the key does not reach the terminal.
    const EditResult e = Edit(
        Family::Ub3, Wifi(), {Cmd("name", std::string(26, 'a')), Cmd("ap-password", "supersecretkey-12345")});
    ASSERT_EQ(e.warnings.size(), 2u);
    EXPECT_EQ(e.warnings[0],
              "warning: name is longer than 24 bytes; the unit gets '" + std::string(24, 'a') + "'.");
    EXPECT_EQ(e.warnings[1], "warning: ap-password is longer than 15 bytes; the unit gets the first 15.");
}

// The core's FieldChange holds a field with its old and new value, and is not the type of the same
// name in this namespace. Without the orv:: qualifier the nearer one would be taken.
std::vector<std::string> Names(const std::vector<orv::FieldChange>& changes) {
    std::vector<std::string> names;
    for (const orv::FieldChange& c : changes)
        names.push_back(c.field);
    return names;
}

TEST_F(UnitEditTest, ConfirmationComparesChangedFieldsAsSent) {
    const Record before = Device(Family::Ub);
    // The changes are given as name, then port, the reverse of their order in the record, so the
    // expected list shows that the order comes from the record and not from the request.
    const Bytes sent = Sent(Family::Ub, before, {Cmd("name", std::string(30, 'x')), Cmd("port", "4464")});
    const auto changed = ChangedValues(Family::Ub, before, sent, m_codec);
    // The name as cut, the port as sent; the judgement names fields in record order.
    ASSERT_EQ(Names(changed), (std::vector<std::string>{"port", "name"}));
    EXPECT_EQ(changed[0], (orv::FieldChange{"port", "7000", "4464"}));
    EXPECT_EQ(changed[1], (orv::FieldChange{"name", "Gate-1", std::string(24, 'x')}));

    // Stands for a unit that took the save and answers the confirming search with it.
    Record applied = before;
    // The old name is wiped first so that a zero follows the 24 new characters.
    std::memset(applied.data() + 64, 0, 28);
    PutText(applied, 64, std::string(24, 'x'));
    // This is an answer, so the port is high byte first: 0x1170 is 4464. The datagram has 70 11
    // for the same port, and ConfirmSave must treat the two as equal.
    Put(applied, 62, {0x11, 0x70});
    // An empty list means the save is confirmed. When the unit answers with its old record
    // instead, both changed fields are listed.
    EXPECT_EQ(ConfirmSave(Family::Ub, before, sent, applied).differing, std::vector<std::string>{});
    EXPECT_EQ(ConfirmSave(Family::Ub, before, sent, before).differing,
              (std::vector<std::string>{"port", "name"}));

    // With DHCP on only the flag counts: the addresses come from the DHCP server.
    const Bytes dhcp = Sent(Family::Relay, Relay(), {Cmd("dhcp", "1")});
    EXPECT_EQ(Names(ChangedValues(Family::Relay, Relay(), dhcp, m_codec)), std::vector<std::string>{"dhcp"});
    // A UB3 set record says "no Wi-Fi" and repeats the station MAC: neither is a change.
    const Bytes wifi = Sent(Family::Ub3, Wifi(), {Cmd("sta-dhcp", "1")});
    EXPECT_EQ(Names(ChangedValues(Family::Ub3, Wifi(), wifi, m_codec)), std::vector<std::string>{"sta-dhcp"});
}

TEST_F(UnitEditTest, HexHidesEveryPassword) {
    const Bytes sent = Sent(Family::Ub3, Wifi(), {});
    const std::string hex = MaskedHex(Family::Ub3, sent);
    // Every byte takes two characters and a space, apart from the last, which has no space after
    // it. Byte i therefore starts at character i * 3, which is what the cell helper uses.
    ASSERT_EQ(hex.size(), sent.size() * 3 - 1);
    EXPECT_EQ(hex.substr(0, 11), "53 45 54 54");
    const auto cell = [&](std::size_t i) { return hex.substr(i * 3, 2); };
    // The password fields cover bytes 96 to 127, 258 to 273 and 292 to 307. These are the
    // neighbours on either side, so a mask that is one byte too wide fails here, and one that is
    // too narrow fails in the next loop.
    for (std::size_t i : {95u, 128u, 257u, 274u, 291u, 308u})
        EXPECT_NE(cell(i), "**") << i;
    // The fields are far longer than the passwords in them. With the last byte masked too, the
    // output does not give away how long a password is.
    for (std::size_t i : {96u, 127u, 258u, 273u, 292u, 307u})
        EXPECT_EQ(cell(i), "**") << i;
    // A relay datagram has no password field, so nothing in it may be masked.
    const Bytes relay = Sent(Family::Relay, Relay(), {Cmd("dhcp", "1")});
    EXPECT_EQ(MaskedHex(Family::Relay, relay).find('*'), std::string::npos);
}

} // namespace
} // namespace orv::cli
