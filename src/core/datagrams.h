#pragma once
// Building the datagrams the program sends itself (search, quit) and telling apart
// what arrives on a family socket. Layout details of the stored records live in the
// record headers; this file only needs the command bytes.
#include "core/families.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orv {

inline constexpr std::uint8_t RELAY_STX = 0x02;
inline constexpr std::uint8_t RELAY_ETX = 0x03;
inline constexpr std::uint8_t RELAY_CMD_GET = 'G';
inline constexpr std::uint8_t RELAY_CMD_SET_STATIC = 'S';
inline constexpr std::uint8_t RELAY_CMD_SET_DHCP = 'D';
inline constexpr std::uint8_t RELAY_CMD_QUIT = 'Q';

using Bytes = std::vector<std::uint8_t>;

// 02 'G' 03 for relay servers; "FIND" in a zeroed record of the family's size otherwise.
Bytes BuildSearchDatagram(Family family);
// 02 'Q' 03 for relay servers; "QUIT" in a zeroed record of the family's size otherwise.
Bytes BuildQuitDatagram(Family family);

enum class DatagramKind {
    Ignored,
    Quit,      // only acted upon when it came from 127.0.0.1
    Reply,     // relay 'G' reply or device "find": a candidate for the table
    RelayAck,  // relay 'S'/'D' acknowledgement of a set request
    DeviceAck, // "sett", "setm" or "pass": noted, nothing else
};

struct Classified {
    DatagramKind kind = DatagramKind::Ignored;
    // The command as received: 'G', 'S', 'D', 'Q' for relay servers, the four-letter word otherwise.
    std::array<char, 5> word{};
};

// `data` is what the receive buffer holds (all of it, or just the received part) and
// `received` the datagram's real length (as reported with MSG_TRUNC), which may exceed
// data.size(): such an oversized datagram is ignored like any other of a wrong size.
// `fromLoopback` is whether the sender was 127.0.0.1; a quit from anywhere else is ignored.
Classified ClassifyDatagram(Family family, std::span<const std::uint8_t> data, std::size_t received,
                            bool fromLoopback);

} // namespace orv
