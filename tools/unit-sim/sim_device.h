#pragma once
// How the I/O devices (UB, UB2, UB3) answer on their family port: a "FIND" record gets the
// unit's "find" record; a "SETT" record for its MAC is applied when it carries the unit's
// password and acknowledged with "sett"; a "PASS" record for its MAC sets a new password and
// is acknowledged with "pass". Every record, both ways, is the family's record size.
#include "sim_units.h"

#include <string>
#include <string_view>

namespace orv::sim {

// The unit's current settings as a "find" record of the family's size; the port goes
// most significant byte first, undocumented bytes are 0.
Bytes BuildDeviceFind(Family family, const SimUnit& unit);

// `word` ("sett" or "pass") and the MAC in a zeroed record of the family's size.
Bytes BuildDeviceAck(Family family, std::string_view word, const std::array<std::uint8_t, 6>& mac);

// Refusals and the like are added to `notes`, without passwords.
void HandleDeviceDatagram(Family family, std::vector<SimUnit>& units, std::span<const std::uint8_t> bytes,
                          SimPeer sender, std::vector<SimReply>& replies, std::vector<std::string>& notes);

} // namespace orv::sim
