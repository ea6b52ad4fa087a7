#pragma once
// The unit-sim command line.
#include "sim_units.h"

#include <string>
#include <vector>

namespace orv::sim {

struct SimOptions {
    Family family = Family::Relay;
    std::vector<SimUnit> units; // described units first, then the generated ones
    std::string bindAddress = "0.0.0.0";
    std::string codePage; // empty: names go out as the bytes given
    std::string logPath;
    std::string recordPath;
    bool quiet = false;
    bool help = false;
};

// Reads files named by --units. On failure `error` is a message for the user.
bool ParseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error);

std::string SimUsage();

} // namespace orv::sim
