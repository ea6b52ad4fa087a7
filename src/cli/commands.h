#pragma once
// The commands of `orvanta`. Each prints its results to standard output, its errors and
// progress to standard error, and returns the exit status.
#include "cli/options.h"
#include "core/unit_fields.h"

#include <optional>
#include <vector>

namespace orv::cli {

int RunList(const Options& o);
// The units that answer a search as `list` makes it, each warned about as `list` does;
// nullopt when the search could not start (exitCode then says why).
std::optional<std::vector<UnitFields>> SearchUnits(const Options& o, int& exitCode);
int RunShow(const Options& o);
int RunSet(const Options& o);
int RunPasswd(const Options& o);
// The adapters --adapter can name: what the completion offers.
int RunAdapters(const Options& o);

} // namespace orv::cli
