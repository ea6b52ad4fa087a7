// The hints shown while addresses are typed: each case, and what is not worth a hint.
#include "core/address_hints.h"

#include "core/datagrams.h"
#include "core/field_table.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Packs the octets most significant first, so A(192, 168, 0, 1) is 0xC0A80001. Each is widened
// before its shift because 192 << 24 does not fit a signed 32-bit int. Nothing masks the
// arguments, so they must be 0 to 255.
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

// What the device list flags: each unit's flags given the units listed with it and the
// adapter searched on.
TEST(AddressFlags, EachUnitAmongTheOthers) {
    const std::uint32_t pc = A(192, 168, 0, 2), mask24 = A(255, 255, 255, 0);
    struct Case {
        const char* what;
        std::vector<ListedAddress> units;
        std::uint32_t pcIp, pcMask;
        // One entry per unit, in the order of the units; 0 when nothing is flagged.
        std::vector<std::uint8_t> flags;
    };
    const Case cases[] = {
        {"distinct addresses in the subnet",
         {{A(192, 168, 0, 20)}, {A(192, 168, 0, 21)}},
         pc,
         mask24,
         {0, 0}},
        {"two factory-alike units and a third",
         {{A(192, 168, 0, 100)}, {A(192, 168, 0, 100)}, {A(192, 168, 0, 7)}},
         pc,
         mask24,
         {ADDRESS_SHARED, ADDRESS_SHARED, 0}},
        {"a unit with this PC's address", {{pc}}, pc, mask24, {ADDRESS_IS_PC}},
        {"outside the subnet with DHCP off", {{A(10, 0, 0, 5)}}, pc, mask24, {ADDRESS_OUTSIDE_SUBNET}},
        {"outside the subnet, but by DHCP", {{A(10, 0, 0, 5), true}}, pc, mask24, {0}},
        {"shared and outside at once",
         {{A(10, 0, 0, 5)}, {A(10, 0, 0, 5)}},
         pc,
         mask24,
         {ADDRESS_SHARED | ADDRESS_OUTSIDE_SUBNET, ADDRESS_SHARED | ADDRESS_OUTSIDE_SUBNET}},
        {"no address is no conflict", {{0}, {0}}, pc, mask24, {0, 0}},
        {"an unknown mask leaves the subnet out", {{A(10, 0, 0, 5)}}, pc, 0, {0}},
        {"no adapter: only shared addresses", {{pc}, {pc}}, 0, 0, {ADDRESS_SHARED, ADDRESS_SHARED}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressFlags(c.units, c.pcIp, c.pcMask), c.flags) << c.what;
}

TEST(AddressFlags, ReadFromTheRecordAsThePanelShowsIt) {
    // A relay server's reply: IP at 8, DHCP at its field; a UB unit's: IP at 12.
    for (Family f : {Family::Relay, Family::Ub}) {
        Bytes record(Info(f).recordSize, 0);
        const std::size_t ip = Info(f).ipOffset;
        // Four different octets, so a wrong offset or a reversed byte order changes the value
        // read.
        record[ip] = 10, record[ip + 1] = 1, record[ip + 2] = 2, record[ip + 3] = 3;
        const FieldSpec* dhcp = FindField(f, FieldId::Dhcp);
        // Ends the test on a null result, since the lines below read the offset through this
        // pointer.
        ASSERT_NE(dhcp, nullptr);
        EXPECT_EQ(ListedAddressOf(f, record).ip, A(10, 1, 2, 3));
        EXPECT_FALSE(ListedAddressOf(f, record).dhcp);
        record[dhcp->offset] = 1;
        EXPECT_TRUE(ListedAddressOf(f, record).dhcp);
        record[dhcp->offset] = 0xFF; // not a 1: the box is not ticked
        EXPECT_FALSE(ListedAddressOf(f, record).dhcp);
    }
}

} // namespace
} // namespace orv
