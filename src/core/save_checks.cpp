/*
 * Decides whether the panel's values may be sent to a unit, and builds the datagram when they may.
 * Panel texts are encoded to device bytes first, and presence, equality and address form are then
 * judged on those bytes, so a check sees what the unit would receive. A check returns the first
 * message that applies, or nothing when it passes, which makes the order of tests part of the
 * behaviour. The family profile selects the fields, tests and messages that count. Nothing is kept
 * between calls; the stored record supplies what the panel does not.
 */
#include "core/save_checks.h"

#include "core/conversions.h"
#include "core/family_profile.h"
#include "core/formats.h"
#include "core/relay_records.h"
#include "core/static_address.h"
#include "core/ub_records.h"
#include "core/value_parsers.h"

#include <limits>

namespace orv {

namespace {

// The record fields and the address texts in messages both go through here, so the address a
// message shows is the one that would be sent.
std::array<std::uint8_t, 4> Octets(std::uint32_t value) {
    std::array<std::uint8_t, 4> b{};
    StoreIpv4Value(value, b);
    return b;
}

CheckMessage Message(MessageId id) {
    return {id, FieldId::None, {}, {}};
}

// The datagram stays empty beside a message, so a refused save leaves nothing to send.
CheckOutcome Refuse(MessageId id) {
    return {Message(id), {}};
}

// An authentication choice as the record carries it: its list position, or none.
std::uint8_t AuthByte(int position) {
    return position < 0 ? WIFI_AUTH_NO_CHOICE : static_cast<std::uint8_t>(position);
}

// Pairs a panel text with the id a message uses for it. The member pointer lets one check run over
// a table of fields.
struct TextField {
    FieldId field;
    const PanelText PanelValues::*value;
};
// Table order decides which field is named when several texts are unfit: a bad first relay address
// is reported before a bad name.
constexpr TextField RELAY_TEXTS[] = {{FieldId::Relay1, &PanelValues::relay1},
                                     {FieldId::Relay2, &PanelValues::relay2},
                                     {FieldId::Name, &PanelValues::name}};
constexpr TextField WIFI_TEXTS[] = {{FieldId::ApSsid, &PanelValues::apSsid},
                                    {FieldId::ApPassword, &PanelValues::apPassword},
                                    {FieldId::StaSsid, &PanelValues::staSsid},
                                    {FieldId::StaPassword, &PanelValues::staPassword}};

// A character the unit's code page lacks would reach it as '?': refuse instead. Only
// what the user can edit counts; a disabled field is sent as the unit reported it.
std::optional<CheckMessage> CheckStorable(const FamilyProfile& p, const PanelValues& panel,
                                          const CTextCodec& codec) {
    const auto check = [&](const TextField& f) -> std::optional<CheckMessage> {
        const PanelText& t = panel.*f.value;
        if (!t.editable)
            return std::nullopt;
        // The unit would take a NUL as the end of the text and keep only what precedes it.
        if (t.text.find('\0') != std::string::npos)
            return CheckMessage{MSG_TEXT_HAS_NUL, f.field, {}, {}};
        if (codec.CanEncode(t.text))
            return std::nullopt;
        return CheckMessage{MSG_TEXT_NOT_STORABLE, f.field, codec.CodePage(), {}};
    };
    for (const TextField& f : RELAY_TEXTS) {
        // On a family without a second relay address this text is not put into the record, so it
        // must not block the save.
        if (f.field == FieldId::Relay2 && !p.hasRelay2)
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

// Run CheckStorable before this: Encode is given no way to report a character it cannot store.
// Each text is limited to WIFI_TEXT_LIMIT device bytes here, without a message.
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

std::string AddressText(std::uint32_t value) {
    return Ipv4Text(Octets(value));
}

// A relay address is a host name (it has a letter) or else an IPv4 address: "300.1.1.1"
// would reach the unit as 44.1.1.1.
std::optional<CheckMessage> CheckRelayAddress(FieldId field, const PanelText& text,
                                              const std::string& asSent) {
    // An empty address passes because its absence is judged elsewhere: BuildDeviceSave has already
    // refused an empty first one, and an empty second one is allowed. The test uses the encoded
    // text, while the message quotes what the user typed.
    if (!text.editable || asSent.empty() || IsHostName(asSent) || ParseIpv4(asSent))
        return std::nullopt;
    return CheckMessage{MSG_RELAY_ADDRESS_MALFORMED, field, {}, {text.text}};
}

// One address set with the fields to name in a message, so that the unit's own addresses and its
// station's share the same checks.
struct StaticAddress {
    FieldId ipField, netmaskField, gatewayField;
    std::uint32_t ip, netmask, gateway;
};

// The addresses a save sends as fixed ones: the unit's own with DHCP off, and its
// station's with the station on and its DHCP off (on a unit that reports Wi-Fi).
std::vector<StaticAddress> StaticAddresses(Family family, std::span<const std::uint8_t> stored,
                                           const PanelValues& panel) {
    // The unit's own set goes in first, so its faults and its gateway question come before the
    // station's. With DHCP on and no static station the list is empty, and both callers pass.
    std::vector<StaticAddress> out;
    if (!panel.dhcp)
        out.push_back(
            {FieldId::Ip, FieldId::Netmask, FieldId::Gateway, panel.ip, panel.netmask, panel.gateway});
    const FamilyProfile& p = Profile(family);
    // The size test must stay ahead of WifiSupported, which reads the stored record. A record that
    // is too short counts as having no station.
    if (p.hasWifi && stored.size() >= p.info.recordSize && ub::WifiSupported(stored) && panel.staEnabled &&
        !panel.staDhcp)
        out.push_back({FieldId::StaIp, FieldId::StaNetmask, FieldId::StaGateway, panel.staIp,
                       panel.staNetmask, panel.staGateway});
    return out;
}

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
    // MSG_NONE in the profile marks a family without a change test.
    if (unchanged == MSG_NONE)
        return std::nullopt;
    if (panel.ip == shown.ip && panel.netmask == shown.netmask && panel.gateway == shown.gateway &&
        panel.dhcp == shown.dhcp)
        return Message(unchanged);
    return std::nullopt;
}

Bytes BuildRelaySave(std::span<const std::uint8_t> stored, const PanelValues& panel,
                     const CTextCodec& codec) {
    // This guards the MAC copy in BuildRelaySetRequest, which checks no length. Empty bytes mean
    // there is nothing to send.
    if (stored.size() < RELAY_INFO_SIZE)
        return {};
    const auto ip = Octets(panel.ip), gateway = Octets(panel.gateway), netmask = Octets(panel.netmask);
    // The three addresses have the same type, so swapping them would still compile: the order is
    // address, gateway, mask. The encoded name is a temporary that lives until this statement
    // ends, long enough because the request copies its bytes.
    const RelaySetRequest request = BuildRelaySetRequest(stored, panel.dhcp, ip, gateway, netmask,
                                                         codec.Encode(panel.name.text, relay::NAME_SIZE));
    return {request.begin(), request.end()};
}

std::optional<CheckMessage> CheckStaticAddresses(Family family, std::span<const std::uint8_t> stored,
                                                 const PanelValues& panel) {
    for (const StaticAddress& a : StaticAddresses(family, stored, panel)) {
        switch (StaticAddressFault(a.ip, a.netmask)) {
        case AddressFault::None:
            break;
        case AddressFault::MaskNotContiguous:
            return CheckMessage{MSG_MASK_NOT_CONTIGUOUS, a.netmaskField, {}, {AddressText(a.netmask)}};
        case AddressFault::Reserved:
            return CheckMessage{MSG_ADDRESS_RESERVED, a.ipField, {}, {AddressText(a.ip)}};
        case AddressFault::NetworkAddress:
            return CheckMessage{
                MSG_ADDRESS_IS_NETWORK, a.ipField, {}, {AddressText(a.ip), AddressText(a.netmask)}};
        case AddressFault::BroadcastAddress:
            return CheckMessage{
                MSG_ADDRESS_IS_BROADCAST, a.ipField, {}, {AddressText(a.ip), AddressText(a.netmask)}};
        }
    }
    return std::nullopt;
}

std::optional<CheckMessage> GatewayQuestion(Family family, std::span<const std::uint8_t> stored,
                                            const PanelValues& panel) {
    for (const StaticAddress& a : StaticAddresses(family, stored, panel))
        if (GatewayOutsideSubnet(a.ip, a.netmask, a.gateway))
            return CheckMessage{MSG_GATEWAY_OUTSIDE_CONFIRM,
                                a.gatewayField,
                                {},
                                {AddressText(a.gateway), AddressText(a.ip), AddressText(a.netmask)}};
    return std::nullopt;
}

// Decodes the device bytes to text, so that the prompt compares text with text.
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
    // Neither a message nor a datagram comes back here, so a caller must also expect an outcome
    // that is empty on both sides.
    if (!p.isDevice || stored.size() < p.info.recordSize)
        return {};
    // Must come before the Encode calls below: once encoded, a replaced character can no longer be
    // told from a typed '?'.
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
        // Two addresses that differ only beyond TEXT_LIMIT are equal here. Two empty ones cannot
        // meet, since an empty first address was refused above, so an empty second address passes.
        if (fields.relay2Addr == fields.relay1Addr)
            return Refuse(msg.relaysEqual);
    }
    // Tested apart from the parse so that a missing port and a wrong one get their own messages.
    if (panel.port.text.empty())
        return Refuse(msg.portMissing);
    // Never wrapped or read halfway: "70000", "-1" or "1e3" would reach the unit as
    // another port.
    const auto port = ParsePort(panel.port.text);
    if (!port)
        return Refuse(msg.portWrong);
    fields.relayPort = *port;
    const std::string macText = codec.Encode(panel.mac.text, MAC_TEXT_READ_LIMIT);
    if (macText.empty())
        return Refuse(msg.macMissing);
    // The text was read with a limit of 64 rather than 17 so that an overlong one still shows: 20
    // characters stay 20 and are refused, where a cut to 17 would have passed.
    if (macText.size() != MAC_TEXT_LENGTH)
        return Refuse(msg.macMalformed);
    if (auto m = CheckRelayAddress(FieldId::Relay1, panel.relay1, fields.relay1Addr))
        return {std::move(m), {}};
    if (p.hasRelay2)
        if (auto m = CheckRelayAddress(FieldId::Relay2, panel.relay2, fields.relay2Addr))
            return {std::move(m), {}};
    // The last check. Below this point nothing refuses, and the remaining fields are copied as
    // they are. The gateway is left to GatewayQuestion, which asks instead of refusing.
    if (auto m = CheckStaticAddresses(family, stored, panel))
        return {std::move(m), {}};

    fields.ip = Octets(panel.ip);
    fields.netmask = Octets(panel.netmask);
    fields.gateway = Octets(panel.gateway);
    fields.dhcp = panel.dhcp;
    fields.newMac = MacTextToBytes(macText);
    fields.mode = PanelMode(panel);
    // Families without Wi-Fi leave these fields at their defaults.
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
    // The current password is judged first, so nothing is said about the new one until the current
    // one matches.
    if (current != expectedCurrent)
        return Message(MSG_PASSWORD_INCORRECT);
    if (typed != retyped)
        return Message(MSG_PASSWORDS_DIFFER);
    // The unit would keep only what comes before it.
    if (typed.find('\0') != std::string_view::npos)
        return CheckMessage{MSG_TEXT_HAS_NUL, FieldId::Password, {}, {}};
    // Sent as it stands, the unit would hold a password with '?' where these were.
    if (!codec.CanEncode(typed))
        return CheckMessage{MSG_TEXT_NOT_STORABLE, FieldId::Password, codec.CodePage(), {}};
    // Encoded without a limit on purpose: cut to the limit, the result could never exceed it.
    // Bytes count, not characters, so eight characters of two bytes each make 16 and are refused.
    if (codec.Encode(typed, std::numeric_limits<std::size_t>::max()).size() > ub::NEW_PASSWORD_LIMIT)
        return Message(MSG_PASSWORD_TOO_LONG);
    return std::nullopt;
}

Bytes BuildPasswordChange(Family family, std::span<const std::uint8_t> stored, std::string_view newPassword,
                          const CTextCodec& codec) {
    if (stored.size() < Profile(family).info.recordSize)
        return {};
    // After CheckNewPassword has passed, the limit cuts nothing. Called without that check, a
    // longer password would be shortened without a message.
    return BuildPassRecord(family, stored, codec.Encode(newPassword, ub::NEW_PASSWORD_LIMIT));
}

} // namespace orv
