/*
 * Lays out the relay set request at the fixed offsets of the relay namespace, taking the unit's
 * identity from its stored reply and the other values from the arguments.
 */
#include "core/relay_records.h"

#include <algorithm>
#include <cstring>

namespace orv {

RelaySetRequest BuildRelaySetRequest(std::span<const std::uint8_t> target, bool dhcp,
                                     std::span<const std::uint8_t, 4> ip,
                                     std::span<const std::uint8_t, 4> gateway,
                                     std::span<const std::uint8_t, 4> netmask, std::string_view nameBytes) {
    // Zero-filled first, which pads a short name. The target must hold at least 8 bytes, as its
    // MAC is read from offsets 2 to 7 unchecked.
    RelaySetRequest r{};
    r[relay::STX] = RELAY_STX;
    r[relay::COMMAND] = dhcp ? RELAY_CMD_SET_DHCP : RELAY_CMD_SET_STATIC;
    std::memcpy(&r[relay::MAC], target.data() + relay::MAC, 6);
    std::memcpy(&r[relay::IP], ip.data(), 4);
    std::memcpy(&r[relay::GATEWAY], gateway.data(), 4);
    std::memcpy(&r[relay::NETMASK], netmask.data(), 4);
    std::memcpy(&r[relay::NAME], nameBytes.data(), std::min(nameBytes.size(), relay::NAME_SIZE));
    r[relay::ETX] = RELAY_ETX;
    return r;
}

} // namespace orv
