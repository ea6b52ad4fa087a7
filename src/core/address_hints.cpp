#include "core/address_hints.h"

#include "core/static_address.h"

#include <algorithm>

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
    if (ip != 0 && netmask != 0 && maskOk && GatewayOutsideSubnet(ip, netmask, gateway))
        hints.push_back({F::Gateway, K::GatewayOutside});
    return hints;
}

} // namespace orv
