#pragma once
// The I/O-device records of the UB, UB2 and UB3 families: where each field sits, typed
// reads of a stored "find" record, and the "PASS" and "SETT" records built from one.
// UbRecord (128 bytes) is also the first 128 bytes of Ub2Record (188) and Ub3Record (334).
#include "core/datagrams.h"
#include "core/families.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orv {

inline constexpr std::uint8_t UB_MODE_CLIENT = 0;
inline constexpr std::uint8_t UB_MODE_STANDALONE = 1;
inline constexpr std::uint8_t UB_MODE_SERVER = 2;

inline constexpr std::uint8_t WIFI_AUTH_WPA2 = 0;
inline constexpr std::uint8_t WIFI_AUTH_WPA = 1;
inline constexpr std::uint8_t WIFI_AUTH_WEP = 2;
inline constexpr std::uint8_t WIFI_AUTH_NONE = 3;
// What a set record carries when no authentication is chosen.
inline constexpr std::uint8_t WIFI_AUTH_NO_CHOICE = 0xFF;

namespace ub {

// UbRecord.
inline constexpr std::size_t COMMAND = 0, COMMAND_SIZE = 4;
inline constexpr std::size_t MAC = 6, MAC_SIZE = 6;
inline constexpr std::size_t IP = 12, NETMASK = 16, GATEWAY = 20, IPV4_SIZE = 4;
inline constexpr std::size_t DHCP = 24;
inline constexpr std::size_t NEW_MAC = 25;
inline constexpr std::size_t RELAY1_IS_HOST = 31;
inline constexpr std::size_t RELAY1_ADDR = 32, ADDR_SIZE = 28;
inline constexpr std::size_t MODE = 60;
inline constexpr std::size_t RELAY2_IS_HOST = 61;
inline constexpr std::size_t RELAY_PORT = 62;
inline constexpr std::size_t NAME = 64, NAME_SIZE = 28;
inline constexpr std::size_t RELAY1_IP = 92;
inline constexpr std::size_t PASSWORD = 96, PASSWORD_SIZE = 32;

// Ub2Record extension.
inline constexpr std::size_t RELAY2_ADDR = 128;
inline constexpr std::size_t COMPANY_ID = 156, COMPANY_ID_SIZE = 28;
inline constexpr std::size_t RELAY2_IP = 184;

// Ub3Record Wi-Fi block.
inline constexpr std::size_t AP_ENABLED = 240, AP_AUTH = 241, AP_SSID = 242, AP_PASSWORD = 258;
inline constexpr std::size_t STA_ENABLED = 274, STA_AUTH = 275, STA_SSID = 276, STA_PASSWORD = 292;
inline constexpr std::size_t WIFI_TEXT_SIZE = 16;
inline constexpr std::size_t STA_MAC = 308, STA_IP = 314, STA_NETMASK = 318, STA_GATEWAY = 322,
                             STA_DHCP = 326;
inline constexpr std::size_t WIFI_SUPPORTED = 333;

// Longest texts the program writes; each is followed by a NUL.
inline constexpr std::size_t TEXT_LIMIT = 24; // relay addresses and name
inline constexpr std::size_t WIFI_TEXT_LIMIT = 15;
inline constexpr std::size_t NEW_PASSWORD_LIMIT = 15;
inline constexpr std::string_view COMPANY_ID_WORD = "halvery";

using RecordView = std::span<const std::uint8_t>;

// Reads of a stored record. A field lying beyond the end of a too-short span reads as
// zeros (texts as empty) rather than past the span.
std::span<const std::uint8_t, 6> Mac(RecordView r);
std::span<const std::uint8_t, 4> Ip(RecordView r);
std::span<const std::uint8_t, 4> Netmask(RecordView r);
std::span<const std::uint8_t, 4> Gateway(RecordView r);
bool DhcpOn(RecordView r);
std::uint8_t Mode(RecordView r);
// A find record carries the port most significant byte first.
std::uint16_t RelayPort(RecordView r);

// True for erased device storage: a field whose first two bytes are 0xFF counts as empty.
bool ReadsAsEmpty(std::span<const std::uint8_t> field);
// The text bytes of a fixed field, up to its first NUL or its end, never beyond;
// empty when `emptyRule` is set and the field reads as empty.
std::span<const std::uint8_t> FieldText(RecordView r, std::size_t offset, std::size_t size, bool emptyRule);

// Texts subject to the empty rule.
std::span<const std::uint8_t> Relay1Addr(RecordView r);
std::span<const std::uint8_t> Name(RecordView r);
std::span<const std::uint8_t> Relay2Addr(RecordView r); // UB2
std::span<const std::uint8_t> CompanyId(RecordView r);  // UB2
// The device's own password, as the prompt compares it; not subject to the empty rule.
std::span<const std::uint8_t> Password(RecordView r);

// The UB3 Wi-Fi block; its texts are not subject to the empty rule.
bool ApEnabled(RecordView r);
std::uint8_t ApAuth(RecordView r);
std::span<const std::uint8_t> ApSsid(RecordView r);
std::span<const std::uint8_t> ApPassword(RecordView r);
bool StaEnabled(RecordView r);
std::uint8_t StaAuth(RecordView r);
std::span<const std::uint8_t> StaSsid(RecordView r);
std::span<const std::uint8_t> StaPassword(RecordView r);
std::span<const std::uint8_t, 6> StaMac(RecordView r);
std::span<const std::uint8_t, 4> StaIp(RecordView r);
std::span<const std::uint8_t, 4> StaNetmask(RecordView r);
std::span<const std::uint8_t, 4> StaGateway(RecordView r);
bool StaDhcp(RecordView r);
bool WifiSupported(RecordView r);

// Offsets of the family's text fields that follow the empty rule, in the order the
// detail panel treats them. Empty for relay servers.
std::span<const std::size_t> EmptyRuleFields(Family family);
// Writes 0 into the first byte of each such field of a stored record that reads as
// empty, so later reads of the record see an empty text.
void ApplyEmptyRule(Family family, std::span<std::uint8_t> record);

// Writers for building records. None writes outside the record or outside its field.
// The port goes out least significant byte first.
void WriteRelayPort(std::span<std::uint8_t> record, std::uint16_t port);
// At most min(maxBytes, size - 1) bytes of `bytes` (up to an embedded NUL), then NUL.
void WriteText(std::span<std::uint8_t> record, std::size_t offset, std::size_t size, std::size_t maxBytes,
               std::string_view bytes);
// The stored record's password up to its NUL; one that fills all 32 bytes is copied whole.
void CopyStoredPassword(RecordView stored, std::span<std::uint8_t> record);

} // namespace ub

// "PASS" for the device whose stored find record is given: family's size, the stored
// mac, the new password (code-page bytes, at most 15, then NUL) at 96, all else 0.
// Empty for the relay family, which has no such record.
Bytes BuildPassRecord(Family family, std::span<const std::uint8_t> storedFind,
                      std::string_view newPasswordBytes);

// What the panel supplies for a "SETT" record, already validated. Texts are code-page
// bytes that the caller has cut at whole characters; the builder still cuts each to its
// field's limit.
struct SetRecordFields {
    std::array<std::uint8_t, 4> ip{}; // first octet first
    std::array<std::uint8_t, 4> netmask{};
    std::array<std::uint8_t, 4> gateway{};
    bool dhcp = false;
    std::array<std::uint8_t, 6> newMac{};
    std::string relay1Addr;
    std::uint8_t mode = UB_MODE_CLIENT; // UB and UB3; UB2 always sends client mode
    std::string relay2Addr;             // UB2
    std::uint16_t relayPort = 0;
    std::string name;
    // UB3 Wi-Fi block.
    bool apEnabled = false;
    std::uint8_t apAuth = WIFI_AUTH_NO_CHOICE;
    std::string apSsid;
    std::string apPassword;
    bool staEnabled = false;
    std::uint8_t staAuth = WIFI_AUTH_NO_CHOICE;
    std::string staSsid;
    std::string staPassword;
    std::array<std::uint8_t, 4> staIp{};
    std::array<std::uint8_t, 4> staNetmask{};
    std::array<std::uint8_t, 4> staGateway{};
    bool staDhcp = false;
};

// The complete "SETT" record of the family's size. mac, password and (UB3) staMac come
// from the stored find record; relayNIsHost and relayNIp are derived from the address
// texts as written; UB2 gets mode 0 and the company word; every other byte is 0.
// Empty for the relay family.
Bytes BuildSetRecord(Family family, std::span<const std::uint8_t> storedFind, const SetRecordFields& fields);

} // namespace orv
