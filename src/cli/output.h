#pragma once
// What `list` and `show` print: an aligned table for people, JSON or CSV for programs.
// Unit texts never reach a terminal as they are: a unit's name could otherwise retitle or
// recolour it. The table is for people and always filtered (core's PrintableText); JSON
// and CSV are filtered only when standard output is a terminal: into a file or a pipe
// they stay exact, for the scripts they feed.
#include "cli/options.h"
#include "core/unit_fields.h"

#include <string>
#include <vector>

namespace orv::cli {

// Whether standard output is a terminal.
bool StdoutIsTerminal();

// The columns (by default every field any row has, in field order), each as wide as its
// widest cell (Hangul and other wide characters count two), two spaces apart; a missing
// field is "-".
std::string WriteTable(const std::vector<UnitFields>& rows, std::vector<std::string_view> columns = {});
// Rows of cells as aligned columns: each as wide as its widest cell (wide characters count
// two), two spaces apart, the last unpadded and no line ending in spaces. The first row is
// the header.
std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows);
// One "field  value" line per field, for one unit.
std::string WriteFieldLines(const UnitFields& row);
// The rows as the format has them: JSON with typed values, CSV with LF line ends (for awk
// and cut). `terminal`: the text goes to a terminal (JSON and CSV then filtered too).
// `columns`: only these fields, in this order (empty: every field).
std::string Render(const std::vector<UnitFields>& rows, Format format, bool oneUnit,
                   bool terminal = StdoutIsTerminal(), const std::vector<std::string_view>& columns = {});
// Each row with only these fields, in this order.
std::vector<UnitFields> SelectColumns(const std::vector<UnitFields>& rows,
                                      const std::vector<std::string_view>& columns);

// Columns a terminal gives the text (East Asian wide characters count two).
std::size_t DisplayWidth(std::string_view utf8);

} // namespace orv::cli
