/*
 * Converts MAC and IPv4 addresses between bytes, numbers and text; callers must pass at least six
 * bytes for a MAC and four for an IPv4 address, as no length is checked.
 */
#include "core/formats.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace orv {

std::string MacText(std::span<const std::uint8_t> mac, bool upperCase) {
    char buf[18];
    std::snprintf(buf, sizeof buf,
                  upperCase ? "%02X:%02X:%02X:%02X:%02X:%02X" : "%02x:%02x:%02x:%02x:%02x:%02x", mac[0],
                  mac[1], mac[2], mac[3], mac[4], mac[5]);
    return buf;
}

std::string Ipv4Text(std::span<const std::uint8_t> ip) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", ip[0], ip[1], ip[2], ip[3]);
    return buf;
}

std::string Ipv4Text(std::uint32_t value) {
    // 0xC0A8000A splits into 192, 168, 0 and 10.
    const std::array<std::uint8_t, 4> ip = {
        static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return Ipv4Text(ip);
}

std::uint32_t Ipv4Value(std::span<const std::uint8_t> ip) {
    // Each octet is widened to 32 unsigned bits first; shifting a promoted int by 24 could run
    // into its sign bit.
    return (std::uint32_t{ip[0]} << 24) | (std::uint32_t{ip[1]} << 16) | (std::uint32_t{ip[2]} << 8) | ip[3];
}

void StoreIpv4Value(std::uint32_t value, std::span<std::uint8_t> out) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

bool IsOddMac(std::span<const std::uint8_t, 6> mac) {
    constexpr std::uint8_t GROUP_BIT = 0x01;
    return (mac[0] & GROUP_BIT) != 0 ||
           std::all_of(mac.begin(), mac.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace orv
