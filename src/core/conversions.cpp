/*
 * Reads addresses and numbers from text into bytes without ever reporting an error: what cannot be
 * read becomes 0, or is skipped. A relay address is first tested for being a host name, and only
 * otherwise split into four octets, each read by DecimalValue. Callers that must tell a bad text
 * from a real zero have to check it beforehand.
 */
#include "core/conversions.h"

#include <algorithm>
#include <limits>

namespace orv {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The white space of isspace() in the C locale, without depending on the process locale.
bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::uint8_t ParseMacOctet(std::string_view text, int n) {
    if (text.size() != MAC_TEXT_LENGTH || n < 0 || n > 5)
        return 0;
    unsigned value = 0;
    // Octet n starts at character 3n, so n = 2 reads characters 6 and 7. Separators are not looked
    // at, and a character that is no hex digit is skipped: "G5" gives 5.
    for (std::size_t i = 3 * static_cast<std::size_t>(n); i <= 3 * static_cast<std::size_t>(n) + 1; ++i) {
        const int d = HexDigit(text[i]);
        if (d >= 0)
            value = value * 16 + static_cast<unsigned>(d);
    }
    return static_cast<std::uint8_t>(value);
}

std::array<std::uint8_t, 6> MacTextToBytes(std::string_view text) {
    std::array<std::uint8_t, 6> mac{};
    for (int n = 0; n < 6; ++n)
        mac[static_cast<std::size_t>(n)] = ParseMacOctet(text, n);
    return mac;
}

bool IsHostName(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::uint8_t DottedOctet(std::string_view text, int n) {
    if (text.size() < 5 || std::count(text.begin(), text.end(), '.') != 3 || n < 0 || n > 3)
        return 0;
    std::size_t start = 0;
    for (int part = 0; part < n; ++part)
        start = text.find('.', start) + 1;
    const std::size_t end = text.find('.', start);
    const std::string_view part = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    // Low 8 bits of the two's-complement value, so -1 gives 255 like the units expect.
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(DecimalValue(part)));
}

// Reads leading digits only: "12ab" gives 12, and a text without digits gives 0.
std::int32_t DecimalValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude in 64 bits and stop growing once it is past the 32-bit range.
    constexpr std::int64_t LIMIT = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), LIMIT);
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

RelayAddressBytes RelayAddressToBytes(std::string_view text) {
    RelayAddressBytes r;
    r.isHost = IsHostName(text);
    if (!r.isHost)
        for (int k = 0; k < 4; ++k)
            r.ip[static_cast<std::size_t>(k)] = DottedOctet(text, k);
    return r;
}

} // namespace orv
