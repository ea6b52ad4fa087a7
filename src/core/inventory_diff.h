#pragma once
// Two inventories of a site compared: which units are new, which are missing and which
// fields changed. An inventory is a list of units as `orvanta list --format json` and the
// window's JSON or CSV export write them (unit_fields.h): each unit its family, its MAC and
// its other fields as text. A unit is known by its family and MAC; the MAC compares without
// regard to case or to the separator (":" or "-"), so a list saved by hand still matches.
#include "core/unit_fields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

struct InventoryUnit {
    std::string family;                                      // "relay", "ub", "ub2", "ub3"
    std::string mac;                                         // as written
    std::vector<std::pair<std::string, std::string>> fields; // every field, in file order
    std::size_t line = 0;                                    // where the unit starts (1-based), for messages
    bool operator==(const InventoryUnit&) const = default;
};

struct Inventory {
    std::vector<InventoryUnit> units;
};

// The units a list shows now, as an inventory (each row's "family" and "mac" fields).
Inventory InventoryOf(const std::vector<UnitFields>& rows);

// A MAC as a key: the 12 hex digits in lower case without separators; nullopt when the text
// is not a MAC (6 groups of 2 hex digits split by one of ":" or "-", or 12 digits together).
std::optional<std::string> MacKey(std::string_view mac);

struct InventoryFieldChange {
    std::string name;
    std::optional<std::string> before; // nullopt: the unit had no such field
    std::optional<std::string> after;
    bool operator==(const InventoryFieldChange&) const = default;
};

struct ChangedUnit {
    InventoryUnit unit; // as it is now
    std::vector<InventoryFieldChange> changes;
    bool operator==(const ChangedUnit&) const = default;
};

struct InventoryDiff {
    std::vector<InventoryUnit> added;   // in the order of the newer inventory
    std::vector<InventoryUnit> missing; // in the order of the saved one
    std::vector<ChangedUnit> changed;   // in the order of the newer inventory
    bool Same() const { return added.empty() && missing.empty() && changed.empty(); }
};

// What changed from `saved` to `now`. Not compared: "no" (a row's place in its list: the
// same units in another order are the same site) and "adapter" (`orvanta list` names the
// PC's adapter that heard the unit; another PC hears the same site on another).
InventoryDiff CompareInventories(const Inventory& saved, const Inventory& now);

enum class InventoryProblem {
    Empty,         // no header (CSV) or nothing at all
    Syntax,        // not well-formed JSON
    NotList,       // JSON that is not an array of objects
    NotText,       // a field's value is an array or an object (`value` names the field)
    NoFamily,      // a unit without a family
    NoMac,         // a unit without a MAC
    BadFamily,     // `value` is not a family
    BadMac,        // `value` is not a MAC
    Twice,         // the unit `value` (its MAC) is listed twice
    CellCount,     // a CSV line with more or fewer cells than its header
    UnclosedQuote, // a CSV quote that never closes
};

struct InventoryError {
    InventoryProblem problem = InventoryProblem::Empty;
    std::size_t line = 0;   // 1-based; 0 for the whole file
    std::size_t column = 0; // 1-based, for Syntax; else 0
    std::string value;
    bool operator==(const InventoryError&) const = default;
};

struct InventoryFile {
    Inventory inventory;
    std::optional<InventoryError> error; // the first thing wrong; then inventory is empty
};

// Reads a saved list: JSON when the name ends in .json or the text starts (after blanks and
// a byte-order mark) with '[', otherwise CSV with a header line. A CSV cell the window's
// export guarded for spreadsheets (a leading "'") reads back as the unit's own text. JSON
// numbers and booleans read as their literal text; null as no field.
InventoryFile ReadInventory(std::string_view path, std::string_view text);

} // namespace orv
