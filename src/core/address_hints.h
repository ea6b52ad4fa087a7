#pragma once
// Hints about the addresses typed into the panel, shown while the user edits them. They
// never refuse anything: a save sends what the panel holds either way.
#include "core/families.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orv {

struct AddressHint {
    enum class Field { Ip, Netmask, Gateway };
    enum class Kind {
        UsedByUnit,     // another listed unit has this address
        UsedByPc,       // one of this PC's adapters has it
        NotContiguous,  // the mask's one bits are not all at the front
        GatewayOutside, // the gateway is not in the subnet of address and mask
    };
    Field field;
    Kind kind;
    bool operator==(const AddressHint&) const = default;
};

// Addresses are IPv4, first octet most significant; 0 counts as not given.
// `otherUnits`: the addresses of the other listed units of the family; `pc`: this PC's.
std::vector<AddressHint> AddressHints(std::uint32_t ip, std::uint32_t netmask, std::uint32_t gateway,
                                      const std::vector<std::uint32_t>& otherUnits,
                                      const std::vector<std::uint32_t>& pc);

// What the device list flags about the addresses its units report (bits of AddressFlags).
enum AddressFlag : std::uint8_t {
    ADDRESS_SHARED = 1,         // another listed unit of the family reports the same address
    ADDRESS_IS_PC = 2,          // it is the address of the adapter searched on
    ADDRESS_OUTSIDE_SUBNET = 4, // DHCP off, and not in that adapter's subnet
};

// A listed unit's reported address and whether it takes it by DHCP.
struct ListedAddress {
    std::uint32_t ip = 0;
    bool dhcp = false;
};
ListedAddress ListedAddressOf(Family family, std::span<const std::uint8_t> record);

// The flags of each unit (0.0.0.0 is no address and never flagged). `pcIp` and `pcMask`:
// the adapter searched on; 0 where unknown, which leaves out what needs it.
std::vector<std::uint8_t> AddressFlags(const std::vector<ListedAddress>& units, std::uint32_t pcIp,
                                       std::uint32_t pcMask);

} // namespace orv
