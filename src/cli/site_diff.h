#pragma once
// `orvanta diff`: a saved list of a site against the segment now or another saved list.
#include "cli/cli_texts.h"
#include "cli/options.h"
#include "core/inventory_diff.h"

#include <string>

namespace orv::cli {

// What is wrong with a saved list and where, for a person.
std::string InventoryErrorText(const InventoryError& error);

// The differences as an aligned table (change, family, MAC, name, then the field and its
// old and new value; one line per changed field) or as JSON. Nothing when the same.
// `terminal`: JSON going to a terminal is filtered as `list` filters it.
std::string WriteDiff(const InventoryDiff& diff, Format format, bool terminal);

int RunDiff(const Options& o);

} // namespace orv::cli
