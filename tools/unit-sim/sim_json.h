#pragma once
// Just enough JSON for a units file: an array of flat objects whose values are strings,
// numbers, true/false or null. Values come back as text for ApplyUnitField; a null
// value leaves the field out.
#include "sim_unit_fields.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv::sim {

// On failure `error` names the offending position as line:column.
bool ParseUnitsJson(std::string_view text, std::vector<UnitFields>& units, std::string& error);

} // namespace orv::sim
