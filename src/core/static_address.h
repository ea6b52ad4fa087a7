#pragma once
// What a unit with DHCP off can be given as its own address. Some values would make it
// unreachable or disturb the whole segment: those are refused. A gateway outside the
// subnet is only asked about, since a few sites route that way on purpose.
#include <cstdint>

namespace orv {

enum class AddressFault {
    None,
    MaskNotContiguous, // the mask's one bits are not all at the front
    Reserved,          // 0.0.0.0, 255.255.255.255, 127.x.x.x, 224.0.0.0 and above
    NetworkAddress,    // the subnet's own network address
    BroadcastAddress,  // the subnet's broadcast address
};

// True for 1...10...0 (0.0.0.0 and 255.255.255.255 included).
bool IsContiguousMask(std::uint32_t netmask);

// The first fault of a static address and mask, the mask first. Addresses are IPv4, first
// octet most significant. Subnets of 31 and 32 bits have no network or broadcast address.
AddressFault StaticAddressFault(std::uint32_t ip, std::uint32_t netmask);

// Whether `ip` lies in the subnet of `netIp` and `netmask`.
bool InSubnet(std::uint32_t ip, std::uint32_t netIp, std::uint32_t netmask);

// A gateway that is given (not 0.0.0.0) but lies outside the subnet of address and mask.
bool GatewayOutsideSubnet(std::uint32_t ip, std::uint32_t netmask, std::uint32_t gateway);

} // namespace orv
