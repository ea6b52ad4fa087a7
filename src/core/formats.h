#pragma once
// The fixed text formats for addresses used in the list, the panel and adapter texts.
#include <cstdint>
#include <span>
#include <string>

namespace orv {

// "%02x:%02x:..." of six bytes (lower case) or "%02X:..." (upper case).
std::string MacText(std::span<const std::uint8_t> mac, bool upperCase);
// "%d.%d.%d.%d" of four bytes in record order.
std::string Ipv4Text(std::span<const std::uint8_t> ip);
// Four record bytes as one number, first octet most significant, as address fields exchange it.
std::uint32_t Ipv4Value(std::span<const std::uint8_t> ip);
// A value as Ipv4Value gives it, as "a.b.c.d".
std::string Ipv4Text(std::uint32_t value);
void StoreIpv4Value(std::uint32_t value, std::span<std::uint8_t> out);

// A MAC no single unit can own: all zeros, or a group address (the broadcast address
// ff:ff:ff:ff:ff:ff among them). An answer carrying one is a misconfigured or forged unit.
bool IsOddMac(std::span<const std::uint8_t, 6> mac);

} // namespace orv
