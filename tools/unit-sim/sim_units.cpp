/*
 * Generates units with numbered default settings and answers datagrams on their behalf.
 * HandleDatagram passes each datagram to the relay or the device handler together with the units
 * to work on, and collects the replies; after a search it also lets the hostile settings add their
 * traffic. CSimUnits keeps the units between calls, so settings changed by one datagram show in
 * the answers to later ones.
 */
#include "sim_units.h"

#include "core/ub_records.h"
#include "sim_device.h"
#include "sim_hostile.h"
#include "sim_relay.h"

#include <cstdio>

namespace orv::sim {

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
    return family == Family::Relay ? relay::NAME_SIZE : ub::NAME_SIZE;
}

namespace {

// The serial fills the last three bytes, high byte first: 300 is 0x012C and gives 00:01:2C.
// `second` keeps a unit's wired and station MACs apart, since both use the same serial.
std::array<std::uint8_t, 6> SerialMac(std::uint8_t second, std::size_t serial) {
    return {0x02,
            second,
            0x00,
            static_cast<std::uint8_t>(serial >> 16),
            static_cast<std::uint8_t>(serial >> 8),
            static_cast<std::uint8_t>(serial)};
}

void AddDeviceDefaults(Family family, std::size_t index, SimUnit& unit) {
    unit.relay1 = "10.0.0.250";
    unit.port = 7000;
    unit.mode = UB_MODE_CLIENT;
    unit.password = "1234";
    if (family == Family::Ub2)
        unit.companyId = ub::COMPANY_ID_WORD;
    if (family != Family::Ub3)
        return;
    unit.wifiSupported = 1;
    unit.apEnabled = 0;
    unit.apAuth = WIFI_AUTH_WPA2;
    // Needs the name already set, so DefaultUnit must build it before calling this function.
    unit.apSsid = unit.name;
    unit.apPassword = "12345678";
    unit.staEnabled = 1;
    unit.staAuth = WIFI_AUTH_WPA2;
    unit.staSsid = "OrvantaNet";
    unit.staPassword = "12345678";
    unit.staMac = SerialMac(0x01, index + 1);
    // Kept apart from the wired addresses, in 172.16.0.0/12.
    unit.staIp = {172, static_cast<std::uint8_t>(16 + index / (250 * 256) % 16),
                  static_cast<std::uint8_t>(index / 250), static_cast<std::uint8_t>(index % 250 + 1)};
    unit.staNetmask = {255, 240, 0, 0};
    unit.staGateway = {172, 16, 0, 254};
    unit.staDhcp = 0;
}

} // namespace

SimUnit DefaultUnit(Family family, std::size_t index) {
    SimUnit unit;
    const std::size_t serial = index + 1;
    unit.mac = SerialMac(0x00, serial);
    // Host parts 1..250 keep clear of .0, .255 and the gateway at .254.
    unit.ip = {10, static_cast<std::uint8_t>(index / (250 * 256)), static_cast<std::uint8_t>(index / 250),
               static_cast<std::uint8_t>(index % 250 + 1)};
    unit.gateway = {10, 0, 0, 254};
    unit.netmask = {255, 0, 0, 0};
    static constexpr const char* PREFIX[] = {"Relay", "UB", "UB2", "UB3"};
    char name[32];
    std::snprintf(name, sizeof name, "%s-%04zu", PREFIX[Index(family)], serial);
    unit.name = name;
    if (family != Family::Relay)
        AddDeviceDefaults(family, index, unit);
    return unit;
}

CSimUnits::CSimUnits(Family family, std::vector<SimUnit> units, SimHostile hostile)
    : m_family(family), m_units(std::move(units)), m_hostile(hostile), m_random(hostile.seed) {}

std::vector<SimReply> CSimUnits::HandleDatagram(std::span<const std::uint8_t> bytes, SimPeer sender) {
    std::vector<SimReply> replies;
    // A unit that ignores requests answers them from a copy it then forgets.
    std::vector<SimUnit> ignored;
    std::vector<SimUnit>& units =
        m_hostile.ignoreSets && !IsSearchDatagram(m_family, bytes) ? ignored : m_units;
    // The copy is made only when it will be used. `units` already refers to `ignored`, so the
    // handler sees the filled copy, and any change to it ends with this call.
    if (&units == &ignored)
        ignored = m_units;
    if (m_family == Family::Relay)
        HandleRelayDatagram(units, bytes, sender, replies);
    else
        HandleDeviceDatagram(m_family, units, bytes, sender, replies, m_notes);
    if (m_hostile.Any() && IsSearchDatagram(m_family, bytes))
        AddHostileTraffic(m_hostile, m_family, m_units, sender, m_random, replies);
    return replies;
}

} // namespace orv::sim
