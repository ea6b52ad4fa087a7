/*
 * Turns rows of unit fields into the text a command prints. Render picks the form: JSON and CSV
 * are handed to WriteJson and WriteCsv, while the table is laid out here. WriteTable fills a grid
 * of cells, header first, and AlignedColumns measures that grid in one pass and pads it in a
 * second. Widths are terminal columns found by decoding UTF-8, because byte counts would misalign
 * text beyond ASCII.
 */
#include "cli/output.h"

#include "core/printable_text.h"

#include <algorithm>
#include <unistd.h>

namespace orv::cli {

namespace {

// The code point of the UTF-8 sequence at s[i], advancing i past it.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    // The lead byte tells how many continuation bytes follow, and each adds six bits: EA B0 80
    // starts as A, becomes 2B0, then AC00, a Hangul syllable that Wide accepts. A sequence cut off
    // by the end of the text stops there.
    const auto c = static_cast<unsigned char>(s[i++]);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = more == 3 ? c & 0x07 : more == 2 ? c & 0x0F : more == 1 ? c & 0x1F : c;
    while (more-- > 0 && i < s.size())
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

bool Wide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6);
}

void Pad(std::string& out, std::string_view cell, std::size_t width) {
    out += cell;
    // The min keeps the unsigned subtraction from wrapping when the cell is wider than the width,
    // as with the 0 passed for a last column.
    out.append(width - std::min(width, DisplayWidth(cell)), ' ');
}

} // namespace

std::size_t DisplayWidth(std::string_view utf8) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();)
        width += Wide(NextCodePoint(utf8, i)) ? 2 : 1;
    return width;
}

std::string WriteTable(const std::vector<UnitFields>& rows, std::vector<std::string_view> columns) {
    if (columns.empty())
        columns = FieldColumns(rows);
    std::vector<std::vector<std::string>> cells;
    cells.emplace_back(columns.begin(), columns.end());
    for (const UnitFields& row : rows) {
        std::vector<std::string>& line = cells.emplace_back();
        for (std::string_view column : columns) {
            const auto v = FieldValue(row, column);
            // Filtered before the widths are measured, so the padding fits the text that is
            // printed.
            line.push_back(v ? PrintableText(*v) : "-");
        }
    }
    return AlignedColumns(cells);
}

std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; the max lets the list of widths grow but never shrink.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c)
                line += "  ";
            Pad(line, row[c], c + 1 < row.size() ? widths[c] : 0);
        }
        // An empty last cell would otherwise leave the separator and the padding before it at the
        // line's end.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + '\n';
    }
    return out;
}

std::string WriteFieldLines(const UnitFields& row) {
    std::size_t width = 0;
    for (const UnitField& f : row)
        width = std::max(width, f.name.size());
    std::string out;
    for (const UnitField& f : row) {
        std::string line;
        Pad(line, f.name, width + 2);
        line += PrintableText(f.value);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + '\n';
    }
    return out;
}

bool StdoutIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

std::string Render(const std::vector<UnitFields>& rows, Format format, bool oneUnit, bool terminal,
                   const std::vector<std::string_view>& columns) {
    switch (format) {
    case Format::Json:
        return WriteJson(columns.empty() ? rows : SelectColumns(rows, columns),
                         {.printable = terminal, .typed = true});
    case Format::Csv:
        return WriteCsv(rows, {.printable = terminal, .crlf = false, .columns = columns});
    case Format::Table:
        break;
    }
    if (oneUnit && rows.size() == 1 && columns.empty())
        return WriteFieldLines(rows[0]);
    return rows.empty() ? std::string() : WriteTable(rows, columns);
}

std::vector<UnitFields> SelectColumns(const std::vector<UnitFields>& rows,
                                      const std::vector<std::string_view>& columns) {
    std::vector<UnitFields> out;
    out.reserve(rows.size());
    for (const UnitFields& row : rows) {
        UnitFields& selected = out.emplace_back();
        // Going through the columns on the outside gives the requested order; a field the row
        // lacks is skipped, so rows can come out with different lengths.
        for (std::string_view column : columns)
            for (const UnitField& f : row)
                if (f.name == column)
                    selected.push_back(f);
    }
    return out;
}

} // namespace orv::cli
