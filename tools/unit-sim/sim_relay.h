#pragma once
// How a relay server answers on port 2057: a search gets its 37-byte description, a set
// request for its own MAC is applied and acknowledged with 21 bytes.
#include "core/relay_records.h"
#include "sim_units.h"

namespace orv::sim {

RelayServerInfo BuildRelayServerInfo(const SimUnit& unit);

// 02, the request's letter, 18 zero bytes, 03.
std::array<std::uint8_t, RELAY_ACK_SIZE> BuildRelaySetAck(std::uint8_t letter);

void HandleRelayDatagram(std::vector<SimUnit>& units, std::span<const std::uint8_t> bytes, SimPeer sender,
                         std::vector<SimReply>& replies);

} // namespace orv::sim
