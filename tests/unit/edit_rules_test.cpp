// Which fields may be edited, as one table over family, record and what was typed; what
// editing a switch does to the panel; and the field table every face reads fields through.
#include "core/edit_rules.h"
#include "core/family_profile.h"
#include "core/field_table.h"
#include "core/unit_fields.h"

#include "../support/record_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace orv {
namespace {

using orvtest::Put;
using orvtest::PutText;
using orvtest::Record;

// A UB3 unit with Wi-Fi, its station on with DHCP off, in client mode.
Record Unit(Family f, std::function<void(Record&)> edit = {}) {
    // Every byte not set below stays 0, which leaves the DHCP flags off and the mode byte at its
    // client value unless a case changes them.
    Record r(Info(f).recordSize, 0);
    if (f == Family::Relay) {
        // A relay record keeps its MAC at byte 2, then address, gateway and netmask from byte 8.
        // The device branch puts the MAC at 6 and orders its block from 12 as address, netmask,
        // gateway, so the two lists can't be swapped.
        Put(r, 2, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
        Put(r, 8, {192, 168, 0, 10, 192, 168, 0, 1, 255, 255, 255, 0});
        PutText(r, 20, "Relay-East");
    } else {
        Put(r, 6, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
        Put(r, 12, {10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 254});
        PutText(r, 32, "10.0.0.250");
        Put(r, 62, {0x1B, 0x58});
        PutText(r, 64, "Gate-1");
    }
    if (f == Family::Ub3) {
        // Byte 274 is the station switch and byte 333, the last of the record, the Wi-Fi flag.
        // Both must be 1 here because the cases below turn them off one at a time to see each
        // block alone.
        r[274] = 1;
        Put(r, 314, {172, 16, 0, 1, 255, 240, 0, 0, 172, 16, 0, 254});
        r[333] = 1;
    }
    // The edit runs last so that it can override any default above. An empty function has to be
    // skipped, since calling one throws.
    if (edit)
        edit(r);
    return r;
}

// One row of the rule table. `record` alters the bytes before the panel is built from them, as if
// the unit had reported them; `typed` alters the panel afterwards, as if the user had. Either may
// be left empty.
struct RuleCase {
    const char* name;
    Family family;
    FieldId field;
    EditBlock expected;
    std::function<void(Record&)> record = {};
    std::function<void(PanelValues&)> typed = {};
};

TEST(EditRules, WhichFieldsMayBeEditedNow) {
    // Byte 60 holds the mode for the device families.
    const auto server = [](Record& r) { r[60] = UB_MODE_SERVER; };
    const auto noWifi = [](Record& r) { r[333] = 0; };
    const auto staOff = [](Record& r) { r[274] = 0; };
    const std::vector<RuleCase> cases = {
        {"relay address", Family::Relay, FieldId::Ip, EditBlock::None},
        {"relay address with DHCP reported", Family::Relay, FieldId::Ip, EditBlock::OffWhileDhcp,
         [](Record& r) { r[36] = 1; }},
        {"relay DHCP box ticked",
         Family::Relay,
         FieldId::Gateway,
         EditBlock::OffWhileDhcp,
         {},
         [](PanelValues& p) { p.dhcp = true; }},
        {"relay name is only shown", Family::Relay, FieldId::Name, EditBlock::NotInFamily},
        {"relay server has no port", Family::Relay, FieldId::Port, EditBlock::NotInFamily},
        {"relay MAC", Family::Relay, FieldId::Mac, EditBlock::Reported},
        {"UB name", Family::Ub, FieldId::Name, EditBlock::None},
        {"UB2 name is only shown", Family::Ub2, FieldId::Name, EditBlock::NotInFamily},
        {"UB2 has no mode choice", Family::Ub2, FieldId::Mode, EditBlock::NotInFamily},
        {"UB has no second relay address", Family::Ub, FieldId::Relay2, EditBlock::NotInFamily},
        {"UB2 second relay address", Family::Ub2, FieldId::Relay2, EditBlock::None},
        {"UB company word", Family::Ub2, FieldId::CompanyId, EditBlock::NotInFamily},
        {"relay address of a client", Family::Ub, FieldId::Relay1, EditBlock::None},
        {"relay address of a server", Family::Ub, FieldId::Relay1, EditBlock::OffInServerMode, server},
        {"port of a server", Family::Ub3, FieldId::Port, EditBlock::OffInServerMode, server},
        {"server button chosen",
         Family::Ub,
         FieldId::Port,
         EditBlock::OffInServerMode,
         {},
         [](PanelValues& p) {
             // The third button is the server one. The record still says client here, so the block
             // can come only from the panel.
             p.modeChecked = {false, false, true};
         }},
        {"client button chosen on a server", Family::Ub, FieldId::Relay1, EditBlock::None, server,
         [](PanelValues& p) {
             // The reverse case: the record says server, yet the first button, client, frees the
             // relay address. The choice in the panel outranks the reported mode.
             p.modeChecked = {true, false, false};
         }},
        {"mode of a server", Family::Ub, FieldId::Mode, EditBlock::None, server},
        {"AP SSID", Family::Ub3, FieldId::ApSsid, EditBlock::None},
        {"AP SSID without Wi-Fi", Family::Ub3, FieldId::ApSsid, EditBlock::OffWithoutWifi, noWifi},
        {"station switch without Wi-Fi", Family::Ub3, FieldId::Sta, EditBlock::OffWithoutWifi, noWifi},
        {"station key without Wi-Fi", Family::Ub3, FieldId::StaPassword, EditBlock::OffWithoutWifi, noWifi},
        {"station DHCP", Family::Ub3, FieldId::StaDhcp, EditBlock::None},
        {"station DHCP with the station off", Family::Ub3, FieldId::StaDhcp, EditBlock::OffWithoutStation,
         staOff},
        {"station DHCP follows the station even without Wi-Fi", Family::Ub3, FieldId::StaDhcp,
         EditBlock::None, noWifi},
        {"station address", Family::Ub3, FieldId::StaIp, EditBlock::None},
        {"station address, station off", Family::Ub3, FieldId::StaIp, EditBlock::OffWithoutStation, staOff},
        {"station address, station switched on", Family::Ub3, FieldId::StaGateway, EditBlock::None, staOff,
         [](PanelValues& p) { p.staEnabled = true; }},
        {"station address, station DHCP ticked",
         Family::Ub3,
         FieldId::StaNetmask,
         EditBlock::OffWhileStaDhcp,
         {},
         [](PanelValues& p) { p.staDhcp = true; }},
        {"station MAC", Family::Ub3, FieldId::StaMac, EditBlock::Reported},
        {"Wi-Fi flag", Family::Ub3, FieldId::Wifi, EditBlock::Reported},
        {"UB has no Wi-Fi block", Family::Ub, FieldId::ApSsid, EditBlock::NotInFamily},
    };
    const CTextCodec codec("CP1252");
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Record r = Unit(c.family, c.record);
        PanelValues panel = PanelFromRecord(c.family, r, codec);
        // This writes the panel's values directly and not through SetPanelField, so no other field
        // is cleared or switched along with it. EditRule has to reach its verdict from the values
        // alone.
        if (c.typed)
            c.typed(panel);
        EXPECT_EQ(EditRule(c.family, r, panel, c.field), c.expected);
    }
}

// One panel is carried through the whole test, so each step starts from what the one before left
// behind; moving a step changes what the later checks see.
TEST(EditRules, SwitchesClearAndRestoreWhatTheyGate) {
    const CTextCodec codec("CP1252");
    const Record r = Unit(Family::Ub3);
    PanelValues panel = PanelFromRecord(Family::Ub3, r, codec);
    ASSERT_TRUE(SetPanelField(Family::Ub3, r, panel, FieldId::Ip, "10.9.8.7"));
    // Ticked, DHCP clears the unit's addresses; cleared, the reported ones come back.
    ASSERT_TRUE(SetPanelField(Family::Ub3, r, panel, FieldId::Dhcp, "on"));
    EXPECT_EQ(panel.ip, 0u);
    EXPECT_EQ(panel.gateway, 0u);
    ASSERT_TRUE(SetPanelField(Family::Ub3, r, panel, FieldId::Dhcp, "0"));
    EXPECT_EQ(panel.ip, 0x0A010203u);
    EXPECT_EQ(panel.netmask, 0xFFFF0000u);
    // The station's DHCP box does the same to the station's addresses only.
    ASSERT_TRUE(SetPanelField(Family::Ub3, r, panel, FieldId::StaDhcp, "yes"));
    EXPECT_EQ(panel.staIp, 0u);
    EXPECT_EQ(panel.ip, 0x0A010203u);
    // The server button switches the relay address off; its text stays.
    ASSERT_TRUE(SetPanelField(Family::Ub3, r, panel, FieldId::Mode, "server"));
    EXPECT_FALSE(panel.relay1.editable);
    EXPECT_FALSE(panel.port.editable);
    EXPECT_EQ(panel.relay1.text, "10.0.0.250");
    ASSERT_TRUE(SetPanelField(Family::Ub3, r, panel, FieldId::Mode, "Client"));
    EXPECT_TRUE(panel.relay1.editable);

    // Each of these must be refused with a false return: an unknown switch word, mode or
    // authentication name, an address of three parts, and a text for the second relay address.
    for (auto [field, value] : std::vector<std::pair<FieldId, const char*>>{{FieldId::Dhcp, "maybe"},
                                                                            {FieldId::Mode, "3"},
                                                                            {FieldId::ApAuth, "WPA3"},
                                                                            {FieldId::Ip, "10.0.0"},
                                                                            {FieldId::Relay2, "x"}}) {
        SCOPED_TRACE(FieldName(field));
        EXPECT_FALSE(SetPanelField(Family::Ub3, r, panel, field, value));
    }
}

TEST(FieldTable, EachFamilyTableIsConsistent) {
    for (Family f : ALL_FAMILIES) {
        SCOPED_TRACE(std::string(FamilyName(f)));
        // The set is new for each family: a name may recur in another family but not twice in one.
        std::set<std::string_view> names;
        for (const FieldSpec& field : FieldsOf(f)) {
            EXPECT_TRUE(names.insert(field.name).second) << field.name;
            // A field may end exactly at the record's end, as a one-byte field at 333 does in a
            // 334-byte UB3 record.
            EXPECT_LE(field.offset + field.size, Info(f).recordSize) << field.name;
            // The lookup by name takes no family, so a name shared by several families must stand
            // for the same id in all of them.
            EXPECT_EQ(FieldIdOf(field.name), field.id);
            if (field.gate != FieldId::None) {
                EXPECT_NE(FindField(f, field.gate), nullptr)
                    << field.name << " gated by a field the family lacks";
            }
            // No secret ever reaches the list, the export or the save log's values.
            if (field.kind == FieldKind::Secret) {
                EXPECT_FALSE(field.shown) << field.name;
            }
        }
    }
    // The export's names are the shown fields, in the faces' order.
    std::vector<std::string_view> exported = {"no", "family"};
    for (FieldId id : FIELD_ORDER) {
        const FieldSpec* field = FindField(Family::Ub3, id);
        // UB3 is asked first and UB2 fills in fields that UB3 lacks. A field found in neither is
        // left out of the expected list.
        if (!field)
            field = FindField(Family::Ub2, id);
        if (field && field->shown)
            exported.push_back(field->name);
    }
    // Order counts as well as content: a newly shown field needs its name in UNIT_FIELD_NAMES at
    // the place FIELD_ORDER gives it.
    EXPECT_EQ(exported,
              std::vector<std::string_view>(std::begin(UNIT_FIELD_NAMES), std::end(UNIT_FIELD_NAMES)));
}

TEST(FieldTable, MaskedHexHidesEverySecretOfTheFamily) {
    // With every byte 0xAB, a cell that reads anything but "ab" must have been masked.
    Record sett(Info(Family::Ub2).recordSize, 0xAB);
    const std::string hex = MaskedHex(Family::Ub2, sett);
    // Two digits per byte with one separator between bytes and none at the end: 188 bytes give 563
    // characters.
    ASSERT_EQ(hex.size(), sett.size() * 3 - 1);
    const auto cell = [&](std::size_t i) { return hex.substr(i * 3, 2); };
    EXPECT_EQ(cell(95), "ab");
    // Bytes 96 and 127 are the first and last of the secret. Checking them with their neighbours
    // 95 and 128 catches a mask that is shifted or one byte too long or short.
    EXPECT_EQ(cell(96), "**");
    EXPECT_EQ(cell(127), "**");
    EXPECT_EQ(cell(128), "ab");
}

} // namespace
} // namespace orv
