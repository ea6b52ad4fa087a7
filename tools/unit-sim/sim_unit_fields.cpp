/*
 * Turns pairs of key and value texts into members of a SimUnit. SplitUnitFields cuts a
 * comma-separated text into pairs, and ApplyUnitFields hands such pairs one by one to
 * ApplyUnitField. That looks the key up in the field table shared with the core and lets
 * ParseValue choose a parser by the field's kind, while TextOf, AddressOf and ByteOf find the
 * member to fill. Nothing is remembered between calls: results go into the caller's unit and
 * failure messages into `error`.
 */
#include "sim_unit_fields.h"

#include "core/field_table.h"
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
    // from_chars stops at the first character that is no digit, so the end check turns down "12x".
    // A minus sign or a leading blank fails outright, and 256 parses but is over the limit. `out`
    // is written only once all checks pass.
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
    // Six digit pairs and five separators make 17 characters, which keeps every index below inside
    // the text: the last pair sits at 15 and 16.
    if (text.size() != 17)
        return false;
    for (std::size_t i = 0; i < 6; ++i) {
        const int hi = HexDigit(text[3 * i]);
        const int lo = HexDigit(text[3 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // Each separator is checked by itself, so colons and hyphens may be mixed. Bytes before a
        // bad pair or separator are already stored when this fails.
        if (i < 5 && text[3 * i + 2] != ':' && text[3 * i + 2] != '-')
            return false;
        mac[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

bool ParseIpv4(std::string_view text, std::array<std::uint8_t, 4>& ip) {
    // The orv:: is needed: the bare name would find the two-argument function of this namespace.
    // `ip` keeps its old bytes when the text does not parse.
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
    // With the mode words, "Server" gives 2, the word's position; "7" matches no word, so
    // ParseByte stores 7.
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

// Any family's field of that name (in any letter case).
const FieldSpec* AnyField(std::string_view key) {
    return FindAnyField(Lower(key));
}

std::string KnownKeys() {
    std::string out;
    for (FieldId id : FIELD_ORDER)
        out += (out.empty() ? "" : ", ") + std::string(FieldName(id));
    return out;
}

// Where the simulated unit keeps a field, by kind.
std::string* TextOf(SimUnit& u, FieldId id) {
    // ParseValue uses the returned pointer unchecked, so a new field of kind Text or Secret needs
    // its own case here. The same holds for AddressOf and ByteOf with their kinds.
    switch (id) {
    case FieldId::Name:
        return &u.name;
    case FieldId::Relay1:
        return &u.relay1;
    case FieldId::Relay2:
        return &u.relay2;
    case FieldId::CompanyId:
        return &u.companyId;
    case FieldId::Password:
        return &u.password;
    case FieldId::ApSsid:
        return &u.apSsid;
    case FieldId::ApPassword:
        return &u.apPassword;
    case FieldId::StaSsid:
        return &u.staSsid;
    case FieldId::StaPassword:
        return &u.staPassword;
    default:
        return nullptr;
    }
}

std::array<std::uint8_t, 4>* AddressOf(SimUnit& u, FieldId id) {
    switch (id) {
    case FieldId::Ip:
        return &u.ip;
    case FieldId::Netmask:
        return &u.netmask;
    case FieldId::Gateway:
        return &u.gateway;
    case FieldId::StaIp:
        return &u.staIp;
    case FieldId::StaNetmask:
        return &u.staNetmask;
    case FieldId::StaGateway:
        return &u.staGateway;
    default:
        return nullptr;
    }
}

std::uint8_t* ByteOf(SimUnit& u, FieldId id) {
    switch (id) {
    case FieldId::Dhcp:
        return &u.dhcp;
    case FieldId::Mode:
        return &u.mode;
    case FieldId::Wifi:
        return &u.wifiSupported;
    case FieldId::Ap:
        return &u.apEnabled;
    case FieldId::ApAuth:
        return &u.apAuth;
    case FieldId::Sta:
        return &u.staEnabled;
    case FieldId::StaAuth:
        return &u.staAuth;
    case FieldId::StaDhcp:
        return &u.staDhcp;
    default:
        return nullptr;
    }
}

bool ParseValue(SimUnit& unit, const FieldSpec& f, std::string_view value) {
    // A word's position is the byte stored, so reordering these lists changes what a unit reports:
    // "standalone" is 1 and "none" is 3.
    static constexpr std::array<std::string_view, 3> MODES = {"client", "standalone", "server"};
    static constexpr std::array<std::string_view, 4> AUTHS = {"wpa2", "wpa", "wep", "none"};
    switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Secret:
        *TextOf(unit, f.id) = value;
        return true;
    case FieldKind::Ipv4:
        return ParseIpv4(value, *AddressOf(unit, f.id));
    case FieldKind::Mac:
        return ParseMac(value, f.id == FieldId::Mac ? unit.mac : unit.staMac);
    case FieldKind::Port:
        return ParsePort(value, unit.port);
    case FieldKind::Flag:
        return ParseFlag(value, *ByteOf(unit, f.id));
    case FieldKind::Mode:
        return ParseNamedByte(value, MODES, *ByteOf(unit, f.id));
    case FieldKind::Auth:
        return ParseNamedByte(value, AUTHS, *ByteOf(unit, f.id));
    }
    return false;
}

} // namespace

bool IsUnitFieldOf(Family family, std::string_view key) {
    return FindField(family, Lower(key)) != nullptr;
}

bool IsSecretUnitField(std::string_view key) {
    const FieldSpec* field = AnyField(key);
    return field && field->kind == FieldKind::Secret;
}

// The family is not checked here: relay2 can be set on a unit of any family. IsUnitFieldOf answers
// that question separately.
bool ApplyUnitField(SimUnit& unit, std::string_view key, std::string_view value, std::string& error) {
    const FieldSpec* field = AnyField(key);
    if (!field) {
        error = "unknown unit field '" + std::string(key) + "' (known: " + KnownKeys() + ")";
        return false;
    }
    if (!ParseValue(unit, *field, value)) {
        // Secret fields accept any text, so ParseValue cannot fail for them and their values do
        // not reach this message.
        error = "bad value for " + std::string(key) + ": '" + std::string(value) + "'";
        return false;
    }
    return true;
}

// Pairs apply in order, so a repeated key ends up with its last value. The first failure stops the
// rest, and fields set before it stay set.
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
        // Splitting at the first '=' lets a value hold more of them: "name=a=b" gives "a=b". An
        // empty value passes, but "a=1,,b=2" fails at the empty item between the commas.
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
