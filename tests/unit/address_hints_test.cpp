// The hints shown while addresses are typed: each case, and what is not worth a hint.
#include "core/address_hints.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

constexpr std::uint32_t A(int a, int b, int c, int d) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}

TEST(AddressHints, EachCase) {
    using F = AddressHint::Field;
    using K = AddressHint::Kind;
    const std::vector<std::uint32_t> units = {A(192, 168, 0, 20), A(192, 168, 0, 21)};
    const std::vector<std::uint32_t> pc = {A(192, 168, 0, 2)};
    const std::uint32_t mask24 = A(255, 255, 255, 0), gw = A(192, 168, 0, 1);
    struct Case {
        const char* what;
        std::uint32_t ip, mask, gateway;
        std::vector<AddressHint> hints;
    };
    const Case cases[] = {
        {"a free address in the subnet", A(192, 168, 0, 30), mask24, gw, {}},
        {"another unit's address", A(192, 168, 0, 21), mask24, gw, {{F::Ip, K::UsedByUnit}}},
        {"this PC's address", A(192, 168, 0, 2), mask24, gw, {{F::Ip, K::UsedByPc}}},
        {"gateway in another subnet",
         A(192, 168, 0, 30),
         mask24,
         A(192, 168, 1, 1),
         {{F::Gateway, K::GatewayOutside}}},
        {"a /23 holds that gateway", A(192, 168, 0, 30), A(255, 255, 254, 0), A(192, 168, 1, 1), {}},
        {"a mask with a hole", A(192, 168, 0, 30), A(255, 0, 255, 0), gw, {{F::Netmask, K::NotContiguous}}},
        {"/32 and /0 are contiguous", A(192, 168, 0, 30), A(255, 255, 255, 255), A(192, 168, 0, 30), {}},
        {"empty fields say nothing", 0, 0, 0, {}},
        {"no gateway given", A(10, 0, 0, 5), A(255, 0, 0, 0), 0, {}},
        {"two at once",
         A(192, 168, 0, 20),
         mask24,
         A(10, 0, 0, 1),
         {{F::Ip, K::UsedByUnit}, {F::Gateway, K::GatewayOutside}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressHints(c.ip, c.mask, c.gateway, units, pc), c.hints) << c.what;
}

} // namespace
} // namespace orv
