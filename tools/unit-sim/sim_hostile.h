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

// Datagram `index` of a flood: random bytes of a size no valid datagram of the family has
// (index 0 is the largest, MAX_FLOOD_DATAGRAM), about a third starting with the quit
// datagram's bytes and a third like an answer with a random MAC.
Bytes FloodDatagram(Family family, std::size_t index, std::mt19937& random);

// The unit with the last octet of its address plus 128: same MAC, another answer.
SimUnit Twin(const SimUnit& unit);

// `replies` holds the units' answers to a search, one per unit in unit order. Puts the bad
// sizes, the forged quit and the flood, in that order, before them, and each unit's twin
// right after its answer.
void AddHostileTraffic(const SimHostile& hostile, Family family, const std::vector<SimUnit>& units,
                       SimPeer searcher, std::mt19937& random, std::vector<SimReply>& replies);

} // namespace orv::sim
