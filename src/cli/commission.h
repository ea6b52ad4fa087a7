#pragma once
// `orvanta plan` and `orvanta apply`: many units of one family commissioned in one pass,
// with the checks and bytes of a single save (core/commission_plan.h) and one batch job
// that sends them one after another and confirms each (engine/commission_job.h).
#include "cli/options.h"

namespace orv::cli {

int RunPlan(const Options& o);
int RunApply(const Options& o);

} // namespace orv::cli
