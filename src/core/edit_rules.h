#pragma once
// Which of a unit's fields may be edited now, and what editing one does to the panel, as
// pure functions of the family, the unit's stored record and the values typed so far.
// The window enables its controls from them; `orvanta set` refuses what they refuse.
#include "core/families.h"
#include "core/field_table.h"
#include "core/panel_values.h"
#include "core/text_codec.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace orv {

// Why a field cannot be edited now; None when it can.
enum class EditBlock : std::uint8_t {
    None,
    NotInFamily,       // the family has no such field, or never lets it be changed
    Reported,          // the unit reports it of itself (its MAC, station MAC, Wi-Fi)
    OffWhileDhcp,      // an address while DHCP is on
    OffInServerMode,   // the relay-server address and port of a server
    OffWithoutWifi,    // the Wi-Fi block of a unit that reports no Wi-Fi
    OffWithoutStation, // the station's DHCP and addresses while the station is off
    OffWhileStaDhcp,   // the station's addresses while its DHCP is on
};

EditBlock EditRule(Family family, std::span<const std::uint8_t> record, const PanelValues& panel, FieldId id);
inline bool Editable(Family family, std::span<const std::uint8_t> record, const PanelValues& panel,
                     FieldId id) {
    return EditRule(family, record, panel, id) == EditBlock::None;
}

// What the panel shows right after the unit's row is selected: the record's values, each
// text editable as EditRule says.
PanelValues PanelFromRecord(Family family, std::span<const std::uint8_t> record, const CTextCodec& codec);

// Brings the panel's editable flags in line with EditRule after a change.
void ApplyEditRules(Family family, std::span<const std::uint8_t> record, PanelValues& panel);

// Puts a typed value into the panel as the field's control takes it, then applies the
// edit rules again. A DHCP box ticked clears the addresses it gates and cleared shows the
// reported ones again; a mode button switches the relay address and port. Texts are kept
// as typed (the save's checks judge them). False when the value is not one of the kind's
// (AllowedValues says which are).
bool SetPanelField(Family family, std::span<const std::uint8_t> record, PanelValues& panel, FieldId id,
                   std::string_view value);

} // namespace orv
