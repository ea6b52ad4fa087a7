#include "sim_unit_fields.h"

#include <arpa/inet.h>
#include <charconv>

namespace orv::sim {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseDhcp(std::string_view text, std::uint8_t& dhcp) {
    if (text == "true" || text == "on" || text == "yes") {
        dhcp = 1;
        return true;
    }
    if (text == "false" || text == "off" || text == "no") {
        dhcp = 0;
        return true;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || value > 255)
        return false;
    dhcp = static_cast<std::uint8_t>(value);
    return true;
}

} // namespace

bool ParseMac(std::string_view text, std::array<std::uint8_t, 6>& mac) {
    if (text.size() != 17)
        return false;
    for (std::size_t i = 0; i < 6; ++i) {
        const int hi = HexDigit(text[3 * i]);
        const int lo = HexDigit(text[3 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        if (i < 5 && text[3 * i + 2] != ':' && text[3 * i + 2] != '-')
            return false;
        mac[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

bool ParseIpv4(std::string_view text, std::array<std::uint8_t, 4>& ip) {
    const std::string s(text);
    in_addr addr{};
    if (inet_pton(AF_INET, s.c_str(), &addr) != 1)
        return false;
    const auto* b = reinterpret_cast<const std::uint8_t*>(&addr.s_addr);
    ip = {b[0], b[1], b[2], b[3]};
    return true;
}

bool ApplyUnitField(SimUnit& unit, std::string_view key, std::string_view value, std::string& error) {
    bool ok = true;
    if (key == "mac")
        ok = ParseMac(value, unit.mac);
    else if (key == "ip")
        ok = ParseIpv4(value, unit.ip);
    else if (key == "gateway")
        ok = ParseIpv4(value, unit.gateway);
    else if (key == "netmask")
        ok = ParseIpv4(value, unit.netmask);
    else if (key == "name")
        unit.name = value;
    else if (key == "dhcp")
        ok = ParseDhcp(value, unit.dhcp);
    else {
        error =
            "unknown unit field '" + std::string(key) + "' (known: mac, ip, gateway, netmask, name, dhcp)";
        return false;
    }
    if (!ok)
        error = "bad value for " + std::string(key) + ": '" + std::string(value) + "'";
    return ok;
}

bool ApplyUnitFields(SimUnit& unit, const UnitFields& fields, std::string& error) {
    for (const auto& [key, value] : fields)
        if (!ApplyUnitField(unit, key, value, error))
            return false;
    return true;
}

bool SplitUnitFields(std::string_view text, UnitFields& fields, std::string& error) {
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            error = "expected key=value in unit description, got '" + std::string(item) + "'";
            return false;
        }
        fields.emplace_back(item.substr(0, eq), item.substr(eq + 1));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return true;
}

} // namespace orv::sim
