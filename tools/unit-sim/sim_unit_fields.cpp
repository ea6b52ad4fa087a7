#include "sim_unit_fields.h"

#include "core/formats.h"
#include "core/value_parsers.h"

#include <charconv>
#include <span>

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

bool ParseByte(std::string_view text, std::uint8_t& out) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || value > 255)
        return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

// Flags: the byte reported, so a unit may also report values other than 0 and 1.
bool ParseFlag(std::string_view text, std::uint8_t& flag) {
    if (text == "true" || text == "on" || text == "yes") {
        flag = 1;
        return true;
    }
    if (text == "false" || text == "off" || text == "no") {
        flag = 0;
        return true;
    }
    return ParseByte(text, flag);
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
    const auto value = orv::ParseIpv4(text);
    if (!value)
        return false;
    StoreIpv4Value(*value, ip);
    return true;
}

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A byte, or one of the words `names` gives the values 0, 1, 2, ...
bool ParseNamedByte(std::string_view text, std::span<const std::string_view> names, std::uint8_t& out) {
    const std::string word = Lower(text);
    std::uint8_t value = 0;
    for (std::string_view name : names) {
        if (word == name) {
            out = value;
            return true;
        }
        ++value;
    }
    return ParseByte(text, out);
}

// A port as the program takes one; a simulated unit may also report 0, a port never set.
bool ParsePort(std::string_view text, std::uint16_t& port) {
    if (text == "0") {
        port = 0;
        return true;
    }
    const auto value = orv::ParsePort(text);
    if (!value)
        return false;
    port = *value;
    return true;
}

enum FieldFamilies : unsigned {
    ALL = 0xF,
    DEVICES = 0xE,
    UB2_ONLY = 1u << static_cast<int>(Family::Ub2),
    UB3_ONLY = 1u << static_cast<int>(Family::Ub3),
};

struct FieldKey {
    const char* key;
    unsigned families;
};

constexpr FieldKey FIELD_KEYS[] = {
    {"mac", ALL},
    {"ip", ALL},
    {"gateway", ALL},
    {"netmask", ALL},
    {"name", ALL},
    {"dhcp", ALL},
    {"relay1", DEVICES},
    {"mode", DEVICES},
    {"port", DEVICES},
    {"password", DEVICES},
    {"relay2", UB2_ONLY},
    {"companyid", UB2_ONLY},
    {"apenabled", UB3_ONLY},
    {"apauth", UB3_ONLY},
    {"apssid", UB3_ONLY},
    {"appassword", UB3_ONLY},
    {"staenabled", UB3_ONLY},
    {"staauth", UB3_ONLY},
    {"stassid", UB3_ONLY},
    {"stapassword", UB3_ONLY},
    {"stamac", UB3_ONLY},
    {"staip", UB3_ONLY},
    {"stanetmask", UB3_ONLY},
    {"stagateway", UB3_ONLY},
    {"stadhcp", UB3_ONLY},
    {"wifi", UB3_ONLY},
};

std::string KnownKeys() {
    std::string out;
    for (const FieldKey& f : FIELD_KEYS)
        out += (out.empty() ? "" : ", ") + std::string(f.key);
    return out;
}

} // namespace

bool IsUnitFieldOf(Family family, std::string_view key) {
    const std::string k = Lower(key);
    for (const FieldKey& f : FIELD_KEYS)
        if (k == f.key)
            return (f.families & (1u << static_cast<int>(family))) != 0;
    return false;
}

bool IsSecretUnitField(std::string_view key) {
    const std::string k = Lower(key);
    return k == "password" || k == "appassword" || k == "stapassword";
}

bool ApplyUnitField(SimUnit& unit, std::string_view key, std::string_view value, std::string& error) {
    static constexpr std::array<std::string_view, 3> MODES = {"client", "standalone", "server"};
    static constexpr std::array<std::string_view, 4> AUTHS = {"wpa2", "wpa", "wep", "none"};
    const std::string k = Lower(key);
    bool ok = true;
    if (k == "mac")
        ok = ParseMac(value, unit.mac);
    else if (k == "ip")
        ok = ParseIpv4(value, unit.ip);
    else if (k == "gateway")
        ok = ParseIpv4(value, unit.gateway);
    else if (k == "netmask")
        ok = ParseIpv4(value, unit.netmask);
    else if (k == "name")
        unit.name = value;
    else if (k == "dhcp")
        ok = ParseFlag(value, unit.dhcp);
    else if (k == "relay1")
        unit.relay1 = value;
    else if (k == "mode")
        ok = ParseNamedByte(value, MODES, unit.mode);
    else if (k == "port")
        ok = ParsePort(value, unit.port);
    else if (k == "password")
        unit.password = value;
    else if (k == "relay2")
        unit.relay2 = value;
    else if (k == "companyid")
        unit.companyId = value;
    else if (k == "apenabled")
        ok = ParseFlag(value, unit.apEnabled);
    else if (k == "apauth")
        ok = ParseNamedByte(value, AUTHS, unit.apAuth);
    else if (k == "apssid")
        unit.apSsid = value;
    else if (k == "appassword")
        unit.apPassword = value;
    else if (k == "staenabled")
        ok = ParseFlag(value, unit.staEnabled);
    else if (k == "staauth")
        ok = ParseNamedByte(value, AUTHS, unit.staAuth);
    else if (k == "stassid")
        unit.staSsid = value;
    else if (k == "stapassword")
        unit.staPassword = value;
    else if (k == "stamac")
        ok = ParseMac(value, unit.staMac);
    else if (k == "staip")
        ok = ParseIpv4(value, unit.staIp);
    else if (k == "stanetmask")
        ok = ParseIpv4(value, unit.staNetmask);
    else if (k == "stagateway")
        ok = ParseIpv4(value, unit.staGateway);
    else if (k == "stadhcp")
        ok = ParseFlag(value, unit.staDhcp);
    else if (k == "wifi")
        ok = ParseFlag(value, unit.wifiSupported);
    else {
        error = "unknown unit field '" + std::string(key) + "' (known: " + KnownKeys() + ")";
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
