#include "sim_relay.h"

#include <algorithm>
#include <cstring>

namespace orv::sim {

namespace {

bool IsSearch(std::span<const std::uint8_t> d) {
    return d.size() == RELAY_SHORT_SIZE && d[0] == RELAY_STX && d[1] == RELAY_CMD_GET && d[2] == RELAY_ETX;
}

bool IsSetRequest(std::span<const std::uint8_t> d) {
    return d.size() == RELAY_INFO_SIZE && d[relay::STX] == RELAY_STX &&
           (d[relay::COMMAND] == RELAY_CMD_SET_STATIC || d[relay::COMMAND] == RELAY_CMD_SET_DHCP) &&
           d[relay::ETX] == RELAY_ETX;
}

void ApplySetRequest(SimUnit& unit, std::span<const std::uint8_t> d) {
    std::memcpy(unit.ip.data(), &d[relay::IP], 4);
    std::memcpy(unit.gateway.data(), &d[relay::GATEWAY], 4);
    std::memcpy(unit.netmask.data(), &d[relay::NETMASK], 4);
    // A name that fills the field has no terminator.
    const auto* name = reinterpret_cast<const char*>(&d[relay::NAME]);
    unit.name.assign(name, strnlen(name, relay::NAME_SIZE));
    unit.dhcp = d[relay::COMMAND] == RELAY_CMD_SET_DHCP ? 1 : 0;
}

} // namespace

RelayServerInfo BuildRelayServerInfo(const SimUnit& unit) {
    RelayServerInfo info{};
    info[relay::STX] = RELAY_STX;
    info[relay::COMMAND] = RELAY_CMD_GET;
    std::memcpy(&info[relay::MAC], unit.mac.data(), 6);
    std::memcpy(&info[relay::IP], unit.ip.data(), 4);
    std::memcpy(&info[relay::GATEWAY], unit.gateway.data(), 4);
    std::memcpy(&info[relay::NETMASK], unit.netmask.data(), 4);
    std::memcpy(&info[relay::NAME], unit.name.data(), std::min(unit.name.size(), relay::NAME_SIZE));
    info[relay::DHCP] = unit.dhcp;
    return info;
}

std::array<std::uint8_t, RELAY_ACK_SIZE> BuildRelaySetAck(std::uint8_t letter) {
    std::array<std::uint8_t, RELAY_ACK_SIZE> ack{};
    ack[0] = RELAY_STX;
    ack[1] = letter;
    ack[RELAY_ACK_SIZE - 1] = RELAY_ETX;
    return ack;
}

void HandleRelayDatagram(std::vector<SimUnit>& units, std::span<const std::uint8_t> bytes, SimPeer sender,
                         std::vector<SimReply>& replies) {
    if (IsSearch(bytes)) {
        replies.reserve(replies.size() + units.size());
        for (const SimUnit& unit : units) {
            const RelayServerInfo info = BuildRelayServerInfo(unit);
            replies.push_back({sender, Bytes(info.begin(), info.end())});
        }
        return;
    }
    if (!IsSetRequest(bytes))
        return;
    // The request is broadcast: only the unit it names applies it.
    for (SimUnit& unit : units) {
        if (!std::equal(unit.mac.begin(), unit.mac.end(), &bytes[relay::MAC]))
            continue;
        ApplySetRequest(unit, bytes);
        const auto ack = BuildRelaySetAck(bytes[relay::COMMAND]);
        replies.push_back({sender, Bytes(ack.begin(), ack.end())});
    }
}

} // namespace orv::sim
