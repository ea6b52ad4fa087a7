/*
 * Reads a saved inventory from JSON or CSV text and compares two inventories unit by unit.
 * ReadInventory picks the reader, then CheckUnits fills in each unit's family and MAC from its
 * fields and refuses bad or repeated units; InventoryOf builds the same structure from rows
 * already in memory. CompareInventories pairs units by KeyOf and sorts the differences into added,
 * changed and missing. Problems in a file come back as an InventoryError value, and the exception
 * the JSON reader uses inside is caught before it returns.
 */
#include "core/inventory_diff.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

namespace orv {
namespace {

bool IsHex(char c) {
    // The cast matters: a negative char, such as a byte of a UTF-8 letter, is not a valid argument
    // for the cctype functions.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string LowerText(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

using UnitKey = std::pair<std::string, std::string>; // family, MAC key

// Units from InventoryOf have not been through CheckUnits, so a MAC that does not parse falls back
// to its lower-case text and the unit still gets a key.
UnitKey KeyOf(const InventoryUnit& u) {
    return {LowerText(u.family), MacKey(u.mac).value_or(LowerText(u.mac))};
}

// The first field of that name wins if it is repeated. The pointer is into the unit's own fields,
// and nullptr keeps "absent" apart from "empty".
const std::string* FindValue(const InventoryUnit& u, std::string_view name) {
    for (const auto& [n, v] : u.fields)
        if (n == name)
            return &v;
    return nullptr;
}

std::optional<std::string> Opt(const std::string* v) {
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

// "no" is a row's place in its list and "adapter" the PC's adapter that heard the unit:
// neither is the unit's own.
bool Compared(std::string_view name) {
    return name != "no" && name != "adapter";
}

// Collects the names of both units, those of the older one first, so that a field only one side
// has is also reported. Changes come out in that order.
std::vector<InventoryFieldChange> FieldChanges(const InventoryUnit& before, const InventoryUnit& after) {
    std::vector<std::string> names;
    for (const auto* u : {&before, &after})
        for (const auto& field : u->fields)
            if (Compared(field.first) && std::find(names.begin(), names.end(), field.first) == names.end())
                names.push_back(field.first);
    std::vector<InventoryFieldChange> out;
    for (const std::string& name : names) {
        const std::string* a = FindValue(before, name);
        const std::string* b = FindValue(after, name);
        if (name == "mac" && a && b && MacKey(*a) == MacKey(*b))
            continue; // the same MAC written another way
        // Comparing optionals makes a field that appeared or vanished a change, even when its
        // value is the empty string.
        if (Opt(a) != Opt(b))
            out.push_back({name, Opt(a), Opt(b)});
    }
    return out;
}

// ---- JSON -------------------------------------------------------------------------------

struct JsonFailure {
    InventoryError error;
};

// Reads the text in one forward pass with m_pos as the cursor. Each Read method starts on the
// first character of its item and leaves the cursor just past the last one. A reader serves one
// text, which must outlive it, because only a view is kept.
class CJsonReader {
public:
    explicit CJsonReader(std::string_view text) : m_text(text) {}

    // The whole text as an array of objects.
    InventoryFile ReadAll() {
        InventoryFile out;
        try {
            SkipBlanks();
            // Peek gives '\0' at the end of the text, so a text of blanks alone would also fail
            // here.
            if (Peek() != '[')
                Fail(InventoryProblem::NotList);
            ++m_pos;
            SkipBlanks();
            if (Peek() == ']') {
                ++m_pos;
            } else {
                for (;;) {
                    // After a comma another unit must follow, so "[{},]" fails in ReadUnit.
                    out.inventory.units.push_back(ReadUnit());
                    SkipBlanks();
                    if (Peek() == ',') {
                        ++m_pos;
                        continue;
                    }
                    Expect(']');
                    break;
                }
            }
            SkipBlanks();
            if (m_pos < m_text.size())
                Fail(InventoryProblem::Syntax);
        } catch (const JsonFailure& f) {
            // Returns a new, empty inventory: units read before the failure are dropped, never
            // handed on as a partial list.
            return {{}, f.error};
        }
        return out;
    }

private:
    [[noreturn]] void Fail(InventoryProblem problem, std::string value = {}) const {
        // A column is worked out for syntax errors only; the other problems report 0.
        const std::size_t column = problem == InventoryProblem::Syntax ? Column() : 0;
        throw JsonFailure{{problem, Line(), column, std::move(value)}};
    }
    [[noreturn]] void FailAt(InventoryProblem problem, std::size_t line, std::string value) const {
        throw JsonFailure{{problem, line, 0, std::move(value)}};
    }

    // Counted on from where it was last asked (the reader only moves forward), so a long
    // list is not counted again from its start for each unit.
    std::size_t Line() const {
        const std::size_t at = std::min(m_pos, m_text.size());
        if (at > m_countedTo) {
            m_lines +=
                static_cast<std::size_t>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(m_countedTo),
                                                    m_text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
            m_countedTo = at;
        }
        // Lines count from 1, and a newline counts only once the cursor has passed it.
        return 1 + m_lines;
    }
    std::size_t Column() const {
        const std::size_t at = std::min(m_pos, m_text.size());
        // The search starts before the cursor, so a newline under the cursor belongs to the line
        // it ends. In "[\n x" the x is at index 3 and the newline at 1, which gives column 2.
        // Columns count bytes, not characters.
        const std::size_t nl = m_text.rfind('\n', at == 0 ? 0 : at - 1);
        return nl == std::string_view::npos || (at == 0) ? at + 1 : at - nl;
    }

    // No caller accepts '\0', so the end of the text fails whichever check comes next without a
    // bounds test of its own.
    char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    void SkipBlanks() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\r' || m_text[m_pos] == '\n'))
            ++m_pos;
    }

    void Expect(char c) {
        SkipBlanks();
        if (Peek() != c)
            Fail(InventoryProblem::Syntax);
        ++m_pos;
    }

    InventoryUnit ReadUnit() {
        SkipBlanks();
        if (Peek() != '{')
            Fail(InventoryProblem::NotList);
        InventoryUnit unit;
        // Taken at the opening brace, before the cursor moves on, so that CheckUnits can later
        // point to where the unit starts.
        unit.line = Line();
        ++m_pos;
        SkipBlanks();
        if (Peek() == '}') {
            ++m_pos;
        } else {
            for (;;) {
                SkipBlanks();
                if (Peek() != '"')
                    Fail(InventoryProblem::Syntax);
                std::string name = ReadString();
                Expect(':');
                SkipBlanks();
                std::optional<std::string> value = ReadScalar(name);
                // A null leaves the field out, as an empty CSV cell does; an empty JSON string is
                // kept as a value.
                if (value)
                    unit.fields.emplace_back(std::move(name), std::move(*value));
                SkipBlanks();
                if (Peek() == ',') {
                    ++m_pos;
                    continue;
                }
                Expect('}');
                break;
            }
        }
        return unit;
    }

    // A field's value as text; nullopt for null.
    std::optional<std::string> ReadScalar(const std::string& name) {
        const char c = Peek();
        if (c == '"')
            return ReadString();
        // Units are flat, so nested values are refused, and the error names the field.
        if (c == '{' || c == '[')
            Fail(InventoryProblem::NotText, name);
        // Only the start of the text is compared. In "truex" the word is taken and the caller then
        // fails on the x, where it wants a comma or brace.
        for (std::string_view word : {"true", "false", "null"}) {
            if (m_text.substr(m_pos, word.size()) == word) {
                m_pos += word.size();
                // A flag as typed JSON has it: true and false are the 1 and 0 units report.
                if (word == "null")
                    return std::nullopt;
                return std::string(word == "true" ? "1" : "0");
            }
        }
        // A number is kept as it is written and not converted, so 1.50 stays "1.50" and does not
        // equal "1.5" in a comparison.
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() &&
               (std::isdigit(static_cast<unsigned char>(m_text[m_pos])) != 0 ||
                std::string_view("+-.eE").find(m_text[m_pos]) != std::string_view::npos))
            ++m_pos;
        if (m_pos == start)
            Fail(InventoryProblem::Syntax);
        return std::string(m_text.substr(start, m_pos - start));
    }

    unsigned ReadHex4() {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            if (!IsHex(c))
                Fail(InventoryProblem::Syntax);
            // Each digit moves the earlier ones up four bits: "00e9" gives 0, 0, 14 and then 14 *
            // 16 + 9 = 233.
            v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) != 0
                                                   ? c - '0'
                                                   : Lower(c) - 'a' + 10);
            ++m_pos;
        }
        return v;
    }

    // The range decides the length, from one to four bytes, with six bits in each byte after the
    // first. 0xE9 becomes C3 A9.
    static void PutUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::uint32_t ReadEscapedCodePoint() {
        std::uint32_t cp = ReadHex4();
        // Code points above 0xFFFF are written as two escapes, ten bits in each. D83D and DE00
        // give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && m_text.substr(m_pos, 2) == "\\u") {
            m_pos += 2;
            const std::uint32_t low = ReadHex4();
            if (low < 0xDC00 || low > 0xDFFF)
                Fail(InventoryProblem::Syntax);
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        return cp;
    }

    std::string ReadString() {
        // Callers have already seen the quote under the cursor, so it is skipped unchecked.
        ++m_pos; // the opening quote
        std::string out;
        for (;;) {
            if (m_pos >= m_text.size())
                Fail(InventoryProblem::Syntax);
            const char c = m_text[m_pos++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20) {
                // Steps back so that the error names the character itself. For a raw newline this
                // also keeps the reported line from being the next one.
                --m_pos;
                Fail(InventoryProblem::Syntax);
            }
            if (c != '\\') {
                // Other bytes are copied unchanged, so UTF-8 text passes through as it is.
                out += c;
                continue;
            }
            const char e = Peek();
            ++m_pos;
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                PutUtf8(out, ReadEscapedCodePoint());
                break;
            default:
                // Back onto the character after the backslash, or onto the end of the text if
                // there was none, for the error's position.
                --m_pos;
                Fail(InventoryProblem::Syntax);
            }
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    // m_lines is the number of newlines before m_countedTo, so the two must change together. They
    // are mutable because Line() is const and updates them.
    mutable std::size_t m_countedTo = 0;
    mutable std::size_t m_lines = 0;
};

// ---- CSV --------------------------------------------------------------------------------

struct CsvLine {
    std::vector<std::string> cells;
    // The line the record starts on. It cannot be worked out from the record's index, as blank
    // lines are skipped and quoted cells may span lines.
    std::size_t line = 0;
};

// Splits the text in one pass; m_pos and m_line move together, so each place that steps over a
// newline must also count it.
class CCsvSplitter {
public:
    explicit CCsvSplitter(std::string_view text) : m_text(text) {}

    // RFC 4180 records; LF or CRLF; a quoted cell may span lines. Blank lines are skipped.
    std::optional<InventoryError> Split(std::vector<CsvLine>& out) {
        while (m_pos < m_text.size()) {
            CsvLine record{{}, m_line};
            // The error gives the line where the record began, since an unclosed quote swallows
            // everything up to the end of the text.
            if (!ReadRecord(record.cells))
                return InventoryError{InventoryProblem::UnclosedQuote, record.line, 0, {}};
            // A blank line reads as one empty cell.
            if (record.cells.size() != 1 || !record.cells[0].empty())
                out.push_back(std::move(record));
        }
        return std::nullopt;
    }

private:
    bool ReadRecord(std::vector<std::string>& cells) {
        for (;;) {
            std::string cell;
            // A quote opens a quoted cell only as its first character; further in, it is ordinary
            // text. Whatever follows the closing quote is added to the cell by the loop below.
            if (m_pos < m_text.size() && m_text[m_pos] == '"' && !ReadQuoted(cell))
                return false;
            while (m_pos < m_text.size() && m_text[m_pos] != ',' && m_text[m_pos] != '\n')
                cell += m_text[m_pos++];
            // The carriage return is dropped only where the line or the text ends; one inside a
            // cell stays.
            if (!cell.empty() && cell.back() == '\r' && (m_pos >= m_text.size() || m_text[m_pos] == '\n'))
                cell.pop_back();
            cells.push_back(std::move(cell));
            // A comma always starts another cell, so "a," at the end of a line gives two cells,
            // the second empty.
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size()) {
                ++m_pos; // the line's end
                ++m_line;
            }
            return true;
        }
    }

    // A quoted cell's text up to its closing quote; false when it never closes.
    bool ReadQuoted(std::string& cell) {
        ++m_pos;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                // Two quotes inside a quoted cell stand for one: "a""b" reads as a"b.
                if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                    cell += '"';
                    ++m_pos;
                    continue;
                }
                return true;
            }
            if (c == '\n')
                ++m_line;
            cell += c;
        }
        return false;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
};

// The window's CSV export puts "'" before a cell a spreadsheet would run as a formula.
std::string Unguarded(std::string cell) {
    // The apostrophe goes only when the rest of the cell is text that needs the guard, so a value
    // that simply starts with an apostrophe keeps it.
    if (!cell.empty() && cell[0] == '\'' && NeedsSpreadsheetGuard(std::string_view(cell).substr(1)))
        cell.erase(0, 1);
    return cell;
}

InventoryFile ReadCsv(std::string_view text) {
    std::vector<CsvLine> lines;
    if (auto error = CCsvSplitter(text).Split(lines))
        return {{}, std::move(error)};
    if (lines.empty())
        return {{}, InventoryError{InventoryProblem::Empty, 0, 0, {}}};
    const std::vector<std::string>& header = lines.front().cells;
    InventoryFile out;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const CsvLine& l = lines[i];
        // Each row must have as many cells as the header, which also keeps the indexing by header
        // column below in range.
        if (l.cells.size() != header.size())
            return {{}, InventoryError{InventoryProblem::CellCount, l.line, 0, {}}};
        InventoryUnit unit;
        unit.line = l.line;
        for (std::size_t c = 0; c < header.size(); ++c)
            if (!l.cells[c].empty()) // an empty cell: a field this unit's family does not have
                unit.fields.emplace_back(header[c], Unguarded(l.cells[c]));
        out.inventory.units.push_back(std::move(unit));
    }
    return out;
}

// Family and MAC of every unit taken from its fields and checked; no unit twice.
std::optional<InventoryError> CheckUnits(Inventory& inventory) {
    // Maps each key to the line of its unit; only the keys decide whether a unit is a repeat.
    std::map<UnitKey, std::size_t> seen;
    for (InventoryUnit& u : inventory.units) {
        const std::string* family = FindValue(u, "family");
        const std::string* mac = FindValue(u, "mac");
        if (!family)
            return InventoryError{InventoryProblem::NoFamily, u.line, 0, {}};
        if (!FamilyFromName(LowerText(*family)))
            return InventoryError{InventoryProblem::BadFamily, u.line, 0, *family};
        if (!mac)
            return InventoryError{InventoryProblem::NoMac, u.line, 0, {}};
        if (!MacKey(*mac))
            return InventoryError{InventoryProblem::BadMac, u.line, 0, *mac};
        // Both must be set before KeyOf, which reads them rather than the fields. The family is
        // stored in lower case, the MAC as written.
        u.family = LowerText(*family);
        u.mac = *mac;
        // emplace refuses a key it already has, so the second unit is the one reported. The same
        // MAC in another family is a different key and passes.
        if (!seen.emplace(KeyOf(u), u.line).second)
            return InventoryError{InventoryProblem::Twice, u.line, 0, *mac};
    }
    return std::nullopt;
}

// The file name is asked first, so a .json file that does not hold a list is reported as such and
// not read as CSV. Other names go by the first character that is not blank.
bool LooksLikeJson(std::string_view path, std::string_view text) {
    if (path.size() >= 5 && LowerText(path.substr(path.size() - 5)) == ".json")
        return true;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '[';
}

} // namespace

// The length picks the form: 12 bare digits, or 17 characters with five separators.
// "02-00-00-00-00-0A" and "02000000000a" both give "02000000000a"; other lengths give nullopt.
std::optional<std::string> MacKey(std::string_view mac) {
    std::string key;
    if (mac.size() == 12) {
        key = mac;
    } else if (mac.size() == 17) {
        const char sep = mac[2];
        if (sep != ':' && sep != '-')
            return std::nullopt;
        for (std::size_t i = 0; i < mac.size(); ++i) {
            // In the long form the separators sit at 2, 5, 8, 11 and 14, and all must be the same
            // as the first.
            if (i % 3 == 2) {
                if (mac[i] != sep)
                    return std::nullopt;
            } else {
                key += mac[i];
            }
        }
    } else {
        return std::nullopt;
    }
    // Done on the collected key so that one check covers both forms.
    if (!std::all_of(key.begin(), key.end(), IsHex))
        return std::nullopt;
    return LowerText(key);
}

Inventory InventoryOf(const std::vector<UnitFields>& rows) {
    Inventory out;
    for (const UnitFields& row : rows) {
        InventoryUnit unit;
        for (const UnitField& f : row)
            unit.fields.emplace_back(std::string(f.name), f.value);
        // A row without a family or MAC is kept with an empty one; nothing is checked here.
        unit.family = FieldValue(row, "family").value_or(std::string());
        unit.mac = FieldValue(row, "mac").value_or(std::string());
        out.units.push_back(std::move(unit));
    }
    return out;
}

InventoryDiff CompareInventories(const Inventory& saved, const Inventory& now) {
    // The maps point into the two inventories, which stay unchanged during the call. If a key
    // occurs twice in one, emplace keeps the first unit.
    std::map<UnitKey, const InventoryUnit*> before;
    for (const InventoryUnit& u : saved.units)
        before.emplace(KeyOf(u), &u);
    std::map<UnitKey, const InventoryUnit*> after;
    for (const InventoryUnit& u : now.units)
        after.emplace(KeyOf(u), &u);

    InventoryDiff diff;
    // Walks the lists and not the maps, so added and changed units keep the order of the new
    // inventory and missing ones that of the saved.
    for (const InventoryUnit& u : now.units) {
        const auto it = before.find(KeyOf(u));
        if (it == before.end()) {
            diff.added.push_back(u);
            continue;
        }
        std::vector<InventoryFieldChange> changes = FieldChanges(*it->second, u);
        if (!changes.empty())
            diff.changed.push_back({u, std::move(changes)});
    }
    for (const InventoryUnit& u : saved.units)
        if (!after.contains(KeyOf(u)))
            diff.missing.push_back(u);
    return diff;
}

InventoryFile ReadInventory(std::string_view path, std::string_view text) {
    // The UTF-8 byte order mark has to go first, or it would hide the '[' of a list and become
    // part of the first CSV column's name.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // Tested before a reader is picked, so a blank file is reported as empty whatever its name.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return {{}, InventoryError{InventoryProblem::Empty, 0, 0, {}}};
    InventoryFile file = LooksLikeJson(path, text) ? CJsonReader(text).ReadAll() : ReadCsv(text);
    // CheckUnits runs only on a file that was read without an error, and a unit it refuses
    // discards the whole inventory.
    if (file.error)
        return file;
    if (auto error = CheckUnits(file.inventory))
        return {{}, std::move(error)};
    return file;
}

} // namespace orv
