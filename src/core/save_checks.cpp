#include "core/save_checks.h"

#include "core/control_ids.h"
#include "core/conversions.h"
#include "core/family_profile.h"
#include "core/formats.h"
#include "core/relay_records.h"
#include "core/ub_records.h"

#include <limits>

namespace orv {

namespace {

std::array<std::uint8_t, 4> Octets(std::uint32_t value) {
    std::array<std::uint8_t, 4> b{};
    StoreIpv4Value(value, b);
    return b;
}

CheckMessage Message(MessageId id) {
    return {id, 0, {}};
}

CheckOutcome Refuse(MessageId id) {
    return {Message(id), {}};
}

// An authentication choice as the record carries it: its list position, or none.
std::uint8_t AuthByte(int position) {
    return position < 0 ? WIFI_AUTH_NO_CHOICE : static_cast<std::uint8_t>(position);
}

struct TextField {
    int control;
    const PanelText PanelValues::*value;
};
constexpr TextField RELAY_TEXTS[] = {
    {IDC_RELAY1, &PanelValues::relay1}, {IDC_RELAY2, &PanelValues::relay2}, {IDC_NAME, &PanelValues::name}};
constexpr TextField WIFI_TEXTS[] = {{IDC_AP_SSID, &PanelValues::apSsid},
                                    {IDC_AP_PASSWORD, &PanelValues::apPassword},
                                    {IDC_STA_SSID, &PanelValues::staSsid},
                                    {IDC_STA_PASSWORD, &PanelValues::staPassword}};

// A character the unit's code page lacks would reach it as '?': refuse instead. Only
// what the user can edit counts; a disabled field is sent as the unit reported it.
std::optional<CheckMessage> CheckStorable(const FamilyProfile& p, const PanelValues& panel,
                                          const CTextCodec& codec) {
    const auto check = [&](const TextField& f) -> std::optional<CheckMessage> {
        const PanelText& t = panel.*f.value;
        if (!t.editable || codec.CanEncode(t.text))
            return std::nullopt;
        return CheckMessage{MSG_TEXT_NOT_STORABLE, f.control, codec.CodePage()};
    };
    for (const TextField& f : RELAY_TEXTS) {
        if (f.control == IDC_RELAY2 && !p.hasRelay2)
            continue;
        if (auto m = check(f))
            return m;
    }
    if (p.hasWifi)
        for (const TextField& f : WIFI_TEXTS)
            if (auto m = check(f))
                return m;
    return std::nullopt;
}

void ReadWifiBlock(const PanelValues& panel, const CTextCodec& codec, SetRecordFields& fields) {
    fields.apEnabled = panel.apEnabled;
    fields.apAuth = AuthByte(panel.apAuth);
    fields.apSsid = codec.Encode(panel.apSsid.text, ub::WIFI_TEXT_LIMIT);
    fields.apPassword = codec.Encode(panel.apPassword.text, ub::WIFI_TEXT_LIMIT);
    fields.staEnabled = panel.staEnabled;
    fields.staAuth = AuthByte(panel.staAuth);
    fields.staSsid = codec.Encode(panel.staSsid.text, ub::WIFI_TEXT_LIMIT);
    fields.staPassword = codec.Encode(panel.staPassword.text, ub::WIFI_TEXT_LIMIT);
    fields.staIp = Octets(panel.staIp);
    fields.staNetmask = Octets(panel.staNetmask);
    fields.staGateway = Octets(panel.staGateway);
    fields.staDhcp = panel.staDhcp;
}

// Longer than any MAC text: what is cut here is malformed either way.
constexpr std::size_t MAC_TEXT_READ_LIMIT = 64;

} // namespace

std::uint8_t PanelMode(const PanelValues& panel) {
    if (panel.modeChecked[0])
        return UB_MODE_CLIENT;
    if (panel.modeChecked[1])
        return UB_MODE_STANDALONE;
    if (panel.modeChecked[2])
        return UB_MODE_SERVER;
    return UB_MODE_CLIENT;
}

std::optional<CheckMessage> CheckChanged(Family family, const PanelValues& panel, const ShownValues& shown) {
    const MessageId unchanged = Profile(family).nothingChanged;
    if (unchanged == MSG_NONE)
        return std::nullopt;
    if (panel.ip == shown.ip && panel.netmask == shown.netmask && panel.gateway == shown.gateway &&
        panel.dhcp == shown.dhcp)
        return Message(unchanged);
    return std::nullopt;
}

Bytes BuildRelaySave(std::span<const std::uint8_t> stored, const PanelValues& panel,
                     const CTextCodec& codec) {
    if (stored.size() < RELAY_INFO_SIZE)
        return {};
    const auto ip = Octets(panel.ip), gateway = Octets(panel.gateway), netmask = Octets(panel.netmask);
    const RelaySetRequest request = BuildRelaySetRequest(stored, panel.dhcp, ip, gateway, netmask,
                                                         codec.Encode(panel.name.text, relay::NAME_SIZE));
    return {request.begin(), request.end()};
}

std::string DevicePassword(std::span<const std::uint8_t> stored, const CTextCodec& codec) {
    return codec.Decode(ub::Password(stored));
}

std::optional<CheckMessage> CheckDevicePassword(std::string_view expected, std::string_view typed) {
    if (typed == expected)
        return std::nullopt;
    return Message(MSG_DEVICE_PASSWORD_WRONG);
}

CheckOutcome BuildDeviceSave(Family family, std::span<const std::uint8_t> stored, const PanelValues& panel,
                             const CTextCodec& codec) {
    const FamilyProfile& p = Profile(family);
    if (!p.isDevice || stored.size() < p.info.recordSize)
        return {};
    if (auto m = CheckStorable(p, panel, codec))
        return {std::move(m), {}};

    const DeviceCheckMessages& msg = p.checks;
    SetRecordFields fields;
    fields.name = codec.Encode(panel.name.text, ub::TEXT_LIMIT);
    if (fields.name.empty())
        return Refuse(msg.nameMissing);
    fields.relay1Addr = codec.Encode(panel.relay1.text, ub::TEXT_LIMIT);
    if (fields.relay1Addr.empty())
        return Refuse(msg.relay1Missing);
    if (p.hasRelay2) {
        // Compared as they would go out, after the cut; letter case counts.
        fields.relay2Addr = codec.Encode(panel.relay2.text, ub::TEXT_LIMIT);
        if (fields.relay2Addr == fields.relay1Addr)
            return Refuse(msg.relaysEqual);
    }
    if (panel.port.text.empty())
        return Refuse(msg.portMissing);
    // The low 16 bits of the number the text starts with: 65536 is 0, 70000 is 4464.
    fields.relayPort =
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(DecimalValue(panel.port.text)) & 0xFFFF);
    if (fields.relayPort == 0)
        return Refuse(msg.portZero);
    const std::string macText = codec.Encode(panel.mac.text, MAC_TEXT_READ_LIMIT);
    if (macText.empty())
        return Refuse(msg.macMissing);
    if (macText.size() != MAC_TEXT_LENGTH)
        return Refuse(msg.macMalformed);

    fields.ip = Octets(panel.ip);
    fields.netmask = Octets(panel.netmask);
    fields.gateway = Octets(panel.gateway);
    fields.dhcp = panel.dhcp;
    fields.newMac = MacTextToBytes(macText);
    fields.mode = PanelMode(panel);
    if (p.hasWifi)
        ReadWifiBlock(panel, codec, fields);
    return {std::nullopt, BuildSetRecord(family, stored, fields)};
}

std::optional<CheckMessage> CheckPasswordFamily(Family family) {
    if (Profile(family).hasPassword)
        return std::nullopt;
    return Message(MSG_SELECT_DEVICE);
}

std::optional<CheckMessage> CheckNewPassword(std::string_view expectedCurrent, std::string_view current,
                                             std::string_view typed, std::string_view retyped,
                                             const CTextCodec& codec) {
    if (current != expectedCurrent)
        return Message(MSG_PASSWORD_INCORRECT);
    if (typed != retyped)
        return Message(MSG_PASSWORDS_DIFFER);
    // Sent as it stands, the unit would hold a password with '?' where these were.
    if (!codec.CanEncode(typed))
        return CheckMessage{MSG_TEXT_NOT_STORABLE, IDC_CHPASS_NEW, codec.CodePage()};
    if (codec.Encode(typed, std::numeric_limits<std::size_t>::max()).size() > ub::NEW_PASSWORD_LIMIT)
        return Message(MSG_PASSWORD_TOO_LONG);
    return std::nullopt;
}

Bytes BuildPasswordChange(Family family, std::span<const std::uint8_t> stored, std::string_view newPassword,
                          const CTextCodec& codec) {
    if (stored.size() < Profile(family).info.recordSize)
        return {};
    return BuildPassRecord(family, stored, codec.Encode(newPassword, ub::NEW_PASSWORD_LIMIT));
}

} // namespace orv
