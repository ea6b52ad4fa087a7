#pragma once
// One stored unit as named text fields, the way the window's list and panel show it, and
// the CSV and JSON writers that export them. The names are stable: scripts, the window's
// export and the command-line tool all use them (README.md, "Export fields").
// Passwords are never among the fields.
#include "core/families.h"
#include "core/text_codec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct UnitField {
    std::string_view name; // one of UNIT_FIELD_NAMES
    std::string value;
    bool operator==(const UnitField&) const = default;
};
using UnitFields = std::vector<UnitField>;

// Every field name in the order rows list them; a family has a subset, in this order.
inline constexpr std::string_view UNIT_FIELD_NAMES[] = {
    "no",     "family",   "name",     "mac",     "ip",     "netmask",     "gateway",     "dhcp",
    "relay1", "relay2",   "port",     "mode",    "wifi",   "ap",          "ap-auth",     "ap-ssid",
    "sta",    "sta-auth", "sta-ssid", "sta-mac", "sta-ip", "sta-netmask", "sta-gateway", "sta-dhcp",
};

// "relay", "ub", "ub2", "ub3".
std::string_view FamilyName(Family family);
std::optional<Family> FamilyFromName(std::string_view name);

// "client", "standalone", "server"; another byte as its number.
std::string ModeText(std::uint8_t mode);
// "WPA2", "WPA", "WEP", "NONE"; empty for an index the choice lists do not have.
std::string AuthText(std::uint8_t index);

// The fields of record `index` (0-based; "no" shows index + 1) of a family's table.
// Texts are decoded from the device code page; erased texts (FF FF) read as empty where
// the window reads them so.
UnitFields UnitFieldsOf(Family family, std::span<const std::uint8_t> record, std::uint32_t index,
                        const CTextCodec& codec);

// The value of a named field; nullopt when the row has no such field.
std::optional<std::string> FieldValue(const UnitFields& row, std::string_view name);

// For spreadsheets, which run a cell as a formula when it starts with one of = + - @
// (after blanks, which they trim), or with a tab or a carriage return: such a cell gets a
// leading "'", so it stays text. Every face that hands unit texts to a spreadsheet (CSV
// export, copied rows) guards them with this.
bool NeedsSpreadsheetGuard(std::string_view value);
std::string SpreadsheetText(std::string_view value);
// One cell of tab-separated rows for the clipboard: guarded as above, and its tabs, CRs
// and LFs turned into spaces so the cell can split neither its row nor its line (pasting
// spreadsheets and editors agree on plain tab-separated text, not on quoting in it).
std::string SpreadsheetCopyCell(std::string_view value);

struct CsvOptions {
    // Guard every cell with SpreadsheetText. Off, the cells are exact, for programs.
    bool spreadsheetSafe = false;
    // For a terminal: every cell through PrintableText.
    bool printable = false;
    // CRLF, as spreadsheets expect; off, LF alone, for line-oriented tools (awk, cut).
    bool crlf = true;
    // The columns, in this order; empty: every field any row has, as below.
    std::vector<std::string_view> columns = {};
};

// Every field name any row has: in UNIT_FIELD_NAMES order, then any other names in the order
// first seen.
std::vector<std::string_view> FieldColumns(const std::vector<UnitFields>& rows);

// One CSV cell: quoted (RFC 4180) when it holds a comma, a quote, CR or LF.
std::string CsvCell(std::string_view value, CsvOptions options = {});
// A header row of the columns (by default FieldColumns), then one line per row, a missing
// field empty.
std::string WriteCsv(const std::vector<UnitFields>& rows, CsvOptions options = {});

// A JSON string literal with quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view value);
// The texts as one JSON array of strings.
std::string JsonStringArray(const std::vector<std::string>& values);
// The texts one after another, `separator` between two.
std::string Joined(const std::vector<std::string>& values, std::string_view separator);
struct JsonOptions {
    // For a terminal: C1 and the other characters PrintableText escapes written as \uNNNN
    // too. The JSON stays valid and reads back the same values.
    bool printable = false;
    // Values as their JSON types: "no" and ports as numbers, flags (dhcp, wifi, ...) as
    // true/false (a flag byte other than 0 or 1 as its number); everything else, addresses
    // and MACs included, as strings. Off, every value is a string.
    bool typed = false;
};
// One array of objects, one object per row with its own fields in order.
std::string WriteJson(const std::vector<UnitFields>& rows, JsonOptions options = {});

} // namespace orv
