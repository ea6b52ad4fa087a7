#pragma once
// `orvanta set` edits a unit the way the window's panel is edited: the panel filled from
// the unit's stored record, the boxes ticked and the fields typed as the edit rules allow
// (a field they switch off is refused), then judged by the core's checks.
#include "cli/cli_texts.h"
#include "core/families.h"
#include "core/panel_values.h"
#include "core/text_codec.h"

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

// Every field `set` knows, in the order the faces list fields.
extern const std::vector<std::string_view> SETTABLE_FIELDS;
// Wi-Fi passwords: only ever given as "-" (then read without echo).
bool IsSecretField(std::string_view name);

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

// Applies the changes to the panel of the unit, as the window's edit rules allow them:
// the switches first (mode, DHCP, station, station DHCP: each decides which fields can be
// edited), then the values.
EditResult ApplyChanges(Family family, std::span<const std::uint8_t> record,
                        const std::vector<FieldChange>& changes, const CTextCodec& codec);

} // namespace orv::cli
