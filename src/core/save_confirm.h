#pragma once
// Whether a unit took the settings sent to it: after a save the program searches again and
// compares the unit's new answer with the record it sent. A field counts only when the
// record sent changed it; texts compare up to their end, as the unit reports them; with
// DHCP on, the addresses the DHCP server gives (address, mask, gateway) are not compared,
// only the DHCP flag. Wi-Fi keys compare like texts (they are never shown).
#include "core/families.h"
#include "core/text_codec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv {

struct SaveConfirmation {
    enum class Outcome { Confirmed, NotFound, Differs };
    Outcome outcome = Outcome::NotFound;
    // Differs: the names of the fields that did not read back as sent, in record order.
    std::vector<std::string> differing;
};

// `before` is the unit's stored answer the save started from, `sent` the set record that
// went out (a relay server's set request, or a device's SETT record), `after` the unit's
// answer to the search that followed, or an empty span when it did not answer.
SaveConfirmation ConfirmSave(Family family, std::span<const std::uint8_t> before,
                             std::span<const std::uint8_t> sent, std::span<const std::uint8_t> after);

// After a password change: the unit answered and reports the password of the PASS record
// `sent` (compared up to its end; the differing field is "password").
SaveConfirmation ConfirmPasswordChange(std::span<const std::uint8_t> sent,
                                       std::span<const std::uint8_t> after);

// One field a save changes, with its value before and as sent, shown as the list and the
// export show them (addresses dotted, flags 0/1, modes and authentications by name, texts
// decoded). A secret (a password, a Wi-Fi key) has neither value: only that it changed.
struct FieldChange {
    std::string field;
    std::optional<std::string> before;
    std::optional<std::string> after;
    bool operator==(const FieldChange&) const = default;
};

// The fields `sent` changes against `before`, in record order (the same names as
// ConfirmSave's), with their values, for the save log.
std::vector<FieldChange> ChangedValues(Family family, std::span<const std::uint8_t> before,
                                       std::span<const std::uint8_t> sent, const CTextCodec& codec);

} // namespace orv
