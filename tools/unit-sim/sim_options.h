#pragma once
// The unit-sim command line.
#include "sim_stream.h"
#include "sim_units.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv::sim {

// The highest --pace-mbit: 100 Gbit/s.
inline constexpr std::size_t MAX_PACE_MBIT = 100000;

struct SimOptions {
    Family family = Family::Relay;
    std::vector<SimUnit> units; // described units first, then the generated ones
    std::string bindAddress = "0.0.0.0";
    std::string codePage; // empty: texts go out as the bytes given
    std::string logPath;
    std::string recordPath;
    SimHostile hostile; // its seed is random unless --seed is given
    SimStreamOptions stream;
    bool quiet = false;
    bool timing = false; // report how long each burst of answers took
    // Space the answers of a burst as a link of this many Mbit/s would deliver them; 0:
    // back to back, as fast as the host sends.
    std::size_t paceMbit = 0;
    bool help = false;
    bool version = false;
};

// Which unit-sim this is. The tests and benchmarks build one with the hostile options
// (forged, flooding and broken traffic); the installed one has none of them, so the package
// carries no tool to flood or forge with.
enum class SimEdition { Hostile, Tame };

// Reads files named by --units. On failure `error` is a message for the user. The Tame
// edition refuses every hostile option, naming it.
bool ParseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error,
                     SimEdition edition = SimEdition::Hostile);

// --help of the edition: the tame one lists no hostile option.
std::string SimUsage(SimEdition edition = SimEdition::Hostile);

// Whether an argument is one of the hostile options.
bool IsHostileOption(std::string_view arg);

// Overwrites the password values of --unit arguments with '*' in place, so that ps and
// /proc/PID/cmdline no longer show them once the options are parsed.
void MaskSecretArguments(int argc, char** argv);

} // namespace orv::sim
