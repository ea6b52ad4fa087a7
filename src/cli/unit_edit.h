#pragma once
// `orvanta set` edits a unit the way the window's panel is edited: the panel filled from
// the unit's stored record, the boxes ticked and the fields typed as the window allows
// for the unit's family (a disabled field is refused), then read into PanelValues for
// the core's checks. And afterwards: did the unit take the settings?
#include "cli/cli_texts.h"
#include "core/datagrams.h"
#include "core/families.h"
#include "core/panel_values.h"
#include "core/text_codec.h"
#include "core/unit_fields.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv::cli {

struct FieldChange {
    std::string name;
    std::string value;
    // Taken from a --from file: a field the target cannot take is skipped, not refused.
    bool fromFile = false;
};

// Every field `set` knows, in help order.
extern const std::vector<std::string_view> SETTABLE_FIELDS;
// Wi-Fi passwords: only ever given as "-" (then read without echo).
bool IsSecretField(std::string_view name);
// Fields a --from file never copies: they make a unit itself, not its configuration.
bool NeverCopied(std::string_view name);

// What the panel shows right after the unit's row is selected.
PanelValues PanelFromRecord(Family family, std::span<const std::uint8_t> record, const CTextCodec& codec);

struct EditRefusal {
    Text text;
    std::vector<std::string> args;
    bool usage = false; // bad input (an unknown field, a malformed value) rather than a refusal
};

struct EditResult {
    PanelValues panel;
    std::optional<EditRefusal> refusal;
    // Warnings about values cut to their field, as the window cuts them.
    std::vector<std::string> warnings;
};

// Applies the changes to the panel of the unit: switches first (mode, DHCP, STA mode,
// STA DHCP, in the window's order of dependence), then the values.
EditResult ApplyChanges(Family family, std::span<const std::uint8_t> record,
                        const std::vector<FieldChange>& changes, const CTextCodec& codec);

// The unit's fields as the datagram sent to it would make it report them: what a
// confirming search must find.
UnitFields FieldsAsSent(Family family, std::span<const std::uint8_t> sent, const CTextCodec& codec);

// Fields of the sent settings that differ from what the unit reported before; with DHCP
// on, the addresses it will take by DHCP are left out (the same for the station).
std::vector<std::string> ChangedFields(const UnitFields& before, const UnitFields& asSent);

// The datagram in hex, two digits a byte, space separated; the password bytes of a
// device record (the unit's password, the Wi-Fi keys) as "**".
std::string MaskedHex(Family family, std::span<const std::uint8_t> datagram);

} // namespace orv::cli
