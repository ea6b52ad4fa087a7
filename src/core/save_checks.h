#pragma once
// The decisions of Save Setting and Change Password, without a window: from the panel's
// values, the stored record of the addressed unit and what the user typed, either the
// exact datagram to send or the message to show. Each step is its own function; the
// window runs them in this order and stops at the first message:
//
//   Save, relay server:  selection, CheckChanged, CheckStaticAddresses, GatewayQuestion
//                        (a yes/no question), BuildRelaySave
//   Save, device:        selection, DevicePassword + CheckDevicePassword (the prompt),
//                        BuildDeviceSave, GatewayQuestion (a yes/no question)
//   Change Password:     CheckPasswordFamily, selection, CheckNewPassword (the dialog),
//                        BuildPasswordChange
#include "core/datagrams.h"
#include "core/families.h"
#include "core/field_table.h"
#include "core/message_ids.h"
#include "core/panel_values.h"
#include "core/text_codec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// A message shown instead of sending.
struct CheckMessage {
    MessageId id = MSG_NONE;
    // A message that names a field (the new password's: Password); the field's name, as
    // the face shows it, is the message's %1.
    FieldId field = FieldId::None;
    // MSG_TEXT_NOT_STORABLE only: the device code page.
    std::string codePage;
    // The message's further arguments (%2, %3, ...), such as the refused value.
    std::vector<std::string> values;

    bool operator==(const CheckMessage&) const = default;
};

// Either a message to show or, when there is none, the datagram to send.
struct CheckOutcome {
    std::optional<CheckMessage> message;
    Bytes datagram;
};

// The mode the mode buttons choose: the first checked of Client, Standalone, Server;
// client mode when none is.
std::uint8_t PanelMode(const PanelValues& panel);

// --- relay servers ---

// The change test of a family that has one (relay servers): MSG_NOTHING_CHANGED when the
// addresses and the DHCP box are as the last fill showed them; nothing else of the panel
// counts. Families without a change test always pass.
std::optional<CheckMessage> CheckChanged(Family family, const PanelValues& panel, const ShownValues& shown);
// The set request for the relay server whose stored reply is `stored`: 'D' with DHCP,
// else 'S'; the addresses as the panel holds them; the name as device bytes.
Bytes BuildRelaySave(std::span<const std::uint8_t> stored, const PanelValues& panel, const CTextCodec& codec);

// --- static addresses (every family) ---

// With DHCP off, the unit's own address and mask must be ones it can take (a contiguous
// mask; not reserved; not the subnet's network or broadcast address); the same for a
// station with its DHCP off on a unit that reports Wi-Fi. The message names the field
// (%1) and the value (%2), and the mask (%3) for a network or broadcast address.
std::optional<CheckMessage> CheckStaticAddresses(Family family, std::span<const std::uint8_t> stored,
                                                 const PanelValues& panel);
// MSG_GATEWAY_OUTSIDE_CONFIRM when a static gateway lies outside its subnet: gateway (%2),
// address (%3) and mask (%4). Asked, not refused: some sites route that way on purpose.
std::optional<CheckMessage> GatewayQuestion(Family family, std::span<const std::uint8_t> stored,
                                            const PanelValues& panel);

// --- the password prompt ---

// The password the prompt expects: the unit's own, as its stored record reports it.
std::string DevicePassword(std::span<const std::uint8_t> stored, const CTextCodec& codec);
// MSG_DEVICE_PASSWORD_WRONG unless the typed text equals the expected one exactly
// (case-sensitive; an empty password matches an empty entry).
std::optional<CheckMessage> CheckDevicePassword(std::string_view expected, std::string_view typed);

// --- units of the device families ---

// After the prompt: the texts the user can edit must be storable in the code page and
// hold no NUL, then name, first relay address, (UB2) the two relay addresses differing,
// port given and a port (decimal digits, 1 to 65535), MAC text given and 17 characters,
// each with the family's message; a relay address without letters must be an IPv4
// address; then CheckStaticAddresses; then the family's SETT record (UB3 with its Wi-Fi
// block).
CheckOutcome BuildDeviceSave(Family family, std::span<const std::uint8_t> stored, const PanelValues& panel,
                             const CTextCodec& codec);

// --- Change Password ---

// MSG_SELECT_DEVICE for a family whose units have no password.
std::optional<CheckMessage> CheckPasswordFamily(Family family);
// The dialog's apply: the current password as the unit reported it, the new one typed
// twice alike, storable in the code page without a NUL, and at most 15 bytes there.
std::optional<CheckMessage> CheckNewPassword(std::string_view expectedCurrent, std::string_view current,
                                             std::string_view typed, std::string_view retyped,
                                             const CTextCodec& codec);
// The PASS record carrying the new password to the unit whose stored record is `stored`.
Bytes BuildPasswordChange(Family family, std::span<const std::uint8_t> stored, std::string_view newPassword,
                          const CTextCodec& codec);

} // namespace orv
