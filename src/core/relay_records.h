#pragma once
// The relay-server records: the 37-byte get reply (RelayServerInfo), the 37-byte set
// request and the 21-byte acknowledgement.
#include "core/datagrams.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace orv {

namespace relay {
inline constexpr std::size_t STX = 0, COMMAND = 1, MAC = 2, IP = 8, GATEWAY = 12, NETMASK = 16, NAME = 20,
                             NAME_SIZE = 16, DHCP = 36, ETX = 36;
} // namespace relay

using RelayServerInfo = std::array<std::uint8_t, RELAY_INFO_SIZE>;
using RelaySetRequest = std::array<std::uint8_t, RELAY_INFO_SIZE>;

// `nameBytes` are code-page bytes; at most 16 go into the field, the rest is NUL, and
// the end byte stays 3.
RelaySetRequest BuildRelaySetRequest(std::span<const std::uint8_t> target, bool dhcp,
                                     std::span<const std::uint8_t, 4> ip,
                                     std::span<const std::uint8_t, 4> gateway,
                                     std::span<const std::uint8_t, 4> netmask, std::string_view nameBytes);

inline bool RelayDhcpOn(std::span<const std::uint8_t> info) {
    return info[relay::DHCP] == 1;
}

} // namespace orv
