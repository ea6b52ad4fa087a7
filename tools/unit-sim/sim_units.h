#pragma once
// Simulated units of one family and how they answer what arrives on the family port.
// No sockets here: a datagram goes in, the answers come out, so the behaviour can be
// tested without a network.
#include "core/datagrams.h"
#include "core/families.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orv::sim {

// What one unit reports about itself. Fields the relay servers lack are added here when
// the device families are simulated; every family reads only what it needs.
struct SimUnit {
    std::array<std::uint8_t, 6> mac{};
    std::array<std::uint8_t, 4> ip{};
    std::array<std::uint8_t, 4> gateway{};
    std::array<std::uint8_t, 4> netmask{};
    std::string name;      // bytes as they go on the wire; cut to the family's field size
    std::uint8_t dhcp = 0; // the byte reported: 1 means DHCP, any other value a fixed address
};

// IPv4 address (host order) and port of a datagram's sender or an answer's destination.
struct SimPeer {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    bool operator==(const SimPeer&) const = default;
};

struct SimReply {
    SimPeer to;
    Bytes bytes;
};

bool IsFamilySupported(Family family);
const char* FamilyWord(Family family); // "relay", "ub", "ub2", "ub3"
// How many name bytes a unit of the family can report.
std::size_t NameBytes(Family family);

// The unit generated at `index` (0-based): MAC 02:00:00 followed by index+1 in three
// bytes, address 10.x.y.z with z in 1..250, gateway 10.0.0.254, mask 255.0.0.0, and
// a numbered name such as "Relay-0001".
SimUnit DefaultUnit(Family family, std::size_t index);
inline constexpr std::size_t MAX_GENERATED_UNITS = 0xFFFFFF;

class CSimUnits {
public:
    CSimUnits(Family family, std::vector<SimUnit> units) : m_family(family), m_units(std::move(units)) {}

    Family GetFamily() const { return m_family; }
    const std::vector<SimUnit>& Units() const { return m_units; }

    // Everything the units answer to one datagram, in unit order; settings a request
    // carries are applied before this returns. Anything not meant for a unit gets no answer.
    std::vector<SimReply> HandleDatagram(std::span<const std::uint8_t> bytes, SimPeer sender);

private:
    Family m_family;
    std::vector<SimUnit> m_units;
};

} // namespace orv::sim
