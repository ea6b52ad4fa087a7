/*
 * Strict parsers for UDP ports and IPv4 addresses that return a value only when the whole text
 * matches, so blanks, signs and trailing characters are refused.
 */
#include "core/value_parsers.h"

namespace orv {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<std::uint16_t> ParsePort(std::string_view text) {
    constexpr std::uint32_t PORT_MAX = 65535;
    if (text.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, so value is at most 65535 before the next multiplication and a
        // long text cannot wrap it. Leading zeros are accepted: "080" gives 80.
        if (value > PORT_MAX)
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<std::uint32_t> ParseIpv4(std::string_view text) {
    constexpr int OCTETS = 4;
    constexpr std::size_t OCTET_DIGITS = 3;
    constexpr std::uint32_t OCTET_MAX = 255;
    std::uint32_t value = 0;
    std::size_t i = 0;
    for (int part = 0; part < OCTETS; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.')
                return std::nullopt;
            ++i;
        }
        const std::size_t start = i;
        std::uint32_t octet = 0;
        // Stops after three digits, so the 4 in "1234.1.1.1" meets the dot check and is refused.
        while (i < text.size() && IsDigit(text[i]) && i - start < OCTET_DIGITS)
            octet = octet * 10 + static_cast<std::uint32_t>(text[i++] - '0');
        if (i == start || octet > OCTET_MAX)
            return std::nullopt;
        value = (value << 8) | octet;
    }
    if (i != text.size())
        return std::nullopt;
    return value;
}

} // namespace orv
