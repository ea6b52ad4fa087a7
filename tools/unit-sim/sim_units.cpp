#include "sim_units.h"

#include "sim_relay.h"

#include <cstdio>

namespace orv::sim {

bool IsFamilySupported(Family family) {
    return family == Family::Relay;
}

const char* FamilyWord(Family family) {
    switch (family) {
    case Family::Relay:
        return "relay";
    case Family::Ub:
        return "ub";
    case Family::Ub2:
        return "ub2";
    case Family::Ub3:
        return "ub3";
    }
    return "?";
}

std::size_t NameBytes(Family family) {
    return family == Family::Relay ? relay::NAME_SIZE : 24;
}

SimUnit DefaultUnit(Family family, std::size_t index) {
    SimUnit unit;
    const std::size_t serial = index + 1;
    unit.mac = {0x02,
                0x00,
                0x00,
                static_cast<std::uint8_t>(serial >> 16),
                static_cast<std::uint8_t>(serial >> 8),
                static_cast<std::uint8_t>(serial)};
    // Host parts 1..250 keep clear of .0, .255 and the gateway at .254.
    unit.ip = {10, static_cast<std::uint8_t>(index / (250 * 256)), static_cast<std::uint8_t>(index / 250),
               static_cast<std::uint8_t>(index % 250 + 1)};
    unit.gateway = {10, 0, 0, 254};
    unit.netmask = {255, 0, 0, 0};
    static constexpr const char* PREFIX[] = {"Relay", "UB", "UB2", "UB3"};
    char name[32];
    std::snprintf(name, sizeof name, "%s-%04zu", PREFIX[Index(family)], serial);
    unit.name = name;
    return unit;
}

std::vector<SimReply> CSimUnits::HandleDatagram(std::span<const std::uint8_t> bytes, SimPeer sender) {
    std::vector<SimReply> replies;
    if (m_family == Family::Relay)
        HandleRelayDatagram(m_units, bytes, sender, replies);
    return replies;
}

} // namespace orv::sim
