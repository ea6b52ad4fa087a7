// A stored unit as the named fields scripts and exports read, and the exact CSV and JSON
// text written from them.
#include "core/unit_fields.h"

#include "../support/record_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
namespace {

using orvtest::Put;
using orvtest::PutText;
using orvtest::Record;

// Builds a 37-byte relay record with the MAC at 2, then address, gateway and netmask from 8 on.
// The device records below put the netmask before the gateway, so the two layouts can't share
// offsets.
Record RelayReply() {
    Record r(37, 0);
    Put(r, 0, {0x02, 'G'});
    Put(r, 2, {0x0A, 0xBC, 0xDE, 0xF0, 0x12, 0x34});
    Put(r, 8, {192, 168, 0, 10, 192, 168, 0, 1, 255, 255, 255, 0});
    PutText(r, 20, "Relay-East");
    // The field is expected to read as "-1", so this byte must be taken as signed; an unsigned
    // reading would give "255".
    r[36] = 0xFF;
    return r;
}

// The part of the record that UB, UB2 and UB3 have in common. The size comes from the family's
// table entry and bytes not set here stay 0, so tests add family-specific parts on top at their
// own offsets.
Record DeviceReply(Family f) {
    Record r(Info(f).recordSize, 0);
    PutText(r, 0, "find");
    Put(r, 6, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    Put(r, 12, {10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 254});
    r[24] = 1;
    PutText(r, 32, "relay.example");
    r[60] = 2;
    Put(r, 62, {0x1B, 0x58}); // 7000, most significant byte first
    PutText(r, 64, "Gate-1");
    // Planted so that NoPasswordInAnyField has a text to look for; no expected field list contains
    // it.
    PutText(r, 96, "secret-password");
    return r;
}

// Extends the common device record with the Wi-Fi part from 240 on. The access point and the
// station each get a password, which gives NoPasswordInAnyField two more texts that must not show
// up.
Record Ub3Reply() {
    Record r = DeviceReply(Family::Ub3);
    r[240] = 1;
    // Index 2 is expected as "WEP" in ap-auth, while the 9 below is expected as an empty sta-auth:
    // the field stays in the list even when its index has no text.
    r[241] = 2;
    PutText(r, 242, "Plant-AP");
    PutText(r, 258, "ap-key-12345");
    r[274] = 1;
    r[275] = 9; // an index the choice lists do not have
    PutText(r, 276, "OrvantaNet");
    PutText(r, 292, "sta-key-12345");
    Put(r, 308, {0xAA, 0xBB, 0xCC, 0x00, 0x11, 0x22});
    Put(r, 314, {172, 16, 0, 9, 255, 255, 0, 0, 172, 16, 0, 1});
    r[326] = 1;
    r[333] = 1;
    return r;
}

class UnitFieldsTest : public testing::Test {
protected:
    // The texts in the sample records are ASCII, which CP1252 maps to itself, so the expected
    // strings can be written as plain literals.
    CTextCodec m_codec{"CP1252"};
};

// Compares the whole ordered list for each family, so a missing, extra, renamed or moved field
// fails, not just a wrong value.
TEST_F(UnitFieldsTest, EachFamilyHasItsFieldsInOrder) {
    const struct {
        Family family;
        Record record;
        UnitFields expected;
    } cases[] = {
        {Family::Relay,
         RelayReply(),
         {{"no", "4"},
          {"family", "relay"},
          {"name", "Relay-East"},
          {"mac", "0a:bc:de:f0:12:34"},
          {"ip", "192.168.0.10"},
          {"netmask", "255.255.255.0"},
          {"gateway", "192.168.0.1"},
          {"dhcp", "-1"}}},
        {Family::Ub,
         DeviceReply(Family::Ub),
         {{"no", "4"},
          {"family", "ub"},
          {"name", "Gate-1"},
          {"mac", "00:1a:2b:3c:4d:5e"},
          {"ip", "10.1.2.3"},
          {"netmask", "255.255.0.0"},
          {"gateway", "10.1.0.254"},
          {"dhcp", "1"},
          {"relay1", "relay.example"},
          {"port", "7000"},
          {"mode", "server"}}},
        {Family::Ub2,
         [] {
             Record r = DeviceReply(Family::Ub2);
             PutText(r, 128, "10.0.0.5");
             // No expected UB2 field holds this text, so the comparison also shows that it is left
             // out of the output. The mode byte set by DeviceReply is left out for UB2 in the same
             // way.
             PutText(r, 156, "acme");
             return r;
         }(),
         {{"no", "4"},
          {"family", "ub2"},
          {"name", "Gate-1"},
          {"mac", "00:1a:2b:3c:4d:5e"},
          {"ip", "10.1.2.3"},
          {"netmask", "255.255.0.0"},
          {"gateway", "10.1.0.254"},
          {"dhcp", "1"},
          {"relay1", "relay.example"},
          {"relay2", "10.0.0.5"},
          {"port", "7000"}}},
        {Family::Ub3,
         Ub3Reply(),
         {{"no", "4"},
          {"family", "ub3"},
          {"name", "Gate-1"},
          {"mac", "00:1a:2b:3c:4d:5e"},
          {"ip", "10.1.2.3"},
          {"netmask", "255.255.0.0"},
          {"gateway", "10.1.0.254"},
          {"dhcp", "1"},
          {"relay1", "relay.example"},
          {"port", "7000"},
          {"mode", "server"},
          {"wifi", "1"},
          {"ap", "1"},
          {"ap-auth", "WEP"},
          {"ap-ssid", "Plant-AP"},
          {"sta", "1"},
          {"sta-auth", ""},
          {"sta-ssid", "OrvantaNet"},
          {"sta-mac", "aa:bb:cc:00:11:22"},
          {"sta-ip", "172.16.0.9"},
          {"sta-netmask", "255.255.0.0"},
          {"sta-gateway", "172.16.0.1"},
          {"sta-dhcp", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(FamilyName(c.family)));
        // The third argument counts from 0 and the "no" field from 1: index 3 is expected as "4".
        const UnitFields got = UnitFieldsOf(c.family, c.record, 3, m_codec);
        EXPECT_EQ(got, c.expected);
        // Stable names: every field is one of the documented ones, in the documented order.
        std::size_t at = 0;
        for (const UnitField& f : got) {
            // The position is carried over from one field to the next and never goes back. A field
            // that comes too late in the list is therefore not found again: the search runs to the
            // end and the check below fails. A repeated name would pass here, but not the list
            // comparison above.
            while (at < std::size(UNIT_FIELD_NAMES) && UNIT_FIELD_NAMES[at] != f.name)
                ++at;
            EXPECT_LT(at, std::size(UNIT_FIELD_NAMES)) << f.name;
        }
    }
}

// Uses UB3 because its sample record holds three passwords. Searching for a part of the Wi-Fi keys
// also catches a value that was cut or joined with other text.
TEST_F(UnitFieldsTest, NoPasswordInAnyField) {
    for (const UnitField& f : UnitFieldsOf(Family::Ub3, Ub3Reply(), 0, m_codec)) {
        EXPECT_EQ(f.value.find("secret-password"), std::string::npos) << f.name;
        EXPECT_EQ(f.value.find("ap-key"), std::string::npos) << f.name;
        EXPECT_EQ(f.value.find("sta-key"), std::string::npos) << f.name;
    }
}

// Known modes read as words; a number without a word, here 7, is expected as its own digits rather
// than as an empty text.
TEST_F(UnitFieldsTest, ModesAndErasedTexts) {
    const struct {
        std::uint8_t mode;
        const char* text;
    } modes[] = {{0, "client"}, {1, "standalone"}, {2, "server"}, {7, "7"}};
    for (const auto& m : modes) {
        Record r = DeviceReply(Family::Ub);
        r[60] = m.mode;
        EXPECT_EQ(FieldValue(UnitFieldsOf(Family::Ub, r, 0, m_codec), "mode"), m.text);
    }
    // Erased storage (FF FF) reads as empty for the name and relay addresses.
    Record r = DeviceReply(Family::Ub2);
    // Just the first two bytes of each field are overwritten. The name still has "te-1" from
    // "Gate-1" behind them, so the empty result must come from the marker and not from an empty
    // field. In CP1252 the byte FF is a printable letter, so without the rule it would show up as
    // text.
    Put(r, 32, {0xFF, 0xFF});
    Put(r, 64, {0xFF, 0xFF});
    Put(r, 128, {0xFF, 0xFF});
    const UnitFields f = UnitFieldsOf(Family::Ub2, r, 0, m_codec);
    // FieldValue gives an optional, and one without a value does not equal "". These checks thus
    // show that the fields are present and empty, unlike "mode" below, which is absent.
    EXPECT_EQ(FieldValue(f, "name"), "");
    EXPECT_EQ(FieldValue(f, "relay1"), "");
    EXPECT_EQ(FieldValue(f, "relay2"), "");
    EXPECT_EQ(FieldValue(f, "mode"), std::nullopt); // UB2 has no mode choice
}

TEST_F(UnitFieldsTest, FamilyNamesRoundTrip) {
    for (Family f : ALL_FAMILIES)
        EXPECT_EQ(FamilyFromName(FamilyName(f)), f);
    // Names are matched with their case, and "all" is not the name of a family.
    EXPECT_EQ(FamilyFromName("UB"), std::nullopt);
    EXPECT_EQ(FamilyFromName("all"), std::nullopt);
}

TEST(CsvCellTest, QuotingAndSpreadsheetGuard) {
    // Quoting and guarding are separate steps. Commas, quotes and line breaks put a cell in
    // quotes, with inner quotes doubled; a tab alone does not. The guard's apostrophe goes inside
    // the quotes: "=a,b" becomes "'=a,b" within one quoted cell. What counts is the first
    // character after leading blanks, so " a=b" is left as it is.
    const struct {
        std::string_view value;
        const char* plain;
        const char* safe;
    } cases[] = {
        {"Gate-1", "Gate-1", "Gate-1"},
        {"", "", ""},
        {"a,b", "\"a,b\"", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\"", "\"two\nlines\""},
        {"=1+2", "=1+2", "'=1+2"},
        {"+49 30", "+49 30", "'+49 30"},
        {"@SUM(A1)", "@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "\tx", "'\tx"},
        {"\rx", "\"\rx\"", "\"'\rx\""},
        // A minus starts a formula whatever follows: "-1+cmd|' /C calc'!A0" runs one.
        {"-1", "-1", "'-1"},
        {"-128", "-128", "'-128"},
        {"-x", "-x", "'-x"},
        {"-", "-", "'-"},
        {"-1+cmd|'/C calc'!A0", "-1+cmd|'/C calc'!A0", "'-1+cmd|'/C calc'!A0"},
        // Spreadsheets trim leading blanks before they look for a formula.
        {" -1+cmd|'/C calc'!A0", " -1+cmd|'/C calc'!A0", "' -1+cmd|'/C calc'!A0"},
        {"  =1+1", "  =1+1", "'  =1+1"},
        {" \n@SUM(A1)", "\" \n@SUM(A1)\"", "\"' \n@SUM(A1)\""},
        {"＝1+1", "＝1+1", "'＝1+1"}, // the full-width equals sign
        {" a=b", " a=b", " a=b"},
        {"  ", "  ", "  "},
        {"=a,b", "\"=a,b\"", "\"'=a,b\""},
        {"a=b", "a=b", "a=b"},
        {"한글", "한글", "한글"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        EXPECT_EQ(CsvCell(c.value), c.plain);
        EXPECT_EQ(CsvCell(c.value, {.spreadsheetSafe = true}), c.safe);
    }
}

// A copied cell pasted into a spreadsheet: guarded like an exported one, and whatever it
// holds it stays one cell of one row.
TEST(CsvCellTest, CopiedCellsStayOneCell) {
    // Each tab, CR or LF becomes one space, so "\r\n" leaves two. There is no CSV quoting here:
    // commas and quotes stay as they are. The guard still applies when the formula follows a
    // replaced character, as "\t=1+1" shows.
    const struct {
        std::string_view value;
        const char* copied;
    } cases[] = {
        {"Gate-1", "Gate-1"},
        {"a\tb", "a b"},
        {"two\nlines\r\n", "two lines  "},
        {"\t=1+1", "' =1+1"},
        {"\r@SUM(A1)", "' @SUM(A1)"},
        {" -1+cmd|'/C calc'!A0", "' -1+cmd|'/C calc'!A0"},
        {"a,\"b\"", "a,\"b\""},
        {"한글", "한글"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpreadsheetCopyCell(c.value), c.copied) << c.value;
}

TEST(CsvWriterTest, HeaderIsTheUnionOfFieldsAndMissingCellsAreEmpty) {
    const std::vector<UnitFields> rows = {
        {{"no", "1"}, {"family", "relay"}, {"name", "=cmd"}, {"dhcp", "-1"}},
        {{"no", "1"}, {"family", "ub"}, {"name", "A, B"}, {"dhcp", "0"}, {"port", "7000"}},
    };
    // The relay row has no port, so it ends in a comma with an empty cell; every row has as many
    // cells as the header.
    EXPECT_EQ(WriteCsv(rows), "no,family,name,dhcp,port\r\n"
                              "1,relay,=cmd,-1,\r\n"
                              "1,ub,\"A, B\",0,7000\r\n");
    EXPECT_EQ(WriteCsv(rows, {.spreadsheetSafe = true}), "no,family,name,dhcp,port\r\n"
                                                         "1,relay,'=cmd,'-1,\r\n"
                                                         "1,ub,\"A, B\",0,7000\r\n");
    // Without rows there are no names to list, but the header's line end is still written.
    EXPECT_EQ(WriteCsv({}), "\r\n");
}

// "adapter" comes first in its row and still lands behind "no" and "family": names known as unit
// fields lead, and the others follow in the order they were first seen.
TEST(CsvWriterTest, AFacesOwnFieldsFollowTheUnitFields) {
    const std::vector<UnitFields> rows = {
        {{"adapter", "10.0.0.1"}, {"no", "1"}, {"family", "ub"}},
        {{"no", "2"}, {"zone", "north"}},
    };
    EXPECT_EQ(WriteCsv(rows), "no,family,adapter,zone\r\n"
                              "1,ub,10.0.0.1,\r\n"
                              "2,,,north\r\n");
}

TEST(JsonTest, StringsAreEscaped) {
    // The explicit lengths keep control characters and the embedded NUL in the value; a plain
    // literal would end at the NUL, after "nul". DEL, U+2028 and U+2029 are expected as escapes
    // although JSON allows them raw, and the slash is left alone.
    const struct {
        std::string_view value;
        const char* json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {std::string_view("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {std::string_view("nul\0x", 5), "\"nul\\u0000x\""},
        {"한글", "\"한글\""},
        {"a\u2028b\u2029c", "\"a\\u2028b\\u2029c\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.value), c.json);
}

TEST(JsonTest, OneArrayOfObjects) {
    // Values are written as strings, numbers included, and an object has just the fields of its
    // own row. The second one has no "name", where CSV would write an empty cell.
    const std::vector<UnitFields> rows = {
        {{"no", "1"}, {"family", "relay"}, {"name", "Say \"hi\""}},
        {{"no", "2"}, {"family", "ub"}},
    };
    EXPECT_EQ(WriteJson(rows), "[\n"
                               "  {\"no\": \"1\", \"family\": \"relay\", \"name\": \"Say \\\"hi\\\"\"},\n"
                               "  {\"no\": \"2\", \"family\": \"ub\"}\n"
                               "]\n");
    EXPECT_EQ(WriteJson({}), "[]\n");
}

} // namespace
} // namespace orv
