/*
 * Converts commissioning plans between text and PlanRow, as CSV or JSON. On reading, the parser
 * for the format collects a row's columns as name and value pairs; TakeKeys then takes mac, family
 * and adapter out of those pairs and checks them, so both formats obey the same key rules. The
 * list of MACs seen so far is handed from row to row to catch repeats. The first error ends the
 * parse, and the rows read before it are dropped. Writing gathers the columns of all rows first,
 * since the CSV header precedes every row.
 */
#include "cli/plan_file.h"

#include "core/field_table.h"
#include "core/unit_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace orv::cli {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

std::string_view WithoutBom(std::string_view text) {
    return text.starts_with(BOM) ? text.substr(BOM.size()) : text;
}

// Six pairs of hex digits with separators at indexes 2, 5, 8, 11 and 14 make 17 characters. Each
// separator is tested on its own, so a mix of ':' and '-' passes.
bool IsMacText(std::string_view text) {
    if (text.size() != 17)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool separator = i % 3 == 2;
        if (separator ? (text[i] != ':' && text[i] != '-')
                      : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold, such as UTF-8 bytes.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The columns a plan may have: its keys and every field `show` prints. Secrets never go
// into a file.
bool KnownColumn(std::string_view name) {
    if (name == "mac" || name == "family" || name == "adapter")
        return true;
    const FieldSpec* field = FindAnyField(name);
    return field && field->shown;
}

PlanFile Fail(Text text, std::vector<std::string> args) {
    return {{}, PlanFileError{text, std::move(args)}};
}

// Takes one row's key columns; the error, if any. The value columns stay in `row.values`.
std::optional<PlanFileError> TakeKeys(PlanRow& row, std::vector<std::string>& seenMacs) {
    // The value columns gather here and replace row.values only after the key checks have passed.
    // Empty values are left out, which is how an empty CSV cell comes to mean no change.
    std::vector<std::pair<std::string, std::string>> values;
    bool hasMac = false;
    for (auto& [name, value] : row.values) {
        if (name == "mac") {
            row.mac = value;
            hasMac = !value.empty();
        } else if (name == "family") {
            if (value.empty())
                continue;
            const auto f = FamilyFromName(value);
            if (!f)
                return PlanFileError{Text::PlanBadFamily, {std::to_string(row.line), value}};
            row.family = f;
        } else if (name == "adapter") {
            row.adapter = value;
        } else if (!value.empty()) {
            values.emplace_back(name, value);
        }
    }
    if (!hasMac)
        return PlanFileError{Text::PlanNoMac, {std::to_string(row.line)}};
    if (!IsMacText(row.mac))
        return PlanFileError{Text::PlanBadMac, {std::to_string(row.line), row.mac}};
    const std::string key = Lower(row.mac);
    // Repeats are compared in lower case and with ':' only, so a MAC containing AB-CD matches one
    // containing ab:cd in the same place, while row.mac keeps its own spelling.
    std::string same = key;
    std::ranges::replace(same, '-', ':');
    if (std::ranges::find(seenMacs, same) != seenMacs.end())
        return PlanFileError{Text::PlanMacTwice, {row.mac}};
    seenMacs.push_back(same);
    row.values = std::move(values);
    return std::nullopt;
}

// One CSV record from `at`: its cells; false at an unclosed quote. `line` counts lines.
bool CsvRecord(std::string_view text, std::size_t& at, std::vector<std::string>& cells, std::size_t& line) {
    // A record starts with one empty cell, so cells.back() is valid from the first character on,
    // and a blank line yields exactly one empty cell, by which the callers recognise it.
    cells.assign(1, {});
    bool quoted = false;
    while (at < text.size()) {
        const char c = text[at++];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: "a""b" gives a"b. The second is looked
            // at before the first can be taken as the closing quote.
            if (c == '"' && at < text.size() && text[at] == '"') {
                cells.back() += '"';
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                line += c == '\n' ? 1 : 0;
                cells.back() += c;
            }
        } else if (c == '"' && cells.back().empty()) {
            // A quote opens a quoted cell only while the cell is still empty; in 5" it is an
            // ordinary character and is kept.
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else if (c == '\n') {
            ++line;
            break;
        } else if (c != '\r' || (at < text.size() && text[at] != '\n')) {
            // A '\r' gets here only when something other than '\n' follows it; the one in a CRLF,
            // or at the very end of the text, is dropped.
            cells.back() += c;
        }
    }
    return !quoted;
}

// The header's columns from `at`, lower case; the error when they cannot be a plan's.
std::optional<PlanFileError> CsvHeader(std::string_view text, std::size_t& at, std::size_t& line,
                                       std::vector<std::string>& header) {
    // Blank lines before the header are skipped.
    const auto blank = [&header] { return header.empty() || (header.size() == 1 && header[0].empty()); };
    while (at < text.size() && blank())
        if (!CsvRecord(text, at, header, line))
            return PlanFileError{Text::PlanUnclosedQuote, {std::to_string(line)}};
    if (blank())
        return PlanFileError{Text::PlanEmpty, {}};
    for (std::string& h : header) {
        // Lowering the names in place is enough for the duplicate check: with mac,MAC the first
        // turn counts 1, the second lowers MAC and counts 2.
        h = Lower(h);
        if (!KnownColumn(h))
            return PlanFileError{Text::PlanUnknownColumn, {h}};
        if (std::ranges::count(header, h) > 1)
            return PlanFileError{Text::PlanColumnTwice, {h}};
    }
    if (std::ranges::find(header, "mac") == header.end())
        return PlanFileError{Text::PlanNoMacColumn, {}};
    return std::nullopt;
}

PlanFile ParseCsv(std::string_view text) {
    std::size_t at = 0;
    std::size_t line = 1;
    std::vector<std::string> header;
    if (auto error = CsvHeader(text, at, line, header))
        return {{}, std::move(error)};
    PlanFile file;
    std::vector<std::string> seen;
    std::vector<std::string> cells;
    while (at < text.size()) {
        const std::size_t start = line;
        if (!CsvRecord(text, at, cells, line))
            return Fail(Text::PlanUnclosedQuote, {std::to_string(start)});
        if (cells.size() == 1 && cells[0].empty())
            continue; // a blank line
        // With a wrong number of cells, values could land under the wrong column; the loop below
        // also relies on equal sizes when it indexes `cells`.
        if (cells.size() != header.size())
            return Fail(Text::PlanCellCount,
                        {std::to_string(start), std::to_string(cells.size()), std::to_string(header.size())});
        PlanRow row;
        row.line = start;
        for (std::size_t i = 0; i < header.size(); ++i)
            row.values.emplace_back(header[i], cells[i]);
        if (auto error = TakeKeys(row, seen))
            return {{}, std::move(error)};
        file.rows.push_back(std::move(row));
    }
    if (file.rows.empty())
        return Fail(Text::PlanEmpty, {});
    return file;
}

// A JSON number as a person would have typed it: whole numbers in digits, others as written.
std::string NumberText(double value) {
    // Whole numbers below this magnitude are exact in a double and fit a long long, so the cast
    // loses nothing: 1500.0 becomes "1500", where std::to_string on the double itself would give
    // "1500.000000".
    constexpr double EXACT_LIMIT = 9007199254740992.0; // 2^53
    if (std::trunc(value) == value && std::fabs(value) < EXACT_LIMIT)
        return std::to_string(static_cast<long long>(value));
    return QString::number(value, 'g', std::numeric_limits<double>::max_digits10).toStdString();
}

// One entry's columns into `row.values`; the error when one cannot be a plan's.
std::optional<PlanFileError> JsonRow(const QJsonObject& object, PlanRow& row) {
    const std::string at = std::to_string(row.line);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string name = Lower(it.key().toStdString());
        if (!KnownColumn(name))
            return PlanFileError{Text::PlanUnknownColumn, {name}};
        const QJsonValue v = it.value();
        // A null adds no pair, so the field is left alone. The name has been checked by then, so
        // an unknown column is an error even when its value is null.
        if (v.isNull())
            continue;
        if (!v.isString() && !v.isDouble() && !v.isBool())
            return PlanFileError{Text::PlanBadValue, {at, name}};
        // Everything becomes text here, true as "1" and false as "0", so that TakeKeys handles
        // JSON and CSV rows alike.
        row.values.emplace_back(name, v.isString()   ? v.toString().toStdString()
                                      : v.isDouble() ? NumberText(v.toDouble())
                                                     : std::string(v.toBool() ? "1" : "0"));
    }
    return std::nullopt;
}

PlanFile ParseJson(std::string_view text) {
    QJsonParseError parseError{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Fail(Text::PlanBadJson, {parseError.errorString().toStdString()});
    // A lone object is read as a plan with one row. An empty array leaves no rows and ends in
    // PlanEmpty below.
    QJsonArray entries;
    if (doc.isArray())
        entries = doc.array();
    else if (doc.isObject())
        entries.append(doc.object());
    PlanFile file;
    std::vector<std::string> seen;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        PlanRow row;
        row.line = static_cast<std::size_t>(i + 1);
        if (!entries.at(i).isObject())
            return Fail(Text::PlanNotObjects, {std::to_string(row.line)});
        if (auto error = JsonRow(entries.at(i).toObject(), row))
            return {{}, std::move(error)};
        if (auto error = TakeKeys(row, seen))
            return {{}, std::move(error)};
        file.rows.push_back(std::move(row));
    }
    if (file.rows.empty())
        return Fail(Text::PlanEmpty, {});
    return file;
}

std::string CsvCell(std::string_view value) {
    // An unquoted comma or line break would split the cell when read back. A quote inside is
    // doubled, so a"b is written as "a""b", which CsvRecord turns back into a"b.
    const bool quote = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!quote)
        return std::string(value);
    std::string out = "\"";
    for (const char c : value)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

std::vector<std::string> ColumnsOf(const std::vector<PlanRow>& rows) {
    std::vector<std::string> columns = {"mac", "family", "adapter"};
    for (const PlanRow& row : rows)
        for (const auto& [name, value] : row.values)
            if (std::ranges::find(columns, name) == columns.end())
                columns.push_back(name);
    return columns;
}

std::string CellOf(const PlanRow& row, const std::string& column) {
    if (column == "mac")
        return row.mac;
    if (column == "family")
        return row.family ? std::string(FamilyName(*row.family)) : std::string();
    if (column == "adapter")
        return row.adapter;
    for (const auto& [name, value] : row.values)
        if (name == column)
            return value;
    // A field the row lacks becomes an empty cell, which TakeKeys drops again on reading.
    return {};
}

// The mac and adapter count as present even when empty, so each JSON entry carries both keys; an
// empty adapter reads back as empty.
bool HasCell(const PlanRow& row, const std::string& column) {
    if (column == "mac" || column == "adapter")
        return true;
    if (column == "family")
        return row.family.has_value();
    return std::ranges::any_of(row.values, [&](const auto& v) { return v.first == column; });
}

std::string WriteCsv(const std::vector<PlanRow>& rows, const std::vector<std::string>& columns) {
    std::string out;
    for (std::size_t i = 0; i < columns.size(); ++i)
        out += (i ? "," : "") + columns[i];
    out += '\n';
    for (const PlanRow& row : rows) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            out += (i ? "," : "") + CsvCell(CellOf(row, columns[i]));
        out += '\n';
    }
    return out;
}

std::string WriteJson(const std::vector<PlanRow>& rows, const std::vector<std::string>& columns) {
    std::string out = "[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",\n  {" : "\n  {";
        bool first = true;
        for (const std::string& column : columns) {
            if (!HasCell(rows[r], column))
                continue;
            // Values are written as JSON strings, numbers included. JsonRow takes strings
            // unchanged, so a value such as 007 keeps its zeros.
            out += (first ? "" : ", ") + JsonString(column) + ": " + JsonString(CellOf(rows[r], column));
            first = false;
        }
        out += "}";
    }
    return out + (rows.empty() ? "]\n" : "\n]\n");
}

} // namespace

PlanFormat PlanFormatOf(std::string_view path, std::string_view text) {
    const std::string name = Lower(std::string(path));
    if (name.ends_with(".json"))
        return PlanFormat::Json;
    if (name.ends_with(".csv"))
        return PlanFormat::Csv;
    // The content decides only when the name has neither ending. The mark must go first, or it
    // would be taken for the first character that is not blank.
    text = WithoutBom(text);
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (text[first] == '[' || text[first] == '{') ? PlanFormat::Json
                                                                                         : PlanFormat::Csv;
}

PlanFile ParsePlanFile(std::string_view text, PlanFormat format) {
    text = WithoutBom(text);
    return format == PlanFormat::Json ? ParseJson(text) : ParseCsv(text);
}

std::string WritePlanFile(const std::vector<PlanRow>& rows, PlanFormat format) {
    const std::vector<std::string> columns = ColumnsOf(rows);
    return format == PlanFormat::Csv ? WriteCsv(rows, columns) : WriteJson(rows, columns);
}

} // namespace orv::cli
