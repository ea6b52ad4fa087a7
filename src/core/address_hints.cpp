#include "core/address_hints.h"

#include <algorithm>

namespace orv {

namespace {
bool Contains(const std::vector<std::uint32_t>& v, std::uint32_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
// 1...10...0: the complement plus one is a power of two.
bool Contiguous(std::uint32_t mask) {
    const std::uint32_t host = ~mask;
    return (host & (host + 1)) == 0;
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
    const bool maskOk = Contiguous(netmask);
    if (netmask != 0 && !maskOk)
        hints.push_back({F::Netmask, K::NotContiguous});
    if (ip != 0 && gateway != 0 && netmask != 0 && maskOk && (ip & netmask) != (gateway & netmask))
        hints.push_back({F::Gateway, K::GatewayOutside});
    return hints;
}

} // namespace orv
