/*
 * Judges IPv4 addresses held as 32-bit numbers. AddressHints looks at the values of one panel,
 * AddressFlags at a whole list of units; ListedAddressOf reads a unit's record into the form that
 * list takes.
 */
#include "core/address_hints.h"

#include "core/field_table.h"
#include "core/formats.h"
#include "core/static_address.h"

#include <algorithm>
#include <unordered_map>

namespace orv {

namespace {
bool Contains(const std::vector<std::uint32_t>& v, std::uint32_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
} // namespace

std::vector<AddressHint> AddressHints(std::uint32_t ip, std::uint32_t netmask, std::uint32_t gateway,
                                      const std::vector<std::uint32_t>& otherUnits,
                                      const std::vector<std::uint32_t>& pc) {
    using F = AddressHint::Field;
    using K = AddressHint::Kind;
    std::vector<AddressHint> hints;
    if (ip != 0 && Contains(otherUnits, ip))
        hints.push_back({F::Ip, K::UsedByUnit});
    if (ip != 0 && Contains(pc, ip))
        hints.push_back({F::Ip, K::UsedByPc});
    const bool maskOk = IsContiguousMask(netmask);
    if (netmask != 0 && !maskOk)
        hints.push_back({F::Netmask, K::NotContiguous});
    // Needs an address and a valid mask, so a broken mask gives its own hint and no second one
    // about the gateway.
    if (ip != 0 && netmask != 0 && maskOk && GatewayOutsideSubnet(ip, netmask, gateway))
        hints.push_back({F::Gateway, K::GatewayOutside});
    return hints;
}

ListedAddress ListedAddressOf(Family family, std::span<const std::uint8_t> record) {
    ListedAddress a;
    // A record too short for the four bytes leaves the address 0, which AddressFlags skips.
    const std::size_t at = Info(family).ipOffset;
    if (at + 4 <= record.size())
        a.ip = Ipv4Value(record.subspan(at, 4));
    // As the panel shows it: the box is ticked for a 1.
    if (const FieldSpec* dhcp = FindField(family, FieldId::Dhcp); dhcp && dhcp->offset < record.size())
        a.dhcp = record[dhcp->offset] == 1;
    return a;
}

std::vector<std::uint8_t> AddressFlags(const std::vector<ListedAddress>& units, std::uint32_t pcIp,
                                       std::uint32_t pcMask) {
    // Counting comes first so that every unit sharing an address is flagged, the first one
    // included.
    std::unordered_map<std::uint32_t, int> seen;
    for (const ListedAddress& u : units)
        if (u.ip != 0)
            ++seen[u.ip];
    std::vector<std::uint8_t> flags(units.size(), 0);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const ListedAddress& u = units[i];
        if (u.ip == 0)
            continue;
        if (seen[u.ip] > 1)
            flags[i] |= ADDRESS_SHARED;
        if (pcIp != 0 && u.ip == pcIp)
            flags[i] |= ADDRESS_IS_PC;
        // Flags add up: a unit with a shared address outside the subnet gets 1 + 4 = 5. Units on
        // DHCP are exempt from this one alone.
        if (!u.dhcp && pcIp != 0 && pcMask != 0 && !InSubnet(u.ip, pcIp, pcMask))
            flags[i] |= ADDRESS_OUTSIDE_SUBNET;
    }
    return flags;
}

} // namespace orv
