#pragma once
// A unit's fields, once. Each family's profile holds the table of the fields its record
// carries: where each sits, what kind of value it holds, the switch that gates it, and
// the one name every face uses for it (orvanta, the export, JSON, the save log and
// unit-sim). Fields are read, shown, parsed, compared and masked only through it.
#include "core/families.h"
#include "core/relay_records.h"
#include "core/text_codec.h"
#include "core/ub_records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv {

enum class FieldId : std::uint8_t {
    None,
    Name,
    Mac,
    Ip,
    Netmask,
    Gateway,
    Dhcp,
    Relay1,
    Relay2,
    Port,
    Mode,
    Wifi,
    Ap,
    ApAuth,
    ApSsid,
    ApPassword,
    Sta,
    StaAuth,
    StaSsid,
    StaPassword,
    StaMac,
    StaIp,
    StaNetmask,
    StaGateway,
    StaDhcp,
    CompanyId,
    Password,
};

enum class FieldKind : std::uint8_t {
    Text,   // text in the unit's code page, up to its NUL
    Secret, // the same, never shown (passwords and Wi-Fi keys)
    Ipv4,   // four bytes, first octet first
    Port,   // two bytes: a reply carries them most significant first, a set record the other way
    Flag,   // one byte, 1 for on
    Mode,   // client, standalone, server
    Auth,   // WPA2, WPA, WEP, NONE
    Mac,    // six bytes
};

struct FieldSpec {
    FieldId id;
    std::string_view name; // the field's public name
    FieldKind kind;
    std::size_t offset;
    std::size_t size;
    // The switch that decides whether the field can be edited now (DHCP for the
    // addresses, the mode for the relay address and port, the Wi-Fi flag for the Wi-Fi
    // block, the station for its DHCP box, the station's DHCP for its addresses).
    FieldId gate = FieldId::None;
    std::size_t limit = 0;   // texts: the most code-page bytes the program writes
    bool shown = true;       // in the list's export, JSON and `orvanta show`
    bool compared = true;    // a setting: a save compares it, the save log names it
    bool editable = true;    // the family lets the user change it (when its gate allows)
    bool perUnit = false;    // one unit's own (its address, name, keys): never copied to another
    bool emptyRule = false;  // reads as empty when it starts FF FF (erased device storage)
    bool signedByte = false; // a flag shown as a signed number (the relay server's DHCP byte)
};

// Every field in the order the faces list them (a family has a subset, in this order).
inline constexpr FieldId FIELD_ORDER[] = {
    FieldId::Name,     FieldId::Mac,        FieldId::Ip,         FieldId::Netmask,     FieldId::Gateway,
    FieldId::Dhcp,     FieldId::Relay1,     FieldId::Relay2,     FieldId::Port,        FieldId::Mode,
    FieldId::Wifi,     FieldId::Ap,         FieldId::ApAuth,     FieldId::ApSsid,      FieldId::ApPassword,
    FieldId::Sta,      FieldId::StaAuth,    FieldId::StaSsid,    FieldId::StaPassword, FieldId::StaMac,
    FieldId::StaIp,    FieldId::StaNetmask, FieldId::StaGateway, FieldId::StaDhcp,     FieldId::CompanyId,
    FieldId::Password,
};

namespace field_detail {

using enum FieldId;
using K = FieldKind;

// A relay server sends its DHCP choice as the command letter, ahead of every other field.
inline constexpr FieldSpec RELAY_FIELDS[] = {
    {.id = Dhcp, .name = "dhcp", .kind = K::Flag, .offset = relay::DHCP, .size = 1, .signedByte = true},
    {.id = Mac,
     .name = "mac",
     .kind = K::Mac,
     .offset = relay::MAC,
     .size = 6,
     .compared = false,
     .editable = false,
     .perUnit = true},
    {.id = Ip, .name = "ip", .kind = K::Ipv4, .offset = relay::IP, .size = 4, .gate = Dhcp, .perUnit = true},
    {.id = Gateway, .name = "gateway", .kind = K::Ipv4, .offset = relay::GATEWAY, .size = 4, .gate = Dhcp},
    {.id = Netmask, .name = "netmask", .kind = K::Ipv4, .offset = relay::NETMASK, .size = 4, .gate = Dhcp},
    {.id = Name,
     .name = "name",
     .kind = K::Text,
     .offset = relay::NAME,
     .size = relay::NAME_SIZE,
     .limit = relay::NAME_SIZE,
     .editable = false,
     .perUnit = true},
};

// The fields every device record starts with, in record order.
inline constexpr FieldSpec DEVICE_MAC{.id = Mac,
                                      .name = "mac",
                                      .kind = K::Mac,
                                      .offset = ub::MAC,
                                      .size = ub::MAC_SIZE,
                                      .compared = false,
                                      .editable = false,
                                      .perUnit = true};
inline constexpr FieldSpec DEVICE_IP{.id = Ip,
                                     .name = "ip",
                                     .kind = K::Ipv4,
                                     .offset = ub::IP,
                                     .size = ub::IPV4_SIZE,
                                     .gate = Dhcp,
                                     .perUnit = true};
inline constexpr FieldSpec DEVICE_NETMASK{.id = Netmask,
                                          .name = "netmask",
                                          .kind = K::Ipv4,
                                          .offset = ub::NETMASK,
                                          .size = ub::IPV4_SIZE,
                                          .gate = Dhcp};
inline constexpr FieldSpec DEVICE_GATEWAY{.id = Gateway,
                                          .name = "gateway",
                                          .kind = K::Ipv4,
                                          .offset = ub::GATEWAY,
                                          .size = ub::IPV4_SIZE,
                                          .gate = Dhcp};
inline constexpr FieldSpec DEVICE_DHCP{
    .id = Dhcp, .name = "dhcp", .kind = K::Flag, .offset = ub::DHCP, .size = 1};
inline constexpr FieldSpec RELAY1{.id = Relay1,
                                  .name = "relay1",
                                  .kind = K::Text,
                                  .offset = ub::RELAY1_ADDR,
                                  .size = ub::ADDR_SIZE,
                                  .gate = Mode,
                                  .limit = ub::TEXT_LIMIT,
                                  .emptyRule = true};
inline constexpr FieldSpec MODE{.id = Mode, .name = "mode", .kind = K::Mode, .offset = ub::MODE, .size = 1};
inline constexpr FieldSpec PORT{
    .id = Port, .name = "port", .kind = K::Port, .offset = ub::RELAY_PORT, .size = 2, .gate = Mode};
inline constexpr FieldSpec NAME{.id = Name,
                                .name = "name",
                                .kind = K::Text,
                                .offset = ub::NAME,
                                .size = ub::NAME_SIZE,
                                .limit = ub::TEXT_LIMIT,
                                .perUnit = true,
                                .emptyRule = true};
inline constexpr FieldSpec PASSWORD{.id = Password,
                                    .name = "password",
                                    .kind = K::Secret,
                                    .offset = ub::PASSWORD,
                                    .size = ub::PASSWORD_SIZE,
                                    .limit = ub::NEW_PASSWORD_LIMIT,
                                    .shown = false,
                                    .compared = false,
                                    .editable = false,
                                    .perUnit = true};

inline constexpr FieldSpec UB_FIELDS[] = {
    DEVICE_MAC, DEVICE_IP, DEVICE_NETMASK, DEVICE_GATEWAY, DEVICE_DHCP, RELAY1, MODE, PORT, NAME, PASSWORD,
};

// No mode choice (the record always says client) and a name the user cannot change.
inline constexpr FieldSpec UB2_FIELDS[] = {
    DEVICE_MAC,
    DEVICE_IP,
    DEVICE_NETMASK,
    DEVICE_GATEWAY,
    DEVICE_DHCP,
    RELAY1,
    {.id = Mode,
     .name = "mode",
     .kind = K::Mode,
     .offset = ub::MODE,
     .size = 1,
     .shown = false,
     .editable = false},
    PORT,
    {.id = Name,
     .name = "name",
     .kind = K::Text,
     .offset = ub::NAME,
     .size = ub::NAME_SIZE,
     .limit = ub::TEXT_LIMIT,
     .editable = false,
     .perUnit = true,
     .emptyRule = true},
    PASSWORD,
    {.id = Relay2,
     .name = "relay2",
     .kind = K::Text,
     .offset = ub::RELAY2_ADDR,
     .size = ub::ADDR_SIZE,
     .limit = ub::TEXT_LIMIT,
     .emptyRule = true},
    // Written with the company word by every save; never shown.
    {.id = CompanyId,
     .name = "company-id",
     .kind = K::Text,
     .offset = ub::COMPANY_ID,
     .size = ub::COMPANY_ID_SIZE,
     .shown = false,
     .editable = false,
     .emptyRule = true},
};

inline constexpr FieldSpec WifiField(FieldId id, std::string_view name, FieldKind kind, std::size_t offset,
                                     std::size_t size, FieldId gate = Wifi) {
    const bool text = kind == K::Text || kind == K::Secret;
    return {.id = id,
            .name = name,
            .kind = kind,
            .offset = offset,
            .size = size,
            .gate = gate,
            .limit = text ? ub::WIFI_TEXT_LIMIT : 0,
            .shown = kind != K::Secret,
            .perUnit = kind == K::Secret || id == StaIp};
}

inline constexpr FieldSpec UB3_FIELDS[] = {
    DEVICE_MAC,
    DEVICE_IP,
    DEVICE_NETMASK,
    DEVICE_GATEWAY,
    DEVICE_DHCP,
    RELAY1,
    MODE,
    PORT,
    NAME,
    PASSWORD,
    WifiField(Ap, "ap", K::Flag, ub::AP_ENABLED, 1),
    WifiField(ApAuth, "ap-auth", K::Auth, ub::AP_AUTH, 1),
    WifiField(ApSsid, "ap-ssid", K::Text, ub::AP_SSID, ub::WIFI_TEXT_SIZE),
    WifiField(ApPassword, "ap-password", K::Secret, ub::AP_PASSWORD, ub::WIFI_TEXT_SIZE),
    WifiField(Sta, "sta", K::Flag, ub::STA_ENABLED, 1),
    WifiField(StaAuth, "sta-auth", K::Auth, ub::STA_AUTH, 1),
    WifiField(StaSsid, "sta-ssid", K::Text, ub::STA_SSID, ub::WIFI_TEXT_SIZE),
    WifiField(StaPassword, "sta-password", K::Secret, ub::STA_PASSWORD, ub::WIFI_TEXT_SIZE),
    {.id = StaMac,
     .name = "sta-mac",
     .kind = K::Mac,
     .offset = ub::STA_MAC,
     .size = ub::MAC_SIZE,
     .compared = false,
     .editable = false,
     .perUnit = true},
    WifiField(StaIp, "sta-ip", K::Ipv4, ub::STA_IP, ub::IPV4_SIZE, StaDhcp),
    WifiField(StaNetmask, "sta-netmask", K::Ipv4, ub::STA_NETMASK, ub::IPV4_SIZE, StaDhcp),
    WifiField(StaGateway, "sta-gateway", K::Ipv4, ub::STA_GATEWAY, ub::IPV4_SIZE, StaDhcp),
    WifiField(StaDhcp, "sta-dhcp", K::Flag, ub::STA_DHCP, 1, Sta),
    // What the unit reports of itself: whether it has Wi-Fi at all.
    {.id = Wifi,
     .name = "wifi",
     .kind = K::Flag,
     .offset = ub::WIFI_SUPPORTED,
     .size = 1,
     .compared = false,
     .editable = false},
};

} // namespace field_detail

// The family's fields in record order (the order the save log and ConfirmSave use).
std::span<const FieldSpec> FieldsOf(Family family);
// The family's field, or nullptr when its record has none.
const FieldSpec* FindField(Family family, FieldId id);
const FieldSpec* FindField(Family family, std::string_view name);
// The public name of a field, whichever family has it; empty for None.
std::string_view FieldName(FieldId id);
// The field of that public name as the first family that has it describes it (a name
// means the same field in every family), or nullptr.
const FieldSpec* FindAnyField(std::string_view name);
// The field of that public name in any family.
std::optional<FieldId> FieldIdOf(std::string_view name);

// A record as it came from the unit (a search reply) or as the program sends it (a
// relay server's set request, a device's SETT record): they differ in the port's byte
// order and in where a relay server's DHCP choice sits.
enum class RecordForm : std::uint8_t { Reply, Sent };

// The field's bytes as they compare: texts up to their NUL; the port most significant
// byte first; a relay server's set request gives its DHCP choice as 0 or 1. Empty when
// the record is too short to hold the field.
std::string FieldBytes(Family family, const FieldSpec& field, std::span<const std::uint8_t> record,
                       RecordForm form);
// The field's value as the list and the export show it: addresses dotted, MACs in lower
// case with colons, flags as numbers, modes and authentications by name, texts decoded.
// Empty for a secret or a record too short.
std::string ShowField(Family family, const FieldSpec& field, std::span<const std::uint8_t> record,
                      RecordForm form, const CTextCodec& codec);

// A text or secret field decoded from the code page (erased storage reads as empty where
// the field follows that rule); empty for other kinds.
std::string FieldText(Family family, const FieldSpec& field, std::span<const std::uint8_t> record,
                      RecordForm form, const CTextCodec& codec);

// Parsers of typed values, the same for every face. Flags take 1/0, on/off, yes/no,
// true/false; modes client/standalone/server or 0-2; authentications WPA2/WPA/WEP/NONE
// or 0-3 (any letter case), and an empty value for no choice (-1).
std::optional<bool> ParseFlag(std::string_view text);
std::optional<std::uint8_t> ParseMode(std::string_view text);
std::optional<int> ParseAuth(std::string_view text);
// What a value of the kind may be, for a message: "1 or 0", "an IPv4 address such as ...".
std::string_view AllowedValues(FieldKind kind);

// The datagram in hex, two digits a byte, space separated, with every secret field of
// the family's record (its password, the Wi-Fi keys) as "**".
std::string MaskedHex(Family family, std::span<const std::uint8_t> datagram);

} // namespace orv
