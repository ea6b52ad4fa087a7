#include "cli/unit_edit.h"

#include "core/family_profile.h"
#include "core/formats.h"
#include "core/relay_records.h"
#include "core/ub_records.h"
#include "core/value_parsers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <map>

namespace orv::cli {

const std::vector<std::string_view> SETTABLE_FIELDS = {
    "ip",       "netmask",  "gateway",      "dhcp",    "name",        "relay1",      "relay2",
    "port",     "mode",     "ap",           "ap-auth", "ap-ssid",     "ap-password", "sta",
    "sta-auth", "sta-ssid", "sta-password", "sta-ip",  "sta-netmask", "sta-gateway", "sta-dhcp",
};

namespace {

// Reported by the unit, never set: a --from file carries them, the command line may not.
constexpr std::array<std::string_view, 6> REPORTED_FIELDS = {"no",   "family",  "mac",
                                                             "wifi", "sta-mac", "adapter"};

bool In(std::string_view name, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The fields the window lets the user edit for a family.
bool FamilyHas(Family family, std::string_view name) {
    const FamilyProfile& p = Profile(family);
    static constexpr std::array<std::string_view, 4> ADDRESS = {"ip", "netmask", "gateway", "dhcp"};
    if (In(name, ADDRESS))
        return true;
    if (!p.isDevice)
        return false;
    if (name == "relay1" || name == "port")
        return true;
    if (name == "name")
        return p.shape.nameEnabled != Switch::Off;
    if (name == "mode")
        return p.hasModeChoice;
    if (name == "relay2")
        return p.hasRelay2;
    return p.hasWifi &&
           (name == "ap" || name == "sta" || name.starts_with("ap-") || name.starts_with("sta-"));
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<bool> ParseFlag(std::string_view v) {
    const std::string l = Lower(v);
    if (l == "1" || l == "on" || l == "yes" || l == "true")
        return true;
    if (l == "0" || l == "off" || l == "no" || l == "false")
        return false;
    return std::nullopt;
}

std::optional<std::uint8_t> ParseMode(std::string_view v) {
    static constexpr std::array<std::string_view, 3> NAMES = {"client", "standalone", "server"};
    const std::string l = Lower(v);
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        if (l == NAMES[i] || l == std::to_string(i))
            return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// A list position; -1 for no choice (an empty value).
std::optional<int> ParseAuth(std::string_view v) {
    if (v.empty())
        return -1;
    const std::string l = Lower(v);
    for (std::uint8_t i = 0; i <= WIFI_AUTH_NONE; ++i)
        if (l == Lower(AuthText(i)) || l == std::to_string(i))
            return i;
    return std::nullopt;
}

std::uint32_t Value(std::span<const std::uint8_t, 4> bytes) {
    return Ipv4Value(bytes);
}

} // namespace

bool IsSecretField(std::string_view name) {
    return name == "ap-password" || name == "sta-password";
}

bool NeverCopied(std::string_view name) {
    return name == "mac" || name == "ip" || name == "name" || name == "sta-ip" || name == "sta-mac" ||
           IsSecretField(name);
}

PanelValues PanelFromRecord(Family family, std::span<const std::uint8_t> r, const CTextCodec& codec) {
    const FamilyProfile& p = Profile(family);
    PanelValues panel;
    const RecordLayout& l = p.layout;
    const auto ipv4 = [&](std::size_t at) { return Ipv4Value(r.subspan(at, 4)); };
    panel.ip = ipv4(l.ip);
    panel.netmask = ipv4(l.netmask);
    panel.gateway = ipv4(l.gateway);
    panel.dhcp = r[l.dhcp] == 1;
    panel.mac = {MacText(r.subspan(l.mac, 6), true), false};
    if (!p.isDevice) {
        panel.name = {codec.Decode(r.subspan(relay::NAME, relay::NAME_SIZE)), false};
        panel.relay1.editable = panel.relay2.editable = panel.port.editable = false;
        return panel;
    }
    const std::uint8_t mode = ub::Mode(r);
    const bool relayEditable = !p.hasModeChoice || mode != UB_MODE_SERVER;
    panel.name = {codec.Decode(ub::Name(r)), p.shape.nameEnabled != Switch::Off};
    panel.relay1 = {codec.Decode(ub::Relay1Addr(r)), relayEditable};
    panel.port = {std::to_string(ub::RelayPort(r)), relayEditable};
    if (p.hasRelay2)
        panel.relay2 = {codec.Decode(ub::Relay2Addr(r)), true};
    else
        panel.relay2.editable = false;
    if (p.hasCompanyId)
        panel.companyId = {codec.Decode(ub::CompanyId(r)), false};
    if (mode <= UB_MODE_SERVER)
        panel.modeChecked = {mode == UB_MODE_CLIENT, mode == UB_MODE_STANDALONE, mode == UB_MODE_SERVER};
    if (!p.hasWifi)
        return panel;
    const bool wifi = ub::WifiSupported(r);
    const auto auth = [](std::uint8_t i) { return i <= WIFI_AUTH_NONE ? int(i) : -1; };
    panel.apEnabled = ub::ApEnabled(r);
    panel.apAuth = auth(ub::ApAuth(r));
    panel.apSsid = {codec.Decode(ub::ApSsid(r)), wifi};
    panel.apPassword = {codec.Decode(ub::ApPassword(r)), wifi};
    panel.staEnabled = ub::StaEnabled(r);
    panel.staAuth = auth(ub::StaAuth(r));
    panel.staSsid = {codec.Decode(ub::StaSsid(r)), wifi};
    panel.staPassword = {codec.Decode(ub::StaPassword(r)), wifi};
    panel.staIp = Value(ub::StaIp(r));
    panel.staNetmask = Value(ub::StaNetmask(r));
    panel.staGateway = Value(ub::StaGateway(r));
    panel.staMac = MacText(ub::StaMac(r), true);
    panel.staDhcp = ub::StaDhcp(r);
    return panel;
}

EditResult ApplyChanges(Family family, std::span<const std::uint8_t> r,
                        const std::vector<FieldChange>& changes, const CTextCodec& codec) {
    const FamilyProfile& p = Profile(family);
    EditResult out;
    PanelValues& panel = out.panel;
    panel = PanelFromRecord(family, r, codec);
    const std::string familyName(FamilyName(family));

    // The last value given for a field wins; the command line comes after the file.
    std::map<std::string, FieldChange, std::less<>> given;
    std::vector<std::string> order;
    for (const FieldChange& c : changes) {
        if (!In(c.name, SETTABLE_FIELDS)) {
            if (c.fromFile)
                continue;
            if (In(c.name, REPORTED_FIELDS))
                return out.refusal = EditRefusal{Text::FieldReadOnly, {c.name}}, out;
            std::string known;
            for (std::string_view f : SETTABLE_FIELDS)
                known += (known.empty() ? "" : " ") + std::string(f);
            return out.refusal = EditRefusal{Text::UnknownField, {c.name, known}, true}, out;
        }
        if (c.fromFile && NeverCopied(c.name))
            continue;
        if (!FamilyHas(family, c.name)) {
            if (c.fromFile)
                continue;
            return out.refusal = EditRefusal{Text::FieldNotForFamily, {c.name, familyName}}, out;
        }
        if (!given.contains(c.name))
            order.push_back(c.name);
        given[c.name] = c;
    }

    const auto refuse = [&](Text t, const FieldChange& c, std::vector<std::string> more = {}) {
        if (c.fromFile)
            return false; // the file's value does not apply to this unit: skipped
        std::vector<std::string> args{c.name};
        args.insert(args.end(), more.begin(), more.end());
        out.refusal = EditRefusal{t, args};
        return true;
    };
    const auto badValue = [&](const FieldChange& c, const char* allowed) {
        out.refusal = EditRefusal{Text::BadFieldValue, {c.value, c.name, allowed}, true};
    };
    const auto take = [&](std::string_view name) -> const FieldChange* {
        const auto it = given.find(name);
        return it == given.end() ? nullptr : &it->second;
    };
    const bool wifi = p.hasWifi && ub::WifiSupported(r);

    // Switches first: each decides which fields can be edited.
    if (const FieldChange* c = take("mode")) {
        const auto mode = ParseMode(c->value);
        if (!mode)
            return badValue(*c, "client, standalone or server"), out;
        panel.modeChecked = {*mode == UB_MODE_CLIENT, *mode == UB_MODE_STANDALONE, *mode == UB_MODE_SERVER};
        const bool relayEditable = *mode != UB_MODE_SERVER;
        panel.relay1.editable = panel.port.editable = relayEditable;
    }
    if (const FieldChange* c = take("dhcp")) {
        const auto on = ParseFlag(c->value);
        if (!on)
            return badValue(*c, "1 or 0"), out;
        if (*on != panel.dhcp) {
            // As the DHCP box: ticked clears the addresses, cleared shows the reported ones.
            const PanelValues reported = PanelFromRecord(family, r, codec);
            panel.ip = *on ? 0 : reported.ip;
            panel.netmask = *on ? 0 : reported.netmask;
            panel.gateway = *on ? 0 : reported.gateway;
            panel.dhcp = *on;
        }
    }
    if (const FieldChange* c = take("sta")) {
        if (!wifi) {
            if (refuse(Text::FieldOffWithoutWifi, *c))
                return out;
        } else {
            const auto on = ParseFlag(c->value);
            if (!on)
                return badValue(*c, "1 or 0"), out;
            panel.staEnabled = *on;
        }
    }
    if (const FieldChange* c = take("sta-dhcp")) {
        if (!panel.staEnabled) {
            if (refuse(Text::FieldOffWithoutStation, *c))
                return out;
        } else {
            const auto on = ParseFlag(c->value);
            if (!on)
                return badValue(*c, "1 or 0"), out;
            if (*on != panel.staDhcp) {
                panel.staIp = *on ? 0 : Value(ub::StaIp(r));
                panel.staNetmask = *on ? 0 : Value(ub::StaNetmask(r));
                panel.staGateway = *on ? 0 : Value(ub::StaGateway(r));
                panel.staDhcp = *on;
            }
        }
    }

    const auto cutWarning = [&](const FieldChange& c, std::size_t limit) {
        const std::string all = codec.Encode(c.value, std::numeric_limits<std::size_t>::max());
        if (all.size() <= limit)
            return;
        if (IsSecretField(c.name)) {
            out.warnings.push_back(Tr(Text::SecretCut, {c.name, std::to_string(limit)}));
            return;
        }
        const std::string cut = codec.Encode(c.value, limit);
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size());
        out.warnings.push_back(Tr(Text::FieldCut, {c.name, std::to_string(limit), codec.Decode(bytes)}));
    };

    for (const std::string& name : order) {
        const FieldChange& c = given[name];
        if (name == "mode" || name == "dhcp" || name == "sta" || name == "sta-dhcp")
            continue;
        if (name == "ip" || name == "netmask" || name == "gateway") {
            if (panel.dhcp) {
                if (refuse(Text::FieldOffWhileDhcp, c))
                    return out;
                continue;
            }
            const auto v = ParseIpv4(c.value);
            if (!v)
                return badValue(c, "an IPv4 address such as 192.168.0.10"), out;
            (name == "ip" ? panel.ip : name == "netmask" ? panel.netmask : panel.gateway) = *v;
        } else if (name == "name" || name == "relay2") {
            (name == "name" ? panel.name : panel.relay2).text = c.value;
            cutWarning(c, ub::TEXT_LIMIT);
        } else if (name == "relay1" || name == "port") {
            if (!panel.relay1.editable) {
                if (refuse(Text::FieldOffInServerMode, c))
                    return out;
                continue;
            }
            if (name == "relay1") {
                panel.relay1.text = c.value;
                cutWarning(c, ub::TEXT_LIMIT);
            } else {
                panel.port.text = c.value; // the save's check refuses what is not a port
            }
        } else if (name == "sta-ip" || name == "sta-netmask" || name == "sta-gateway") {
            if (!panel.staEnabled || panel.staDhcp) {
                if (refuse(panel.staEnabled ? Text::FieldOffWhileStaDhcp : Text::FieldOffWithoutStation, c))
                    return out;
                continue;
            }
            const auto v = ParseIpv4(c.value);
            if (!v)
                return badValue(c, "an IPv4 address such as 192.168.0.10"), out;
            (name == "sta-ip"        ? panel.staIp
             : name == "sta-netmask" ? panel.staNetmask
                                     : panel.staGateway) = *v;
        } else {
            // The rest of the Wi-Fi block: editable only on a unit that reports Wi-Fi.
            if (!wifi) {
                if (refuse(Text::FieldOffWithoutWifi, c))
                    return out;
                continue;
            }
            if (name == "ap") {
                const auto on = ParseFlag(c.value);
                if (!on)
                    return badValue(c, "1 or 0"), out;
                panel.apEnabled = *on;
            } else if (name == "ap-auth" || name == "sta-auth") {
                const auto a = ParseAuth(c.value);
                if (!a)
                    return badValue(c, "WPA2, WPA, WEP or NONE"), out;
                (name == "ap-auth" ? panel.apAuth : panel.staAuth) = *a;
            } else {
                PanelText& t = name == "ap-ssid"       ? panel.apSsid
                               : name == "ap-password" ? panel.apPassword
                               : name == "sta-ssid"    ? panel.staSsid
                                                       : panel.staPassword;
                t.text = c.value;
                cutWarning(c, ub::WIFI_TEXT_LIMIT);
            }
        }
    }
    return out;
}

UnitFields FieldsAsSent(Family family, std::span<const std::uint8_t> sent, const CTextCodec& codec) {
    Bytes find(sent.begin(), sent.end());
    if (family == Family::Relay) {
        // The command letter carries the DHCP choice; a reply has the flag in the last byte.
        if (find.size() > relay::DHCP)
            find[relay::DHCP] = find[relay::COMMAND] == RELAY_CMD_SET_DHCP ? 1 : 0;
    } else if (find.size() > ub::RELAY_PORT + 1) {
        // A set record carries the port least significant byte first, a reply the other way.
        std::swap(find[ub::RELAY_PORT], find[ub::RELAY_PORT + 1]);
    }
    return UnitFieldsOf(family, find, 0, codec);
}

std::vector<std::string> ChangedFields(const UnitFields& before, const UnitFields& asSent) {
    // The unit's identity and what it reports of itself are not settings.
    static constexpr std::array<std::string_view, 5> SKIP = {"no", "family", "mac", "wifi", "sta-mac"};
    const bool dhcp = FieldValue(asSent, "dhcp") == "1";
    const bool staDhcp = FieldValue(asSent, "sta-dhcp") == "1";
    std::vector<std::string> out;
    for (const UnitField& f : asSent) {
        if (In(f.name, SKIP))
            continue;
        if (dhcp && (f.name == "ip" || f.name == "netmask" || f.name == "gateway"))
            continue;
        if (staDhcp && (f.name == "sta-ip" || f.name == "sta-netmask" || f.name == "sta-gateway"))
            continue;
        if (FieldValue(before, f.name) != f.value)
            out.emplace_back(f.name);
    }
    return out;
}

std::string MaskedHex(Family family, std::span<const std::uint8_t> datagram) {
    struct Range {
        std::size_t from, size;
    };
    std::vector<Range> secret;
    if (family != Family::Relay) {
        secret.push_back({ub::PASSWORD, ub::PASSWORD_SIZE});
        if (family == Family::Ub3)
            secret.insert(secret.end(),
                          {{ub::AP_PASSWORD, ub::WIFI_TEXT_SIZE}, {ub::STA_PASSWORD, ub::WIFI_TEXT_SIZE}});
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < datagram.size(); ++i) {
        if (i)
            out += ' ';
        const bool masked = std::any_of(secret.begin(), secret.end(),
                                        [i](const Range& s) { return i >= s.from && i < s.from + s.size; });
        if (masked) {
            out += "**";
        } else {
            out += HEX[datagram[i] >> 4];
            out += HEX[datagram[i] & 0x0F];
        }
    }
    return out;
}

} // namespace orv::cli
