/*
 * Checks an address, mask and gateway with plain bit arithmetic, keeping no state.
 */
#include "core/static_address.h"

namespace orv {

namespace {
constexpr std::uint32_t LOOPBACK_NET = 0x7F000000; // 127.0.0.0/8
constexpr std::uint32_t LOOPBACK_MASK = 0xFF000000;
constexpr std::uint32_t MULTICAST_START = 0xE0000000;     // 224.0.0.0: multicast, then reserved
constexpr std::uint32_t POINT_TO_POINT_MASK = 0xFFFFFFFE; // /31 and /32 use every address
} // namespace

bool IsContiguousMask(std::uint32_t netmask) {
    // The complement plus one is a power of two (or zero).
    const std::uint32_t host = ~netmask;
    return (host & (host + 1)) == 0;
}

AddressFault StaticAddressFault(std::uint32_t ip, std::uint32_t netmask) {
    if (!IsContiguousMask(netmask))
        return AddressFault::MaskNotContiguous;
    if (ip == 0 || (ip & LOOPBACK_MASK) == LOOPBACK_NET || ip >= MULTICAST_START)
        return AddressFault::Reserved;
    // Must come before the host-part tests: under /32 the host part is always 0, so every address
    // would look like a network address.
    if (netmask >= POINT_TO_POINT_MASK)
        return AddressFault::None;
    if ((ip & ~netmask) == 0)
        return AddressFault::NetworkAddress;
    if ((ip & ~netmask) == ~netmask)
        return AddressFault::BroadcastAddress;
    return AddressFault::None;
}

bool InSubnet(std::uint32_t ip, std::uint32_t netIp, std::uint32_t netmask) {
    return (ip & netmask) == (netIp & netmask);
}

bool GatewayOutsideSubnet(std::uint32_t ip, std::uint32_t netmask, std::uint32_t gateway) {
    return gateway != 0 && !InSubnet(gateway, ip, netmask);
}

} // namespace orv
