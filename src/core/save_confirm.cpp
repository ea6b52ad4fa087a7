#include "core/save_confirm.h"

#include "core/formats.h"
#include "core/relay_records.h"
#include "core/ub_records.h"
#include "core/unit_fields.h"

#include <algorithm>

namespace orv {

namespace {

enum class Kind {
    Flag, // compared byte for byte; the kinds up to Auth differ only in how they are shown
    Mode,
    Auth,
    Text,    // compared up to the first NUL
    Secret,  // a text never shown, not even in the save log
    Address, // an address DHCP gives: not compared while `dhcpOffset` is on in the record sent
    Port,    // a device's relay port: a find record carries it most significant byte first, a set
             // record least significant first
};

struct Field {
    const char* name;
    std::size_t offset;
    std::size_t size;
    Kind kind;
    std::size_t dhcpOffset = 0; // Address only
};

constexpr Field RELAY_FIELDS[] = {
    {"ip", relay::IP, 4, Kind::Address, relay::DHCP},
    {"gateway", relay::GATEWAY, 4, Kind::Address, relay::DHCP},
    {"netmask", relay::NETMASK, 4, Kind::Address, relay::DHCP},
    {"name", relay::NAME, relay::NAME_SIZE, Kind::Text},
};

constexpr Field UB_FIELDS[] = {
    {"ip", ub::IP, 4, Kind::Address, ub::DHCP},
    {"netmask", ub::NETMASK, 4, Kind::Address, ub::DHCP},
    {"gateway", ub::GATEWAY, 4, Kind::Address, ub::DHCP},
    {"dhcp", ub::DHCP, 1, Kind::Flag},
    {"relay1", ub::RELAY1_ADDR, ub::ADDR_SIZE, Kind::Text},
    {"mode", ub::MODE, 1, Kind::Mode},
    {"port", ub::RELAY_PORT, 2, Kind::Port},
    {"name", ub::NAME, ub::NAME_SIZE, Kind::Text},
};

constexpr Field UB2_FIELDS[] = {
    {"relay2", ub::RELAY2_ADDR, ub::ADDR_SIZE, Kind::Text},
    {"company-id", ub::COMPANY_ID, ub::COMPANY_ID_SIZE, Kind::Text},
};

constexpr Field UB3_FIELDS[] = {
    {"ap", ub::AP_ENABLED, 1, Kind::Flag},
    {"ap-auth", ub::AP_AUTH, 1, Kind::Auth},
    {"ap-ssid", ub::AP_SSID, ub::WIFI_TEXT_SIZE, Kind::Text},
    {"ap-password", ub::AP_PASSWORD, ub::WIFI_TEXT_SIZE, Kind::Secret},
    {"sta", ub::STA_ENABLED, 1, Kind::Flag},
    {"sta-auth", ub::STA_AUTH, 1, Kind::Auth},
    {"sta-ssid", ub::STA_SSID, ub::WIFI_TEXT_SIZE, Kind::Text},
    {"sta-password", ub::STA_PASSWORD, ub::WIFI_TEXT_SIZE, Kind::Secret},
    {"sta-ip", ub::STA_IP, 4, Kind::Address, ub::STA_DHCP},
    {"sta-netmask", ub::STA_NETMASK, 4, Kind::Address, ub::STA_DHCP},
    {"sta-gateway", ub::STA_GATEWAY, 4, Kind::Address, ub::STA_DHCP},
    {"sta-dhcp", ub::STA_DHCP, 1, Kind::Flag},
};

std::vector<Field> FieldsOf(Family family) {
    if (family == Family::Relay)
        return {std::begin(RELAY_FIELDS), std::end(RELAY_FIELDS)};
    std::vector<Field> fields(std::begin(UB_FIELDS), std::end(UB_FIELDS));
    if (family == Family::Ub2)
        fields.insert(fields.end(), std::begin(UB2_FIELDS), std::end(UB2_FIELDS));
    if (family == Family::Ub3)
        fields.insert(fields.end(), std::begin(UB3_FIELDS), std::end(UB3_FIELDS));
    return fields;
}

// A field's bytes as the family compares them; empty when the record is too short.
std::vector<std::uint8_t> Value(const Field& f, std::span<const std::uint8_t> r, bool setRecord) {
    if (f.offset > r.size() || f.size > r.size() - f.offset)
        return {};
    auto bytes = r.subspan(f.offset, f.size);
    if (f.kind == Kind::Text || f.kind == Kind::Secret)
        bytes =
            bytes.first(static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), 0) - bytes.begin()));
    std::vector<std::uint8_t> v(bytes.begin(), bytes.end());
    if (f.kind == Kind::Port && setRecord)
        std::swap(v[0], v[1]);
    return v;
}

bool DhcpOnIn(const Field& f, std::span<const std::uint8_t> r) {
    return f.kind == Kind::Address && f.dhcpOffset < r.size() && r[f.dhcpOffset] == 1;
}

// A relay server's request says DHCP by its command letter ('D'), its reply by its flag.
bool RelayDhcpSent(std::span<const std::uint8_t> sent) {
    return sent.size() > relay::COMMAND && sent[relay::COMMAND] == 'D';
}

bool Changed(Family family, const Field& f, std::span<const std::uint8_t> before,
             std::span<const std::uint8_t> sent) {
    if (family == Family::Relay && f.kind == Kind::Address && RelayDhcpSent(sent))
        return false;
    if (family != Family::Relay && DhcpOnIn(f, sent))
        return false;
    return Value(f, before, false) != Value(f, sent, true);
}

// A field's value as the list and the export show it; `v` is what Value() read.
std::string Shown(const Field& f, const std::vector<std::uint8_t>& v, std::span<const std::uint8_t> r,
                  const CTextCodec& codec) {
    if (v.empty())
        return {};
    switch (f.kind) {
    case Kind::Flag:
        return std::to_string(v[0]);
    case Kind::Mode:
        return ModeText(v[0]);
    case Kind::Auth:
        return AuthText(v[0]);
    case Kind::Text:
        // Erased storage reads as empty, as the list and the panel read it.
        return ub::ReadsAsEmpty(r.subspan(f.offset, f.size)) ? std::string() : codec.Decode(v);
    case Kind::Address:
        return Ipv4Text(v);
    case Kind::Port:
        return std::to_string((v[0] << 8) | v[1]);
    case Kind::Secret:
        break;
    }
    return {};
}

} // namespace

std::vector<FieldChange> ChangedValues(Family family, std::span<const std::uint8_t> before,
                                       std::span<const std::uint8_t> sent, const CTextCodec& codec) {
    std::vector<FieldChange> changes;
    if (family == Family::Relay) {
        const bool was = before.size() > relay::DHCP && RelayDhcpOn(before);
        if (RelayDhcpSent(sent) != was)
            changes.push_back({"dhcp", was ? "1" : "0", was ? "0" : "1"});
    }
    for (const Field& f : FieldsOf(family)) {
        if (!Changed(family, f, before, sent))
            continue;
        if (f.kind == Kind::Secret) {
            changes.push_back({f.name, std::nullopt, std::nullopt});
            continue;
        }
        changes.push_back({f.name, Shown(f, Value(f, before, false), before, codec),
                           Shown(f, Value(f, sent, true), sent, codec)});
    }
    return changes;
}

SaveConfirmation ConfirmSave(Family family, std::span<const std::uint8_t> before,
                             std::span<const std::uint8_t> sent, std::span<const std::uint8_t> after) {
    SaveConfirmation c;
    if (after.empty())
        return c;
    if (family == Family::Relay && RelayDhcpSent(sent) != (after.size() > relay::DHCP && RelayDhcpOn(after)))
        c.differing.emplace_back("dhcp");
    for (const Field& f : FieldsOf(family))
        if (Changed(family, f, before, sent) && Value(f, after, false) != Value(f, sent, true))
            c.differing.emplace_back(f.name);
    c.outcome =
        c.differing.empty() ? SaveConfirmation::Outcome::Confirmed : SaveConfirmation::Outcome::Differs;
    return c;
}

SaveConfirmation ConfirmPasswordChange(std::span<const std::uint8_t> sent,
                                       std::span<const std::uint8_t> after) {
    SaveConfirmation c;
    if (after.empty())
        return c;
    const Field password{"password", ub::PASSWORD, ub::PASSWORD_SIZE, Kind::Secret};
    if (Value(password, after, false) != Value(password, sent, false))
        c.differing.emplace_back(password.name);
    c.outcome =
        c.differing.empty() ? SaveConfirmation::Outcome::Confirmed : SaveConfirmation::Outcome::Differs;
    return c;
}

} // namespace orv
