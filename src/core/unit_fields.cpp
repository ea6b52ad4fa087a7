/*
 * Turns one stored device record into an ordered row of named texts and writes sets of such rows
 * as CSV or JSON. UnitFieldsOf builds a row by walking FIELD_ORDER and skipping what the family
 * lacks or the record is too short to hold. WriteCsv lines rows up under shared columns, so a
 * missing field becomes an empty cell, while WriteJson gives each row just its own fields. CSV
 * values are made printable, guarded and quoted in that order; JSON texts are escaped first and
 * made printable afterwards. Nothing is kept between calls.
 */
#include "core/unit_fields.h"

#include "core/field_table.h"
#include "core/printable_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace orv {

namespace {

// Looked up by Index(family), so the order here has to follow that index.
constexpr std::array<std::string_view, 4> FAMILY_NAMES = {"relay", "ub", "ub2", "ub3"};
// The position is the stored byte: 0, 1 and 2 are UB_MODE_CLIENT, UB_MODE_STANDALONE and
// UB_MODE_SERVER.
constexpr std::array<std::string_view, 3> MODE_NAMES = {"client", "standalone", "server"};
// The position is the stored byte, from WIFI_AUTH_WPA2 (0) to WIFI_AUTH_NONE (3).
constexpr std::array<std::string_view, 4> AUTH_NAMES = {"WPA2", "WPA", "WEP", "NONE"};

// A whole number in plain digits (a leading minus allowed), as JSON writes it.
bool IsJsonInteger(std::string_view v) {
    const std::string_view digits = v.starts_with('-') ? v.substr(1) : v;
    // JSON forbids leading zeros, so "0" passes and "007" does not. Nine digits at most keep the
    // number inside a signed 32-bit integer.
    return !digits.empty() && digits.size() <= 9 && (digits == "0" || digits[0] != '0') &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A field's value as its JSON type; nullopt for a string (or a value its type cannot hold).
std::optional<std::string> TypedJsonValue(const UnitField& f) {
    const FieldSpec* field = FindAnyField(f.name);
    // "no" is tested by name because UnitFieldsOf makes it from the index, not from a field of the
    // record.
    const bool number = f.name == "no" || (field && field->kind == FieldKind::Port);
    const bool flag = field && field->kind == FieldKind::Flag;
    if (flag && (f.value == "0" || f.value == "1"))
        return f.value == "1" ? "true" : "false";
    if ((number || flag) && IsJsonInteger(f.value))
        return f.value;
    // An empty port text ends up here too and is written as "", since JSON has no empty number.
    return std::nullopt;
}

} // namespace

std::string_view FamilyName(Family family) {
    return FAMILY_NAMES[Index(family)];
}

// The match is exact and case-sensitive: "ub2" is found, "UB2" gives nullopt.
std::optional<Family> FamilyFromName(std::string_view name) {
    for (Family f : ALL_FAMILIES)
        if (FAMILY_NAMES[Index(f)] == name)
            return f;
    return std::nullopt;
}

std::string ModeText(std::uint8_t mode) {
    return mode < MODE_NAMES.size() ? std::string(MODE_NAMES[mode]) : std::to_string(mode);
}

// WIFI_AUTH_NO_CHOICE (0xFF) lies past the table and so gives an empty text.
std::string AuthText(std::uint8_t index) {
    return index < AUTH_NAMES.size() ? std::string(AUTH_NAMES[index]) : std::string();
}

UnitFields UnitFieldsOf(Family family, std::span<const std::uint8_t> r, std::uint32_t index,
                        const CTextCodec& codec) {
    UnitFields out;
    out.push_back({"no", std::to_string(index + 1)});
    out.push_back({"family", std::string(FamilyName(family))});
    for (FieldId id : FIELD_ORDER) {
        const FieldSpec* f = FindField(family, id);
        // The size test keeps reads inside the record: a 28-byte field at offset 128 needs 156
        // bytes, so a 128-byte record gets no such entry rather than a partial one.
        if (f && f->shown && f->offset + f->size <= r.size())
            out.push_back({f->name, ShowField(family, *f, r, RecordForm::Reply, codec)});
    }
    return out;
}

// The first match wins if a name occurs twice. A field that is present but empty returns an empty
// string, not nullopt, and FieldColumns relies on that difference to keep its column.
std::optional<std::string> FieldValue(const UnitFields& row, std::string_view name) {
    for (const UnitField& f : row)
        if (f.name == name)
            return f.value;
    return std::nullopt;
}

bool NeedsSpreadsheetGuard(std::string_view v) {
    // Tested before the blanks are skipped, because the search below would step over a leading tab
    // or CR.
    if (!v.empty() && (v[0] == '\t' || v[0] == '\r'))
        return true;
    // Spreadsheets trim leading blanks before they look for a formula: " -1+cmd|..." runs.
    const std::size_t first = v.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos)
        return false;
    const std::string_view rest = v.substr(first);
    if (rest[0] == '=' || rest[0] == '+' || rest[0] == '-' || rest[0] == '@')
        return true;
    // Their full-width forms (U+FF1D, U+FF0B, U+FF0D, U+FF20) start formulas in East Asian input.
    for (std::string_view wide : {"\xEF\xBC\x9D", "\xEF\xBC\x8B", "\xEF\xBC\x8D", "\xEF\xBC\xA0"})
        if (rest.starts_with(wide))
            return true;
    return false;
}

std::string SpreadsheetText(std::string_view value) {
    std::string cell;
    cell.reserve(value.size() + 1);
    if (NeedsSpreadsheetGuard(value))
        cell += '\'';
    cell.append(value.data(), value.size());
    return cell;
}

std::string SpreadsheetCopyCell(std::string_view value) {
    // The guard has to run before the replacement: "\tx" becomes "' x", whereas replacing first
    // would leave " x" and hide the tab from it.
    std::string cell = SpreadsheetText(value);
    for (char& c : cell)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return cell;
}

std::string CsvCell(std::string_view value, const CsvOptions& options) {
    const std::string shown = options.printable ? PrintableText(value) : std::string(value);
    // The guard judges the text after PrintableText, which is what the reader receives. Quoting
    // comes last so that the quotes also enclose the added apostrophe.
    std::string cell = options.spreadsheetSafe ? SpreadsheetText(shown) : shown;
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        // A quote inside a quoted cell is doubled: a"b is written as "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// The result holds views of the names, not copies, so the storage behind the rows' names must
// outlive it.
std::vector<std::string_view> FieldColumns(const std::vector<UnitFields>& rows) {
    std::vector<std::string_view> columns;
    for (std::string_view name : UNIT_FIELD_NAMES)
        if (std::any_of(rows.begin(), rows.end(), [&](const UnitFields& r) { return FieldValue(r, name); }))
            columns.push_back(name);
    // A face's own fields (the command line's adapter, say) follow, in the order first seen.
    for (const UnitFields& r : rows)
        for (const UnitField& f : r)
            if (std::find(columns.begin(), columns.end(), f.name) == columns.end())
                columns.push_back(f.name);
    return columns;
}

std::string WriteCsv(const std::vector<UnitFields>& rows, const CsvOptions& options) {
    const std::vector<std::string_view> columns =
        options.columns.empty() ? FieldColumns(rows) : options.columns;
    std::string out;
    // Header and data rows share this, so both get the same column order, separators and line
    // ending.
    const auto line = [&](auto cellOf) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i)
                out += ',';
            out += cellOf(columns[i]);
        }
        out += options.crlf ? "\r\n" : "\n";
    };
    // Names go out without CsvCell; those in UNIT_FIELD_NAMES hold nothing that needs quoting. The
    // header is written even when there are no rows.
    line([](std::string_view name) { return std::string(name); });
    for (const UnitFields& row : rows)
        line([&](std::string_view name) { return CsvCell(FieldValue(row, name).value_or(""), options); });
    return out;
}

std::string JsonString(std::string_view value) {
    std::string out = "\"";
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is
        // signed and would pass the c < 0x20 test below.
        const auto c = static_cast<unsigned char>(value[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else if (c == 0xE2 && i + 2 < value.size() &&
                       static_cast<unsigned char>(value[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(value[i + 2]) == 0xA8 ||
                        static_cast<unsigned char>(value[i + 2]) == 0xA9)) {
                // U+2028 and U+2029 end a line in JavaScript: escaped, the output stays one line.
                out += static_cast<unsigned char>(value[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                // Skips the second and third bytes of the character; the loop's own increment
                // passes the first.
                i += 2;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string JsonStringArray(const std::vector<std::string>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + JsonString(values[i]);
    return out + "]";
}

// The separator goes before each text except the first, so an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& values, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out.append(i ? separator : std::string_view()).append(values[i]);
    return out;
}

std::string WriteJson(const std::vector<UnitFields>& rows, JsonOptions options) {
    // JsonString leaves no C0 control; what PrintableText escapes in its output is in
    // JSON's own \uNNNN form (the input is UTF-8, as the codec decodes it).
    const auto literal = [&](std::string_view v) {
        // PrintableText must come second: run first, the backslashes of its escapes would be
        // doubled by JsonString and read back as text.
        return options.printable ? PrintableText(JsonString(v)) : JsonString(v);
    };
    const auto value = [&](const UnitField& f) {
        if (options.typed)
            if (auto typed = TypedJsonValue(f))
                return *typed;
        return literal(f.value);
    };
    if (rows.empty())
        return "[]\n";
    std::string out = "[\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += "  {";
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            if (i)
                out += ", ";
            out += literal(rows[r][i].name);
            out += ": ";
            out += value(rows[r][i]);
        }
        // JSON allows no comma after the last element, so the last row closes without one.
        out += r + 1 < rows.size() ? "},\n" : "}\n";
    }
    out += "]\n";
    return out;
}

} // namespace orv
