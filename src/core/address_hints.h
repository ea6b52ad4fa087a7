#pragma once
// Hints about the addresses typed into the panel, shown while the user edits them. They
// never refuse anything: a save sends what the panel holds either way.
#include <cstdint>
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

} // namespace orv
