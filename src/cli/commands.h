#pragma once
// The commands of `orvanta`. Each prints its results to standard output, its errors and
// progress to standard error, and returns the exit status.
#include "cli/options.h"

namespace orv::cli {

int RunList(const Options& o);
int RunShow(const Options& o);
int RunSet(const Options& o);
int RunPasswd(const Options& o);

} // namespace orv::cli
