// The conversions that turn the panel's texts into set-record bytes: what the unit receives
// for a MAC text, a relay address and a port.
#include "core/conversions.h"
#include "core/formats.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace orv {
namespace {

using Mac = std::array<std::uint8_t, 6>;
using Octets = std::array<std::uint8_t, 4>;

TEST(MacText, SeventeenCharacterTextGivesSixBytes) {
    const struct {
        const char* text;
        Mac bytes;
    } cases[] = {
        {"00:1a:2B:3c:4D:5e", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"FF:ff:00:09:a0:F1", {0xFF, 0xFF, 0x00, 0x09, 0xA0, 0xF1}},
        // Separator positions are never examined.
        {"00-1a-2B-3c-4D-5e", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"00x1a 2B.3cZ4D:5e", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        // Non-hex characters inside a pair are skipped; the other digit stands alone.
        {"0G:G1:zz:-7:f.:gg", {0x00, 0x01, 0x00, 0x07, 0x0F, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MacTextToBytes(c.text), c.bytes);
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(ParseMacOctet(c.text, n), c.bytes[static_cast<std::size_t>(n)]) << "octet " << n;
    }
}

TEST(MacText, AnyOtherLengthGivesZeros) {
    for (const char* text :
         {"00:1a:2B:3c:4D", "", "00:1a:2B:3c:4D:5e:", "001a2B3c4D5e", "00:1a:2B:3c:4D:5"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MacTextToBytes(text), Mac{});
    }
}

TEST(MacText, OctetNumberOutsideTheSixGivesZero) {
    EXPECT_EQ(ParseMacOctet("11:22:33:44:55:66", -1), 0);
    EXPECT_EQ(ParseMacOctet("11:22:33:44:55:66", 6), 0);
}

TEST(RelayAddress, HostNameIsAnyTextWithAnAsciiLetter) {
    const struct {
        std::string text;
        bool host;
    } cases[] = {
        {"relayhost", true},
        {"192.168.0.1", false},
        {"10.0.0.1a", true},
        {"Z", true},
        {"", false},
        // The characters right next to the letter ranges are not letters.
        {"@[`{", false},
        {"1-2_3 4/5:6", false},
        // Bytes of a double-byte character in the code page are not letters.
        {std::string("\xC7\xD1.\xB1\xDB"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsHostName(c.text), c.host);
    }
}

TEST(RelayAddress, DottedTextGivesFourOctetsOnlyWithThreeDots) {
    const struct {
        const char* text;
        Octets octets;
    } cases[] = {
        {"192.168.0.300", {0xC0, 0xA8, 0x00, 0x2C}},
        {"10.1.2.3", {10, 1, 2, 3}},
        {"300.1.2.3", {44, 1, 2, 3}},
        {"1.2.3", {0, 0, 0, 0}},           // two dots
        {"1.2.3.4.5", {0, 0, 0, 0}},       // four dots
        {"1...", {0, 0, 0, 0}},            // three dots but only 4 characters
        {"1..2.", {1, 0, 2, 0}},           // 5 characters: empty parts read 0
        {" 10. +1.-1.x", {10, 1, 255, 0}}, // blanks and a sign allowed; -1 wraps to 255
        {"10.1.2.3abc", {10, 1, 2, 3}},    // each part is read up to its first non-digit
        {"", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Octets got{};
        for (int n = 0; n < 4; ++n)
            got[static_cast<std::size_t>(n)] = DottedOctet(c.text, n);
        EXPECT_EQ(got, c.octets);
    }
    EXPECT_EQ(DottedOctet("10.1.2.3", 4), 0);
    EXPECT_EQ(DottedOctet("10.1.2.3", -1), 0);
}

TEST(RelayAddress, SetRecordFieldsOfAnAddress) {
    const struct {
        const char* text;
        bool host;
        Octets ip;
    } cases[] = {
        {"192.168.0.300", false, {0xC0, 0xA8, 0x00, 0x2C}},
        {"relayhost", true, {0, 0, 0, 0}},
        {"1.2.3", false, {0, 0, 0, 0}},
        {"10.0.0.5", false, {0x0A, 0x00, 0x00, 0x05}},
        {"", false, {0, 0, 0, 0}},
        // A letter makes it a host name even when it also looks dotted.
        {"a.1.2.3", true, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RelayAddressBytes r = RelayAddressToBytes(c.text);
        EXPECT_EQ(r.isHost, c.host);
        EXPECT_EQ(r.ip, c.ip);
    }
}

TEST(DecimalValue, ReadsLikeAtoi) {
    const struct {
        std::string text;
        std::int32_t value;
    } cases[] = {
        {"80", 80},   {" -5", -5},      {"\t\n\v\f\r +7", 7}, {"80abc", 80},       {"12 34", 12}, {"1e3", 1},
        {"0070", 70}, {"65536", 65536}, {"70000", 70000},     {"abc", 0},          {"", 0},       {"-", 0},
        {"+-5", 0},   {"- 5", 0},       {"   ", 0},           {"\xEF\xBC\x91", 0}, // a full-width digit is no
                                                                                   // digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalValue(c.text), c.value);
    }
}

TEST(DecimalValue, SaturatesOutsideThe32BitRange) {
    EXPECT_EQ(DecimalValue("2147483647"), INT32_MAX);
    EXPECT_EQ(DecimalValue("2147483648"), INT32_MAX);
    EXPECT_EQ(DecimalValue("99999999999999999999999999"), INT32_MAX);
    EXPECT_EQ(DecimalValue("-2147483648"), INT32_MIN);
    EXPECT_EQ(DecimalValue("-2147483649"), INT32_MIN);
    EXPECT_EQ(DecimalValue("-99999999999999999999999999"), INT32_MIN);
}

TEST(DecimalValue, StopsAtTheEndOfTheViewNotAtANul) {
    const std::string_view digits = "123456";
    EXPECT_EQ(DecimalValue(digits.substr(0, 3)), 123);
}

TEST(OddMac, NoUnitCanOwnZeroOrGroupAddresses) {
    struct Case {
        Mac mac;
        bool odd;
    };
    const Case cases[] = {
        {{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, false}, // a maker's address
        {{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}, false}, // locally administered, still one unit
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, true},  {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, true},
        {{0x01, 0x00, 0x5e, 0x00, 0x00, 0x01}, true}, // IPv4 multicast
        {{0x33, 0x33, 0x00, 0x00, 0x00, 0x01}, true}, // IPv6 multicast
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOddMac(c.mac), c.odd) << MacText(c.mac, false);
}

} // namespace
} // namespace orv
