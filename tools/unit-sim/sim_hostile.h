#pragma once
// The extra traffic of --dup-mac, --bad-sizes, --forge-quit and --flood: added to the
// answers to a search, sent to the searcher only, a bounded amount per search.
#include "sim_units.h"

#include <random>

namespace orv::sim {

// 02 'G' 03 for relay servers, a "FIND" record of the family's size otherwise.
bool IsSearchDatagram(Family family, std::span<const std::uint8_t> bytes);

// What the unit answers a search with.
Bytes SearchAnswer(Family family, const SimUnit& unit);

// True for a size that some datagram of the family has (a flood datagram never does).
bool IsValidDatagramSize(Family family, std::size_t size);

// `replies` holds the units' answers to a search, one per unit in unit order. Puts the bad
// sizes, the forged quit and the flood, in that order, before them, and each unit's twin
// right after its answer.
void AddHostileTraffic(const SimHostile& hostile, Family family, const std::vector<SimUnit>& units,
                       SimPeer searcher, std::mt19937& random, std::vector<SimReply>& replies);

} // namespace orv::sim
