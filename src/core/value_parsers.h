#pragma once
// One parser per kind of value a person types or a file gives. Each takes exactly the
// written forms a unit can hold and nothing else, so that no value is wrapped, cut or
// read halfway on its way to a unit. The window, `orvanta` and the simulator share them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace orv {

// A UDP port: decimal digits only, 1 to 65535 ("70000", "-1", "1e3", " 80" are refused).
std::optional<std::uint16_t> ParsePort(std::string_view text);

// An IPv4 address: four decimal octets of one to three digits, 0 to 255, joined by dots,
// and nothing else. First octet most significant.
std::optional<std::uint32_t> ParseIpv4(std::string_view text);

} // namespace orv
