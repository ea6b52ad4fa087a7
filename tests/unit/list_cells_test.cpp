// The texts of one device-list row, as the user reads them, for each family's record layout.
#include "core/list_cells.h"

#include "../support/record_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
namespace {

using orvtest::Put;
using orvtest::PutText;
using orvtest::Record;

// GoogleTest builds a fresh fixture object for each test, so the tests share no codec. CP949 is
// the code page the Korean name bytes further down are written in.
class ListCells : public testing::Test {
protected:
    CTextCodec m_codec{"CP949"};
};

// A relay-server get reply as it arrives: gateway before netmask, signed DHCP byte.
Record RelayReply() {
    Record r(37, 0);
    Put(r, 0, {0x02, 'G'});
    Put(r, 2, {0x0A, 0xBC, 0xDE, 0xF0, 0x12, 0x34});
    Put(r, 8, {0xC0, 0xA8, 0x00, 0x0A, 0xC0, 0xA8, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0x00});
    PutText(r, 20, "Relay-East");
    r[36] = 0xFF;
    return r;
}

TEST_F(ListCells, RelayRowShowsFieldsInColumnOrderAndLeavesStationColumnsEmpty) {
    const RowCells expected = {"1",
                               "Relay-East",
                               "0a:bc:de:f0:12:34",
                               "192.168.0.10",
                               "255.255.255.0",
                               "192.168.0.1",
                               "-1",
                               "",
                               "",
                               "",
                               "",
                               ""};
    EXPECT_EQ(ListRowCells(Family::Relay, RelayReply(), 0, m_codec), expected);
}

TEST_F(ListCells, RowNumberIsIndexPlusOne) {
    const struct {
        std::uint32_t index;
        const char* text;
    } cases[] = {{0, "1"}, {1, "2"}, {9, "10"}, {509, "510"}, {510, "511"}};
    for (const auto& c : cases)
        EXPECT_EQ(ListRowCells(Family::Relay, RelayReply(), c.index, m_codec)[0], c.text) << c.index;
}

// The relay byte reads as a signed number, the UB families' bytes as unsigned ones.
TEST_F(ListCells, DhcpCellsBySignedness) {
    const struct {
        std::uint8_t byte;
        const char* relay;
        const char* device;
    } cases[] = {{0x00, "0", "0"},     {0x01, "1", "1"},      {0x02, "2", "2"},
                 {0x7F, "127", "127"}, {0x80, "-128", "128"}, {0xFF, "-1", "255"}};
    // Two's complement decides the two texts: 0x80 is -128 signed and 128 unsigned, 0xFF is -1 and
    // 255. Up to 0x7F both readings agree, so the last two cases are the ones that tell them
    // apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        Record relay = RelayReply();
        relay[36] = c.byte;
        EXPECT_EQ(ListRowCells(Family::Relay, relay, 0, m_codec)[6], c.relay);
        for (Family f : {Family::Ub, Family::Ub2, Family::Ub3}) {
            Record dev(Info(f).recordSize, 0);
            dev[24] = c.byte;
            EXPECT_EQ(ListRowCells(f, dev, 0, m_codec)[6], c.device);
        }
        // Byte 326 is the station's own DHCP byte. It fills column 11, the last one, and is read
        // unsigned like byte 24 in column 6.
        Record ub3(334, 0);
        ub3[326] = c.byte;
        EXPECT_EQ(ListRowCells(Family::Ub3, ub3, 0, m_codec)[11], c.device);
    }
}

TEST_F(ListCells, RelayNameFillingItsFieldShowsExactlySixteenCharacters) {
    Record r = RelayReply();
    PutText(r, 20, "ABCDEFGHIJKLMNOP"); // no NUL inside the field
    // 'Z' is 0x5A, so the DHCP cell must read 90. A name read one byte past its 16 would end in Z.
    r[36] = 'Z';                        // the byte right after the field is not NUL either
    const RowCells cells = ListRowCells(Family::Relay, r, 0, m_codec);
    EXPECT_EQ(cells[1], "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(cells[6], "90");
}

// A UB "find" reply: IP, netmask, gateway at 12/16/20, DHCP at 24, name at 64 (28 bytes).
Record DeviceReply(Family f) {
    Record r(Info(f).recordSize, 0x33); // every byte set, so a wrong offset shows
    PutText(r, 0, "find");
    Put(r, 6, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    Put(r, 12, {10, 1, 2, 3});
    Put(r, 16, {255, 255, 0, 0});
    Put(r, 20, {10, 1, 0, 254});
    r[24] = 0xFF;
    PutText(r, 64, "Pump-Station-North-Line-0042"); // 28 bytes, no NUL
    r[92] = 'Q';                                    // first byte after the name field
    return r;
}

TEST_F(ListCells, UbAndUb2RowsShowMainInterfaceAndLeaveStationColumnsEmpty) {
    const RowCells expected = {"3",
                               "Pump-Station-North-Line-0042",
                               "00:1a:2b:3c:4d:5e",
                               "10.1.2.3",
                               "255.255.0.0",
                               "10.1.0.254",
                               "255",
                               "",
                               "",
                               "",
                               "",
                               ""};
    for (Family f : {Family::Ub, Family::Ub2}) {
        SCOPED_TRACE(static_cast<int>(f));
        EXPECT_EQ(ListRowCells(f, DeviceReply(f), 2, m_codec), expected);
    }
}

TEST_F(ListCells, Ub3RowFillsStationColumns) {
    Record r = DeviceReply(Family::Ub3);
    Put(r, 308, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5});
    Put(r, 314, {172, 16, 5, 20});
    Put(r, 318, {255, 255, 255, 128});
    Put(r, 322, {172, 16, 5, 1});
    // The main DHCP byte at 24 is 0xFF, so column 6 must say 255 while the last column says 1.
    // Reading one byte for both columns would show.
    r[326] = 1;
    const RowCells expected = {"1",
                               "Pump-Station-North-Line-0042",
                               "00:1a:2b:3c:4d:5e",
                               "10.1.2.3",
                               "255.255.0.0",
                               "10.1.0.254",
                               "255",
                               "a0:b1:c2:d3:e4:f5",
                               "172.16.5.20",
                               "255.255.255.128",
                               "172.16.5.1",
                               "1"};
    EXPECT_EQ(ListRowCells(Family::Ub3, r, 0, m_codec), expected);
}

TEST_F(ListCells, ShortNamesEndAtTheirNulAndKoreanNamesDecode) {
    Record relay = RelayReply();
    // The explicit length of 15 carries the NUL and the text behind it into the field. Without it
    // the view would stop at RL and leave nothing behind the NUL to ignore.
    PutText(relay, 20, std::string_view("RL\0garbage-text", 15));
    EXPECT_EQ(ListRowCells(Family::Relay, relay, 0, m_codec)[1], "RL");

    Record ub = DeviceReply(Family::Ub);
    // The name from DeviceReply has to be cleared first. The new text is six bytes without a NUL
    // of its own, so "tation-North-Line-0042" would otherwise follow it.
    std::memset(ub.data() + 64, 0, 28);
    Put(ub, 64, {0xC7, 0xD1, 0xB1, 0xDB, '-', '1'}); // "한글-1" in CP949
    EXPECT_EQ(ListRowCells(Family::Ub, ub, 0, m_codec)[1], "한글-1");
}

// Columns 7 to 11 repeat the titles Mac, IP, Netmask, Gateway and DHCP for the station, so a title
// alone does not identify a column; its index does.
TEST(ListColumns, TitlesAndWidths) {
    const struct {
        std::string_view title;
        int width;
    } expected[LIST_COLUMNS] = {
        {"N0", 50},   {"Name", 100}, {"Mac", 120}, {"IP", 110},      {"Netmask", 110}, {"Gateway", 110},
        {"DHCP", 50}, {"Mac", 120},  {"IP", 110},  {"Netmask", 110}, {"Gateway", 110}, {"DHCP", 50},
    };
    for (int i = 0; i < LIST_COLUMNS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LIST_COLUMN_SPEC[i].title, expected[i].title); // "N0" is N and the digit zero
        EXPECT_EQ(LIST_COLUMN_SPEC[i].width, expected[i].width);
    }
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// Sorting by a column orders by value where the texts would mislead: 10.0.0.9 before
// 10.0.0.10, MACs by their bytes, DHCP -1 before 0 for relay servers.
TEST(CompareCells, OrdersByValueNotByText) {
    auto relay = [](std::initializer_list<std::uint8_t> mac, std::initializer_list<std::uint8_t> ip,
                    std::uint8_t dhcp) {
        Record r(37, 0);
        Put(r, 2, mac);
        Put(r, 8, ip);
        r[36] = dhcp;
        return r;
    };
    const Record a = relay({0x00, 0x1A, 0, 0, 0, 0x0A}, {10, 0, 0, 9}, 0xFF);
    const Record b = relay({0x00, 0x1A, 0, 0, 0, 0x09}, {10, 0, 0, 10}, 0x00);
    struct Case {
        const char* what;
        int column;
        // No value means the comparison gives no verdict for the column. That is different from 0,
        // which says the two rows are equal in it.
        std::optional<int> order; // a against b
    };
    // Column 0 compares the table indexes 0 and 1, hence -1. The netmask was left at zero in both
    // records, hence 0. Column 8 belongs to the station, for which relay records have no bytes, so
    // the rows count as equal.
    const Case cases[] = {
        {"arrival", 0, -1},
        {"name: left to the texts", 1, std::nullopt},
        {"MAC by value", 2, 1},
        {"IP numerically", 3, -1},
        {"equal netmasks", 4, 0},
        {"signed DHCP", 6, -1},
        {"a station column relay servers lack", 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CompareCells(Family::Relay, c.column, a, 0, b, 1), c.order);
    }
    // Arrival order comes from the table index alone.
    EXPECT_EQ(CompareCells(Family::Ub3, 0, b, 7, a, 3), 1);
}

} // namespace
} // namespace orv
