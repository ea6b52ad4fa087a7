#pragma once
// What `list` and `show` print: an aligned table for people, JSON or CSV for programs.
#include "cli/options.h"
#include "core/unit_fields.h"

#include <string>
#include <vector>

namespace orv::cli {

// Columns in field order, each as wide as its widest cell (Hangul and other wide
// characters count two), two spaces apart; a missing field is "-".
std::string WriteTable(const std::vector<UnitFields>& rows);
// One "field  value" line per field, for one unit.
std::string WriteFieldLines(const UnitFields& row);
std::string Render(const std::vector<UnitFields>& rows, Format format, bool oneUnit);

// Columns a terminal gives the text (East Asian wide characters count two).
std::size_t DisplayWidth(std::string_view utf8);

} // namespace orv::cli
