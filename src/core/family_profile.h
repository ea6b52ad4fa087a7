#pragma once
// Everything that differs between the four families, as data: one profile per family.
// Code asks the profile ("does this family have a second relay address?") instead of
// asking which family it is.
#include "core/families.h"
#include "core/field_table.h"
#include "core/message_ids.h"
#include "core/relay_records.h"
#include "core/ub_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace orv {

// A fixed datagram of the program's own: `word` at the start of `size` zero bytes.
struct WordDatagram {
    std::array<std::uint8_t, 4> word;
    std::size_t wordSize;
    std::size_t size;
};

// Where the fields that the list and the detail panel show sit in a stored record.
struct RecordLayout {
    std::size_t mac;
    std::size_t ip;
    std::size_t netmask;
    std::size_t gateway;
    std::size_t name;
    std::size_t nameSize;
    std::size_t dhcp;
};

// What one list cell shows of a stored record.
enum class CellKind : std::uint8_t {
    Empty,
    RowNumber,     // the record's index plus 1
    Text,          // a text field up to its NUL
    TextEmptyRule, // the same, empty when the field starts FF FF (erased device storage)
    Mac,           // six bytes, lower-case hex with colons
    Ipv4,          // four bytes, dotted decimal
    SignedByte,    // "%d" of the byte read as signed (0xFF shows -1)
    UnsignedByte,  // "%d" of the byte (0xFF shows 255)
};
struct CellSource {
    CellKind kind = CellKind::Empty;
    std::size_t offset = 0;
    std::size_t size = 0;
};
inline constexpr std::size_t LIST_COLUMN_COUNT = 12;
using ListColumnSources = std::array<CellSource, LIST_COLUMN_COUNT>;

// What a family button does with a control: leave it as it is, or switch it off or on.
enum class Switch : std::uint8_t { Keep, Off, On };

// What the family button does with the relay and name fields. The mode buttons, Change
// Password, the Wi-Fi block and the label of the first relay address follow from which
// fields the family has.
struct PanelShape {
    Switch relay1Enabled;
    Switch portEnabled;
    Switch nameEnabled;
    Switch relay2Enabled;
    Switch companyIdEnabled;
    Switch relay2Shown; // the second relay address and its label
};

// What each mode shows: the label of the first relay address, and whether that address
// and the port can be edited (a server is not told where to report).
struct ModeView {
    MessageId relay1Label;
    bool relayEditable;
};
inline constexpr std::array<ModeView, 3> MODE_VIEWS = {{
    {STR_RELAY1_LABEL_CLIENT, true},
    {STR_RELAY1_LABEL_STANDALONE, true},
    {STR_RELAY1_LABEL_SERVER, false},
}};

// The messages of the device save checks, in the order the checks run; MSG_NONE where
// the family has no such check.
struct DeviceCheckMessages {
    MessageId nameMissing;
    MessageId relay1Missing;
    MessageId relaysEqual;
    MessageId portMissing;
    MessageId portWrong; // not a port: digits only, 1 to 65535
    MessageId macMissing;
    MessageId macMalformed;
};

// The registration panel: the types it offers and where the request goes.
struct RegistrationShape {
    std::array<std::string_view, 3> types; // empty texts: no items
    const char* script;                    // nullptr: the family is not registered
    bool examineAnswer;                    // the server's answer words are shown
};

struct FamilyProfile {
    FamilyInfo info; // button, port, record size, MAC and IP offsets, window message
    WordDatagram search;
    WordDatagram quit;
    RecordLayout layout;
    ListColumnSources columns;
    std::span<const FieldSpec> fields; // the record's fields, in record order

    // Which fields the record and the panel carry.
    bool isDevice;      // relay-server address, port and mode fields: the UB families
    bool hasModeChoice; // the mode buttons; a family without sends client mode
    bool hasRelay2;     // second relay-server address
    bool hasCompanyId;  // company identifier (never shown)
    bool hasWifi;       // the Wi-Fi AP/STA block
    // Label of the first relay address in client mode, also set by the family button;
    // MSG_NONE: the family has no relay address and leaves the label as it is.
    MessageId clientModeLabel;
    std::span<const std::size_t> emptyRuleFields; // texts read as empty when they start FF FF

    PanelShape shape;
    RegistrationShape registration;

    // Save Setting: relay servers send only what changed; the units with a password are
    // asked for it, and their panel passes the checks below. Only those have a password
    // to change.
    MessageId nothingChanged; // MSG_NONE: no change test
    bool hasPassword;
    DeviceCheckMessages checks;
};

namespace profile_detail {

inline constexpr std::array<std::size_t, 2> UB_EMPTY_RULE = {ub::RELAY1_ADDR, ub::NAME};
inline constexpr std::array<std::size_t, 4> UB2_EMPTY_RULE = {ub::RELAY1_ADDR, ub::RELAY2_ADDR, ub::NAME,
                                                              ub::COMPANY_ID};

inline constexpr WordDatagram DeviceWord(char a, char b, char c, char d, std::size_t size) {
    return {{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
             static_cast<std::uint8_t>(d)},
            4,
            size};
}

inline constexpr RecordLayout RELAY_LAYOUT{relay::MAC,  relay::IP,        relay::NETMASK, relay::GATEWAY,
                                           relay::NAME, relay::NAME_SIZE, relay::DHCP};
inline constexpr RecordLayout DEVICE_LAYOUT{ub::MAC,  ub::IP,        ub::NETMASK, ub::GATEWAY,
                                            ub::NAME, ub::NAME_SIZE, ub::DHCP};

inline constexpr CellSource NONE{};

inline constexpr ListColumnSources RELAY_COLUMNS = {{
    {CellKind::RowNumber, 0, 0},
    {CellKind::Text, relay::NAME, relay::NAME_SIZE},
    {CellKind::Mac, relay::MAC, 6},
    {CellKind::Ipv4, relay::IP, 4},
    {CellKind::Ipv4, relay::NETMASK, 4},
    {CellKind::Ipv4, relay::GATEWAY, 4},
    {CellKind::SignedByte, relay::DHCP, 1},
    NONE,
    NONE,
    NONE,
    NONE,
    NONE,
}};
inline constexpr ListColumnSources DEVICE_COLUMNS = {{
    {CellKind::RowNumber, 0, 0},
    {CellKind::TextEmptyRule, ub::NAME, ub::NAME_SIZE},
    {CellKind::Mac, ub::MAC, ub::MAC_SIZE},
    {CellKind::Ipv4, ub::IP, ub::IPV4_SIZE},
    {CellKind::Ipv4, ub::NETMASK, ub::IPV4_SIZE},
    {CellKind::Ipv4, ub::GATEWAY, ub::IPV4_SIZE},
    {CellKind::UnsignedByte, ub::DHCP, 1},
    NONE,
    NONE,
    NONE,
    NONE,
    NONE,
}};
// UB3 rows add the station interface.
inline constexpr ListColumnSources UB3_COLUMNS = {{
    DEVICE_COLUMNS[0],
    DEVICE_COLUMNS[1],
    DEVICE_COLUMNS[2],
    DEVICE_COLUMNS[3],
    DEVICE_COLUMNS[4],
    DEVICE_COLUMNS[5],
    DEVICE_COLUMNS[6],
    {CellKind::Mac, ub::STA_MAC, ub::MAC_SIZE},
    {CellKind::Ipv4, ub::STA_IP, ub::IPV4_SIZE},
    {CellKind::Ipv4, ub::STA_NETMASK, ub::IPV4_SIZE},
    {CellKind::Ipv4, ub::STA_GATEWAY, ub::IPV4_SIZE},
    {CellKind::UnsignedByte, ub::STA_DHCP, 1},
}};

inline constexpr DeviceCheckMessages NO_CHECKS{MSG_NONE, MSG_NONE, MSG_NONE, MSG_NONE,
                                               MSG_NONE, MSG_NONE, MSG_NONE};
inline constexpr DeviceCheckMessages UB_CHECKS{
    MSG_UB_NAME_MISSING,        MSG_UB_SERVER_ADDRESS_MISSING, MSG_NONE,
    MSG_UB_SERVER_PORT_MISSING, MSG_UB_SERVER_PORT_WRONG,      MSG_UB_MAC_MISSING,
    MSG_UB_MAC_FORMAT};
inline constexpr DeviceCheckMessages UB2_CHECKS{
    MSG_UB2_NAME_MISSING, MSG_UB2_RELAY1_MISSING, MSG_UB2_RELAYS_EQUAL, MSG_UB2_PORT_MISSING,
    MSG_UB2_PORT_WRONG,   MSG_UB2_MAC_MISSING,    MSG_UB2_MAC_FORMAT};

inline constexpr RegistrationShape NOT_REGISTERED{{}, nullptr, false};
inline constexpr RegistrationShape RL_REGISTRATION{
    {"RL_SWITCH", "RL_PUSH", "RL_SOCKET"}, "/rlregmac.php", false};
inline constexpr RegistrationShape SMS_REGISTRATION{
    {"SMS_SWITCH", "SMS_PUSH", "SMS_SOCKET"}, "/smsregmac.php", true};

// UB and UB3 share one shape.
inline constexpr PanelShape RELAY_DEVICE_SHAPE{.relay1Enabled = Switch::On,
                                               .portEnabled = Switch::On,
                                               .nameEnabled = Switch::On,
                                               .relay2Enabled = Switch::Keep,
                                               .companyIdEnabled = Switch::Keep,
                                               .relay2Shown = Switch::Off};

} // namespace profile_detail

inline constexpr std::array<FamilyProfile, 4> FAMILY_PROFILES = {{
    {
        .info = FAMILY_INFO[0],
        .search = {{RELAY_STX, RELAY_CMD_GET, RELAY_ETX, 0}, 3, RELAY_SHORT_SIZE},
        .quit = {{RELAY_STX, RELAY_CMD_QUIT, RELAY_ETX, 0}, 3, RELAY_SHORT_SIZE},
        .layout = profile_detail::RELAY_LAYOUT,
        .columns = profile_detail::RELAY_COLUMNS,
        .fields = field_detail::RELAY_FIELDS,
        .isDevice = false,
        .hasModeChoice = false,
        .hasRelay2 = false,
        .hasCompanyId = false,
        .hasWifi = false,
        .clientModeLabel = MSG_NONE,
        .emptyRuleFields = {},
        // Addresses and name are only shown; the device fields are switched off.
        .shape = {.relay1Enabled = Switch::Off,
                  .portEnabled = Switch::Off,
                  .nameEnabled = Switch::Off,
                  .relay2Enabled = Switch::Off,
                  .companyIdEnabled = Switch::Off,
                  .relay2Shown = Switch::Keep},
        .registration = profile_detail::NOT_REGISTERED,
        .nothingChanged = MSG_NOTHING_CHANGED,
        .hasPassword = false,
        .checks = profile_detail::NO_CHECKS,
    },
    {
        .info = FAMILY_INFO[1],
        .search = profile_detail::DeviceWord('F', 'I', 'N', 'D', UB_RECORD_SIZE),
        .quit = profile_detail::DeviceWord('Q', 'U', 'I', 'T', UB_RECORD_SIZE),
        .layout = profile_detail::DEVICE_LAYOUT,
        .columns = profile_detail::DEVICE_COLUMNS,
        .fields = field_detail::UB_FIELDS,
        .isDevice = true,
        .hasModeChoice = true,
        .hasRelay2 = false,
        .hasCompanyId = false,
        .hasWifi = false,
        .clientModeLabel = STR_RELAY1_LABEL_CLIENT,
        .emptyRuleFields = profile_detail::UB_EMPTY_RULE,
        .shape = profile_detail::RELAY_DEVICE_SHAPE,
        .registration = profile_detail::RL_REGISTRATION,
        .nothingChanged = MSG_NONE,
        .hasPassword = true,
        .checks = profile_detail::UB_CHECKS,
    },
    {
        .info = FAMILY_INFO[2],
        .search = profile_detail::DeviceWord('F', 'I', 'N', 'D', UB2_RECORD_SIZE),
        .quit = profile_detail::DeviceWord('Q', 'U', 'I', 'T', UB2_RECORD_SIZE),
        .layout = profile_detail::DEVICE_LAYOUT,
        .columns = profile_detail::DEVICE_COLUMNS,
        .fields = field_detail::UB2_FIELDS,
        .isDevice = true,
        .hasModeChoice = false,
        .hasRelay2 = true,
        .hasCompanyId = true,
        .hasWifi = false,
        .clientModeLabel = STR_RELAY1_LABEL_SMS,
        .emptyRuleFields = profile_detail::UB2_EMPTY_RULE,
        // No mode choice and no name to edit; a second relay address instead.
        .shape = {.relay1Enabled = Switch::On,
                  .portEnabled = Switch::On,
                  .nameEnabled = Switch::Off,
                  .relay2Enabled = Switch::On,
                  .companyIdEnabled = Switch::On,
                  .relay2Shown = Switch::On},
        .registration = profile_detail::SMS_REGISTRATION,
        .nothingChanged = MSG_NONE,
        .hasPassword = true,
        .checks = profile_detail::UB2_CHECKS,
    },
    {
        .info = FAMILY_INFO[3],
        .search = profile_detail::DeviceWord('F', 'I', 'N', 'D', UB3_RECORD_SIZE),
        .quit = profile_detail::DeviceWord('Q', 'U', 'I', 'T', UB3_RECORD_SIZE),
        .layout = profile_detail::DEVICE_LAYOUT,
        .columns = profile_detail::UB3_COLUMNS,
        .fields = field_detail::UB3_FIELDS,
        .isDevice = true,
        .hasModeChoice = true,
        .hasRelay2 = false,
        .hasCompanyId = false,
        .hasWifi = true,
        .clientModeLabel = STR_RELAY1_LABEL_CLIENT,
        .emptyRuleFields = profile_detail::UB_EMPTY_RULE,
        .shape = profile_detail::RELAY_DEVICE_SHAPE,
        .registration = profile_detail::RL_REGISTRATION,
        .nothingChanged = MSG_NONE,
        .hasPassword = true,
        .checks = profile_detail::UB_CHECKS,
    },
}};

constexpr const FamilyProfile& Profile(Family f) {
    return FAMILY_PROFILES[static_cast<std::size_t>(f)];
}

// The label of the first relay address when a unit of the family reports `mode`: the
// family's own in client mode. MSG_NONE for a mode without a view.
constexpr MessageId ModeLabel(const FamilyProfile& p, std::uint8_t mode) {
    if (mode >= MODE_VIEWS.size())
        return MSG_NONE;
    return mode == UB_MODE_CLIENT ? p.clientModeLabel : MODE_VIEWS[mode].relay1Label;
}

// The fixed datagram as bytes.
Bytes BuildWordDatagram(const WordDatagram& d);

} // namespace orv
