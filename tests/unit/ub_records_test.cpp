// The UB, UB2 and UB3 records: what the program reads from a unit's find reply and the
// exact bytes of the PASS and SETT records a unit receives. Offsets are written out as
// numbers so that a wrong layout constant shows here.
#include "core/ub_records.h"

#include "core/conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
namespace {

struct FamilyCase {
    Family family;
    std::size_t size;
    const char* name;
};
constexpr FamilyCase DEVICE_FAMILIES[] = {
    {Family::Ub, 128, "UB"}, {Family::Ub2, 188, "UB2"}, {Family::Ub3, 334, "UB3"}};

constexpr std::uint8_t JUNK = 0xA5;
const Bytes DEVICE_MAC = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const Bytes STA_MAC = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
// Stands for the unit's password; never printed.
constexpr std::string_view STORED_PASSWORD = "pw-1234";

void Put(Bytes& r, std::size_t offset, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), r.begin() + static_cast<std::ptrdiff_t>(offset));
}
// Text and its NUL, as a unit or the program writes a text shorter than its field.
void PutText(Bytes& r, std::size_t offset, std::string_view text) {
    std::memcpy(r.data() + offset, text.data(), text.size());
    r[offset + text.size()] = 0;
}

std::string Text(std::span<const std::uint8_t> s) {
    return {s.begin(), s.end()};
}

// Password fields are reported by offset only, so no password reaches the test output.
bool IsPasswordByte(std::size_t size, std::size_t i) {
    return (i >= 96 && i < 128) || (size == 334 && ((i >= 258 && i < 274) || (i >= 292 && i < 308)));
}

testing::AssertionResult SameRecord(const Bytes& actual, const Bytes& expected) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
    std::ostringstream diff;
    int shown = 0;
    for (std::size_t i = 0; i < actual.size() && shown < 12; ++i) {
        if (actual[i] == expected[i])
            continue;
        ++shown;
        diff << "\n  byte " << i;
        if (IsPasswordByte(actual.size(), i))
            diff << " (password field) differs";
        else
            diff << ": 0x" << std::hex << int{actual[i]} << ", expected 0x" << int{expected[i]} << std::dec;
    }
    if (shown == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "records differ:" << diff.str();
}

// A find reply as a unit sends it: texts NUL-terminated, the bytes after each NUL and in
// the fields a find record does not fill left as junk, which no record built from it may
// carry over.
Bytes FindRecord(Family family) {
    Bytes r(Info(family).recordSize, JUNK);
    Put(r, 0, {'f', 'i', 'n', 'd'});
    Put(r, 6, DEVICE_MAC);
    Put(r, 12, {192, 168, 0, 50});
    Put(r, 16, {255, 255, 255, 0});
    Put(r, 20, {192, 168, 0, 1});
    r[24] = 1;
    PutText(r, 32, "relay.example.com");
    r[60] = UB_MODE_SERVER;
    Put(r, 62, {0x1B, 0x58});
    PutText(r, 64, "Gate 3");
    PutText(r, 96, STORED_PASSWORD);
    if (family == Family::Ub2) {
        PutText(r, 128, "10.0.0.5");
        PutText(r, 156, "acme-corp");
    }
    if (family == Family::Ub3) {
        r[240] = 1;
        r[241] = WIFI_AUTH_WPA2;
        PutText(r, 242, "ApNet");
        PutText(r, 258, "apkey123");
        r[274] = 1;
        r[275] = WIFI_AUTH_NONE;
        PutText(r, 276, "HomeNet");
        PutText(r, 292, "stakey99");
        Put(r, 308, STA_MAC);
        Put(r, 314, {10, 0, 0, 9});
        Put(r, 318, {255, 0, 0, 0});
        Put(r, 322, {10, 0, 0, 1});
        r[326] = 1;
        r[333] = 1;
    }
    return r;
}

// ---- reading a find reply ---------------------------------------------------------------

TEST(UbRecordRead, FieldsOfAFindReply) {
    for (const auto& fc : DEVICE_FAMILIES) {
        SCOPED_TRACE(fc.name);
        const Bytes r = FindRecord(fc.family);
        EXPECT_EQ(Bytes(ub::Mac(r).begin(), ub::Mac(r).end()), DEVICE_MAC);
        EXPECT_EQ(Bytes(ub::Ip(r).begin(), ub::Ip(r).end()), (Bytes{192, 168, 0, 50}));
        EXPECT_EQ(Bytes(ub::Netmask(r).begin(), ub::Netmask(r).end()), (Bytes{255, 255, 255, 0}));
        EXPECT_EQ(Bytes(ub::Gateway(r).begin(), ub::Gateway(r).end()), (Bytes{192, 168, 0, 1}));
        EXPECT_TRUE(ub::DhcpOn(r));
        EXPECT_EQ(ub::Mode(r), UB_MODE_SERVER);
        EXPECT_EQ(ub::RelayPort(r), 7000);
        EXPECT_EQ(Text(ub::Relay1Addr(r)), "relay.example.com");
        EXPECT_EQ(Text(ub::Name(r)), "Gate 3");
        EXPECT_TRUE(Text(ub::Password(r)) == STORED_PASSWORD);
    }
    const Bytes r2 = FindRecord(Family::Ub2);
    EXPECT_EQ(Text(ub::Relay2Addr(r2)), "10.0.0.5");
    EXPECT_EQ(Text(ub::CompanyId(r2)), "acme-corp");
}

TEST(UbRecordRead, Ub3WifiBlock) {
    const Bytes r = FindRecord(Family::Ub3);
    EXPECT_TRUE(ub::ApEnabled(r));
    EXPECT_EQ(ub::ApAuth(r), WIFI_AUTH_WPA2);
    EXPECT_EQ(Text(ub::ApSsid(r)), "ApNet");
    EXPECT_TRUE(Text(ub::ApPassword(r)) == "apkey123");
    EXPECT_TRUE(ub::StaEnabled(r));
    EXPECT_EQ(ub::StaAuth(r), WIFI_AUTH_NONE);
    EXPECT_EQ(Text(ub::StaSsid(r)), "HomeNet");
    EXPECT_TRUE(Text(ub::StaPassword(r)) == "stakey99");
    EXPECT_EQ(Bytes(ub::StaMac(r).begin(), ub::StaMac(r).end()), STA_MAC);
    EXPECT_EQ(Bytes(ub::StaIp(r).begin(), ub::StaIp(r).end()), (Bytes{10, 0, 0, 9}));
    EXPECT_EQ(Bytes(ub::StaNetmask(r).begin(), ub::StaNetmask(r).end()), (Bytes{255, 0, 0, 0}));
    EXPECT_EQ(Bytes(ub::StaGateway(r).begin(), ub::StaGateway(r).end()), (Bytes{10, 0, 0, 1}));
    EXPECT_TRUE(ub::StaDhcp(r));
    EXPECT_TRUE(ub::WifiSupported(r));
}

TEST(UbRecordRead, FlagsAreOnOnlyWhenTheByteIsOne) {
    const struct {
        std::size_t offset;
        bool (*read)(ub::RecordView);
    } flags[] = {
        {24, ub::DhcpOn},   {240, ub::ApEnabled},     {274, ub::StaEnabled},
        {326, ub::StaDhcp}, {333, ub::WifiSupported},
    };
    Bytes r = FindRecord(Family::Ub3);
    for (const auto& f : flags) {
        for (const std::uint8_t b : {0x00, 0x01, 0x02, 0xFF}) {
            r[f.offset] = b;
            EXPECT_EQ(f.read(r), b == 1) << "offset " << f.offset << " byte " << int{b};
        }
    }
}

// The find reply carries the port most significant byte first.
TEST(UbRecordRead, RelayPortIsMostSignificantByteFirst) {
    const struct {
        std::uint8_t hi, lo;
        std::uint16_t port;
    } cases[] = {
        {0x1B, 0x58, 7000}, {0x1F, 0x90, 8080}, {0x00, 0x50, 80}, {0x13, 0x88, 5000}, {0xFF, 0xFF, 65535}};
    Bytes r = FindRecord(Family::Ub);
    for (const auto& c : cases) {
        r[62] = c.hi;
        r[63] = c.lo;
        EXPECT_EQ(ub::RelayPort(r), c.port);
    }
}

using TextRead = std::span<const std::uint8_t> (*)(ub::RecordView);
struct TextFieldCase {
    Family family;
    const char* field;
    std::size_t offset;
    std::size_t size;
    TextRead read;
    bool emptyRule;
};
const TextFieldCase TEXT_FIELDS[] = {
    {Family::Ub, "UB relay1Addr", 32, 28, ub::Relay1Addr, true},
    {Family::Ub, "UB name", 64, 28, ub::Name, true},
    {Family::Ub, "UB password", 96, 32, ub::Password, false},
    {Family::Ub2, "UB2 relay1Addr", 32, 28, ub::Relay1Addr, true},
    {Family::Ub2, "UB2 name", 64, 28, ub::Name, true},
    {Family::Ub2, "UB2 relay2Addr", 128, 28, ub::Relay2Addr, true},
    {Family::Ub2, "UB2 companyId", 156, 28, ub::CompanyId, true},
    {Family::Ub3, "UB3 relay1Addr", 32, 28, ub::Relay1Addr, true},
    {Family::Ub3, "UB3 name", 64, 28, ub::Name, true},
    {Family::Ub3, "UB3 apSsid", 242, 16, ub::ApSsid, false},
    {Family::Ub3, "UB3 apPassword", 258, 16, ub::ApPassword, false},
    {Family::Ub3, "UB3 staSsid", 276, 16, ub::StaSsid, false},
    {Family::Ub3, "UB3 staPassword", 292, 16, ub::StaPassword, false},
};

// Erased device storage (FF FF) reads as an empty text, but only for the fields that
// follow that rule; the Wi-Fi texts read as they are.
TEST(UbRecordRead, EmptyRuleAppliesPerField) {
    for (const auto& c : TEXT_FIELDS) {
        SCOPED_TRACE(c.field);
        Bytes r = FindRecord(c.family);
        std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(c.offset), c.size, std::uint8_t{0xFF});
        r[c.offset + 4] = 0;
        EXPECT_EQ(c.read(r).size(), c.emptyRule ? 0u : 4u);

        // One 0xFF alone is a text like any other.
        PutText(r, c.offset,
                "\xFF"
                "A");
        EXPECT_EQ(c.read(r).size(), 2u);
        r[c.offset] = 'A';
        r[c.offset + 1] = 0xFF;
        EXPECT_EQ(c.read(r).size(), 2u);
    }
}

// A text that fills its whole field has no NUL: the read stops at the field's end.
TEST(UbRecordRead, TextFillingItsFieldIsReadToTheFieldsEndOnly) {
    for (const auto& c : TEXT_FIELDS) {
        SCOPED_TRACE(c.field);
        Bytes r(Info(c.family).recordSize, 'Q');
        EXPECT_EQ(c.read(r).size(), c.size);
        EXPECT_EQ(c.read(r).data(), r.data() + c.offset);
    }
}

// A record too short for its family reads as zeros and empty texts, never beyond the span.
TEST(UbRecordRead, FieldsBeyondAShortSpanReadAsZero) {
    const Bytes r(128, 'Q');
    EXPECT_EQ(ub::StaAuth(r), 0);
    EXPECT_FALSE(ub::WifiSupported(r));
    EXPECT_TRUE(std::all_of(ub::StaMac(r).begin(), ub::StaMac(r).end(), [](auto b) { return b == 0; }));
    EXPECT_TRUE(ub::ApSsid(r).empty());
    EXPECT_TRUE(ub::CompanyId(r).empty());
}

// ---- the detail panel's rewrite of a stored record --------------------------------------

TEST(UbRecordEmptyRule, FieldsAndOrderPerFamily) {
    const auto order = [](Family f) {
        const auto s = ub::EmptyRuleFields(f);
        return std::vector<std::size_t>(s.begin(), s.end());
    };
    EXPECT_EQ(order(Family::Ub), (std::vector<std::size_t>{32, 64}));
    EXPECT_EQ(order(Family::Ub2), (std::vector<std::size_t>{32, 128, 64, 156}));
    EXPECT_EQ(order(Family::Ub3), (std::vector<std::size_t>{32, 64}));
    EXPECT_TRUE(order(Family::Relay).empty());
}

TEST(UbRecordEmptyRule, InPlaceWritesZeroIntoTheFirstByteOfErasedFieldsOnly) {
    for (const auto& fc : DEVICE_FAMILIES) {
        SCOPED_TRACE(fc.name);
        Bytes r = FindRecord(fc.family);
        // Every text field of the record erased.
        for (const auto& c : TEXT_FIELDS)
            if (c.family == fc.family)
                std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(c.offset), c.size, std::uint8_t{0xFF});
        Bytes expected = r;
        for (const auto& c : TEXT_FIELDS)
            if (c.family == fc.family && c.emptyRule)
                expected[c.offset] = 0; // the second byte stays 0xFF
        ub::ApplyEmptyRule(fc.family, r);
        EXPECT_TRUE(SameRecord(r, expected));
        EXPECT_TRUE(ub::Name(r).empty());
        EXPECT_TRUE(ub::Relay1Addr(r).empty());

        // Applying it again changes nothing; a field that is not erased is left alone.
        ub::ApplyEmptyRule(fc.family, r);
        EXPECT_TRUE(SameRecord(r, expected));
        const Bytes untouched = FindRecord(fc.family);
        Bytes copy = untouched;
        ub::ApplyEmptyRule(fc.family, copy);
        EXPECT_TRUE(SameRecord(copy, untouched));
    }
}

// ---- PASS ---------------------------------------------------------------------------------

TEST(PassRecord, ExactBytesForEveryFamily) {
    const struct {
        const char* what;
        std::string newPassword;
        std::string written; // what lands at 96, before the NUL
    } passwords[] = {
        {"short", "n3w", "n3w"},
        {"15 bytes", "abcdefghijklmno", "abcdefghijklmno"},
        {"20 bytes cut to 15", "abcdefghijklmnopqrst", "abcdefghijklmno"},
        {"empty", "", ""},
    };
    for (const auto& fc : DEVICE_FAMILIES) {
        for (const auto& p : passwords) {
            SCOPED_TRACE(std::string(fc.name) + " " + p.what);
            Bytes expected(fc.size, 0);
            Put(expected, 0, {'P', 'A', 'S', 'S'});
            Put(expected, 6, DEVICE_MAC);
            PutText(expected, 96, p.written);
            // Nothing else of the stored reply, including its own password, is carried over.
            EXPECT_TRUE(
                SameRecord(BuildPassRecord(fc.family, FindRecord(fc.family), p.newPassword), expected));
        }
    }
    EXPECT_TRUE(BuildPassRecord(Family::Relay, FindRecord(Family::Ub), "n3w").empty());
}

// ---- SETT ---------------------------------------------------------------------------------

SetRecordFields PanelFields() {
    SetRecordFields f;
    f.ip = {192, 168, 0, 77};
    f.netmask = {255, 255, 255, 0};
    f.gateway = {192, 168, 0, 254};
    f.dhcp = false;
    f.newMac = MacTextToBytes("00:1A:2B:3C:4D:5E");
    f.relay1Addr = "192.168.0.300";
    f.mode = UB_MODE_STANDALONE;
    f.relay2Addr = "10.0.0.5";
    f.relayPort = 7000;
    f.name = "Gate 3";
    return f;
}

// What every family's SETT carries in its first 128 bytes for PanelFields().
Bytes CommonSett(std::size_t size, std::uint8_t mode) {
    Bytes e(size, 0);
    Put(e, 0, {'S', 'E', 'T', 'T'});
    Put(e, 6, DEVICE_MAC);
    Put(e, 12, {192, 168, 0, 77});
    Put(e, 16, {255, 255, 255, 0});
    Put(e, 20, {192, 168, 0, 254});
    e[24] = 0;
    Put(e, 25, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    e[31] = 0;
    PutText(e, 32, "192.168.0.300");
    e[60] = mode;
    Put(e, 62, {0x58, 0x1B});
    PutText(e, 64, "Gate 3");
    Put(e, 92, {0xC0, 0xA8, 0x00, 0x2C});
    PutText(e, 96, STORED_PASSWORD);
    return e;
}

TEST(SetRecord, UbExactBytesKeepTheChosenMode) {
    for (const std::uint8_t mode : {UB_MODE_CLIENT, UB_MODE_STANDALONE, UB_MODE_SERVER}) {
        SetRecordFields f = PanelFields();
        f.mode = mode;
        EXPECT_TRUE(SameRecord(BuildSetRecord(Family::Ub, FindRecord(Family::Ub), f), CommonSett(128, mode)))
            << "mode " << int{mode};
    }
}

TEST(SetRecord, Ub2ExactBytesClientModeAndCompanyWord) {
    SetRecordFields f = PanelFields();
    f.mode = UB_MODE_SERVER; // the unit reported mode 2 and the hidden buttons say so too
    Bytes e = CommonSett(188, 0);
    e[61] = 0; // 10.0.0.5 is no host name
    PutText(e, 128, "10.0.0.5");
    PutText(e, 156, "halvery"); // zeros follow up to 183, whatever the unit reported
    Put(e, 184, {0x0A, 0x00, 0x00, 0x05});
    EXPECT_TRUE(SameRecord(BuildSetRecord(Family::Ub2, FindRecord(Family::Ub2), f), e));
}

TEST(SetRecord, Ub2SecondRelayAddressVariants) {
    const struct {
        const char* addr;
        std::uint8_t isHost;
        Bytes ip;
    } cases[] = {
        {"", 0, {0, 0, 0, 0}},
        {"relay2.example.com", 1, {0, 0, 0, 0}},
        {"10.0.0", 0, {0, 0, 0, 0}},
        {"172.16.1.300", 0, {172, 16, 1, 44}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addr);
        SetRecordFields f = PanelFields();
        f.relay2Addr = c.addr;
        Bytes e = CommonSett(188, 0);
        e[61] = c.isHost;
        PutText(e, 128, c.addr);
        PutText(e, 156, "halvery");
        Put(e, 184, c.ip);
        EXPECT_TRUE(SameRecord(BuildSetRecord(Family::Ub2, FindRecord(Family::Ub2), f), e));
    }
}

TEST(SetRecord, Ub3ExactBytesWithWifiBlock) {
    SetRecordFields f = PanelFields();
    f.apEnabled = true;
    f.apAuth = WIFI_AUTH_WEP;
    f.apSsid = "ABCDEFGHIJKLMNOPQRST"; // 20 letters: 15 go out
    f.apPassword = "apsecret";
    f.staEnabled = true;
    f.staAuth = WIFI_AUTH_NO_CHOICE;
    f.staSsid = "HomeNet";
    f.staPassword = "stasecret";
    f.staIp = {10, 0, 0, 20};
    f.staNetmask = {255, 255, 0, 0};
    f.staGateway = {10, 0, 0, 254};
    f.staDhcp = true;

    Bytes e = CommonSett(334, UB_MODE_STANDALONE);
    e[240] = 1;
    e[241] = 2;
    PutText(e, 242, "ABCDEFGHIJKLMNO");
    PutText(e, 258, "apsecret");
    e[274] = 1;
    e[275] = 0xFF;
    PutText(e, 276, "HomeNet");
    PutText(e, 292, "stasecret");
    Put(e, 308, STA_MAC); // the stored station MAC, whatever the panel shows
    Put(e, 314, {10, 0, 0, 20});
    Put(e, 318, {255, 255, 0, 0});
    Put(e, 322, {10, 0, 0, 254});
    e[326] = 1;
    e[333] = 0; // the unit reported 1
    EXPECT_TRUE(SameRecord(BuildSetRecord(Family::Ub3, FindRecord(Family::Ub3), f), e));
}

TEST(SetRecord, Ub3WithoutAuthenticationChoiceSendsFF) {
    const SetRecordFields f = PanelFields(); // no Wi-Fi choices made
    const Bytes r = BuildSetRecord(Family::Ub3, FindRecord(Family::Ub3), f);
    ASSERT_EQ(r.size(), 334u);
    EXPECT_EQ(r[241], 0xFF);
    EXPECT_EQ(r[275], 0xFF);
    EXPECT_EQ(r[240], 0);
    EXPECT_EQ(r[274], 0);
    EXPECT_EQ(r[242], 0);
}

TEST(SetRecord, DhcpAndHostNameRelay) {
    for (const auto& fc : DEVICE_FAMILIES) {
        SCOPED_TRACE(fc.name);
        SetRecordFields f = PanelFields();
        f.dhcp = true;
        f.ip = f.netmask = f.gateway = {0, 0, 0, 0};
        f.relay1Addr = "relayhost";
        const Bytes r = BuildSetRecord(fc.family, FindRecord(fc.family), f);
        ASSERT_EQ(r.size(), fc.size);
        EXPECT_EQ(r[24], 1);
        EXPECT_EQ(Bytes(r.begin() + 12, r.begin() + 24), Bytes(12, 0));
        EXPECT_EQ(r[31], 1);
        EXPECT_EQ(Text(ub::FieldText(r, 32, 28, false)), "relayhost");
        EXPECT_EQ(Bytes(r.begin() + 92, r.begin() + 96), Bytes(4, 0));
    }
}

TEST(SetRecord, PortGoesOutLeastSignificantByteFirst) {
    const struct {
        std::uint16_t port;
        std::uint8_t b62, b63;
    } cases[] = {{7000, 0x58, 0x1B}, {5000, 0x88, 0x13}, {80, 0x50, 0x00}, {65535, 0xFF, 0xFF}};
    for (const auto& c : cases) {
        SetRecordFields f = PanelFields();
        f.relayPort = c.port;
        const Bytes r = BuildSetRecord(Family::Ub, FindRecord(Family::Ub), f);
        EXPECT_EQ(r[62], c.b62) << c.port;
        EXPECT_EQ(r[63], c.b63) << c.port;
    }
}

// Texts longer than a field's limit are cut; the NUL and the fields after them stay intact.
TEST(SetRecord, LongTextsAreCutToTheirLimit) {
    SetRecordFields f = PanelFields();
    f.name = std::string(30, 'N');
    f.relay1Addr = std::string(30, 'r');
    f.relay2Addr = std::string(40, 's');
    f.staSsid = std::string(16, 'W');
    const Bytes r2 = BuildSetRecord(Family::Ub2, FindRecord(Family::Ub2), f);
    EXPECT_EQ(Text(ub::FieldText(r2, 64, 28, false)), std::string(24, 'N'));
    EXPECT_EQ(Bytes(r2.begin() + 88, r2.begin() + 92), Bytes(4, 0));
    EXPECT_EQ(Text(ub::FieldText(r2, 32, 28, false)), std::string(24, 'r'));
    EXPECT_EQ(r2[60], 0);
    EXPECT_EQ(Text(ub::FieldText(r2, 128, 28, false)), std::string(24, 's'));
    EXPECT_EQ(r2[61], 1);
    EXPECT_EQ(Text(ub::FieldText(r2, 156, 28, false)), "halvery");
    const Bytes r3 = BuildSetRecord(Family::Ub3, FindRecord(Family::Ub3), f);
    EXPECT_EQ(Text(ub::FieldText(r3, 276, 16, false)), std::string(15, 'W'));
}

// A stored password that fills all 32 bytes goes back whole, and nothing after the field
// is taken for part of it.
TEST(SetRecord, StoredPasswordFillingItsFieldIsCopiedWithoutSpilling) {
    for (const auto& fc : DEVICE_FAMILIES) {
        SCOPED_TRACE(fc.name);
        Bytes stored = FindRecord(fc.family);
        std::fill_n(stored.begin() + 96, 32, std::uint8_t{'P'});
        const Bytes r = BuildSetRecord(fc.family, stored, PanelFields());
        ASSERT_EQ(r.size(), fc.size);
        EXPECT_TRUE(std::equal(r.begin() + 96, r.begin() + 128, stored.begin() + 96));
        if (fc.family == Family::Ub2) {
            EXPECT_EQ(Text(ub::FieldText(r, 128, 28, false)), "10.0.0.5");
        }
        if (fc.family == Family::Ub3) {
            EXPECT_EQ(Bytes(r.begin() + 128, r.begin() + 240), Bytes(112, 0));
        }
    }
}

TEST(SetRecord, RelayFamilyHasNoSetRecordHere) {
    EXPECT_TRUE(BuildSetRecord(Family::Relay, FindRecord(Family::Ub), PanelFields()).empty());
}

// ---- writer helpers -----------------------------------------------------------------------

TEST(UbRecordWrite, TextStaysInsideItsField) {
    const struct {
        std::size_t size, maxBytes;
        std::string text;
        std::string written;
    } cases[] = {
        {28, 24, "abc", "abc"},
        {28, 24, std::string(24, 'x'), std::string(24, 'x')},
        {28, 24, std::string(25, 'x'), std::string(24, 'x')},
        {16, 15, std::string(40, 'y'), std::string(15, 'y')},
        {16, 40, std::string(40, 'y'), std::string(15, 'y')}, // the field bounds a larger limit
        {28, 24, std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases) {
        Bytes r(64, 0xEE);
        ub::WriteText(r, 8, c.size, c.maxBytes, c.text);
        Bytes e(64, 0xEE);
        PutText(e, 8, c.written);
        EXPECT_TRUE(SameRecord(r, e)) << c.size << "/" << c.maxBytes << " " << c.text.size();
    }
}

TEST(UbRecordWrite, PortAndPasswordCopy) {
    Bytes r(128, 0);
    ub::WriteRelayPort(r, 0x1234);
    EXPECT_EQ(r[62], 0x34);
    EXPECT_EQ(r[63], 0x12);

    Bytes stored = FindRecord(Family::Ub);
    Bytes out(128, 0xEE);
    ub::CopyStoredPassword(stored, out);
    Bytes e(128, 0xEE);
    std::memcpy(e.data() + 96, STORED_PASSWORD.data(), STORED_PASSWORD.size());
    // Up to the NUL only: the junk after the NUL in the stored field is not copied.
    EXPECT_TRUE(SameRecord(out, e));
}

} // namespace
} // namespace orv
