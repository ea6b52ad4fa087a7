#pragma once
// A commissioning plan written out: one row per unit, the unit's `mac`, optionally its
// `family` and `adapter`, and the values it should get under the field names `orvanta show`
// prints. `orvanta plan` writes it, a person may edit it, `orvanta apply` reads it back.
// CSV (a header line, RFC 4180 quoting, LF or CRLF) or JSON (an array of objects). An
// empty CSV cell, or a JSON null, leaves the field as the unit has it.
#include "cli/cli_texts.h"
#include "core/families.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::cli {

enum class PlanFormat { Csv, Json };

struct PlanRow {
    std::string mac;                                         // as written; checked as a MAC
    std::optional<Family> family;                            // the row's own, when it names one
    std::string adapter;                                     // an address or interface name; empty: any
    std::vector<std::pair<std::string, std::string>> values; // field name, value; in column order
    std::size_t line = 0; // the CSV line or the JSON entry (1-based), for messages
    bool operator==(const PlanRow&) const = default;
};

struct PlanFileError {
    Text text;
    std::vector<std::string> args;
    bool operator==(const PlanFileError&) const = default;
};

struct PlanFile {
    std::vector<PlanRow> rows;
    std::optional<PlanFileError> error; // the first thing wrong; then rows is empty
};

// JSON when the name ends in .json, CSV when in .csv; otherwise JSON when the text starts
// (after blanks and a byte-order mark) with '[' or '{', else CSV.
PlanFormat PlanFormatOf(std::string_view path, std::string_view text);

// Every row, or the first error: an unknown column (named), no mac column, a MAC, family or
// value that cannot be one, a MAC twice, a row with too many or too few cells, an unclosed
// quote, JSON that is not an array of objects.
PlanFile ParsePlanFile(std::string_view text, PlanFormat format);

// The rows with the columns mac, family, adapter and then each field in the order it first
// appears; a row without a field gets an empty cell (CSV) or no key (JSON).
std::string WritePlanFile(const std::vector<PlanRow>& rows, PlanFormat format);

} // namespace orv::cli
