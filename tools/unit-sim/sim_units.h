#pragma once
// Simulated units of one family and how they answer what arrives on the family port.
// No sockets here: a datagram goes in, the answers come out, so the behaviour can be
// tested without a network.
#include "core/datagrams.h"
#include "core/families.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orv::sim {

// What one unit reports about itself. Every family reads only what it needs: relay servers
// the first six fields, the device families also the rest (UB2 the second relay address and
// company, UB3 the Wi-Fi block). Texts are the bytes as they go on the wire; a text longer
// than its field is cut when sent, and one that fills its field goes out without NUL.
struct SimUnit {
    std::array<std::uint8_t, 6> mac{};
    std::array<std::uint8_t, 4> ip{};
    std::array<std::uint8_t, 4> gateway{};
    std::array<std::uint8_t, 4> netmask{};
    std::string name;
    std::uint8_t dhcp = 0; // the byte reported: 1 means DHCP, any other value a fixed address

    // Device families.
    std::string relay1;
    std::uint8_t mode = 0;
    std::uint16_t port = 0;
    std::string password;  // never printed
    std::string relay2;    // UB2
    std::string companyId; // UB2

    // UB3 Wi-Fi block. Flags and authentication indices are the bytes reported.
    std::uint8_t apEnabled = 0;
    std::uint8_t apAuth = 0;
    std::string apSsid;
    std::string apPassword; // never printed
    std::uint8_t staEnabled = 0;
    std::uint8_t staAuth = 0;
    std::string staSsid;
    std::string staPassword; // never printed
    std::array<std::uint8_t, 6> staMac{};
    std::array<std::uint8_t, 4> staIp{};
    std::array<std::uint8_t, 4> staNetmask{};
    std::array<std::uint8_t, 4> staGateway{};
    std::uint8_t staDhcp = 0;
    std::uint8_t wifiSupported = 0;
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
    // Sent from the host's own non-loopback address (a forged quit must never look as if it
    // came from 127.0.0.1), not from the family socket.
    bool fromOwnAddress = false;
};

const char* FamilyWord(Family family); // "relay", "ub", "ub2", "ub3"
// How many name bytes a unit of the family can report.
std::size_t NameBytes(Family family);

// Traffic a unit sends in addition to its answers to a search, for tests of how the program
// copes with hostile or broken peers. Everything goes to the searcher only, and is bounded.
struct SimHostile {
    bool dupMac = false;    // a second answer per unit: same MAC, another address
    bool badSizes = false;  // the answer one byte short, one byte long, and an empty datagram
    bool forgeQuit = false; // the family's quit datagram from the host's non-loopback address
    std::size_t flood = 0;  // random datagrams of sizes no valid datagram has
    std::uint32_t seed = 0; // of the flood's random numbers
    // Set and password requests are acknowledged but never applied: a unit that does not
    // take new settings (not hostile traffic, so Any() leaves it out).
    bool ignoreSets = false;

    bool Any() const { return dupMac || badSizes || forgeQuit || flood > 0; }
};
inline constexpr std::size_t MAX_FLOOD = 10000;
inline constexpr std::size_t MAX_FLOOD_DATAGRAM = 1500;

// The unit generated at `index` (0-based): MAC 02:00:00 followed by index+1 in three
// bytes, address 10.x.y.z with z in 1..250, gateway 10.0.0.254, mask 255.0.0.0, and
// a numbered name such as "Relay-0001". Devices also get relay server 10.0.0.250 port
// 7000, client mode and password "1234"; UB2 the company "halvery"; UB3 Wi-Fi with a
// station interface (MAC 02:01:00 and index+1, address 172.16+.x.z, mask 255.240.0.0,
// gateway 172.16.0.254).
SimUnit DefaultUnit(Family family, std::size_t index);
inline constexpr std::size_t MAX_GENERATED_UNITS = 0xFFFFFF;

class CSimUnits {
public:
    CSimUnits(Family family, std::vector<SimUnit> units, SimHostile hostile = {});

    Family GetFamily() const { return m_family; }
    const std::vector<SimUnit>& Units() const { return m_units; }

    // Everything the units answer to one datagram, in the order it goes out; settings a
    // request carries are applied before this returns. Anything not meant for a unit gets
    // no answer.
    std::vector<SimReply> HandleDatagram(std::span<const std::uint8_t> bytes, SimPeer sender);

    // Lines worth logging about the datagrams handled since the last call (a refused
    // request, say); they never hold a password.
    std::vector<std::string> TakeNotes() { return std::exchange(m_notes, {}); }

private:
    Family m_family;
    std::vector<SimUnit> m_units;
    SimHostile m_hostile;
    std::mt19937 m_random;
    std::vector<std::string> m_notes;
};

} // namespace orv::sim
