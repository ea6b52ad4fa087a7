// Whether the process may clear the neighbour cache, from its effective capabilities.
#include "platform/arp_flush.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Feeds NetAdminInStatus made-up status texts and checks whether it reports CAP_NET_ADMIN. Only
// the CapEff line counts, and its hexadecimal value is tested for one bit: 0x1000 is 1 << 12 and
// permits, 0x2000 is 1 << 13 and does not. A missing line or an unreadable value means not
// permitted.
TEST(ArpFlushPermission, ReadsCapNetAdminFromTheEffectiveSet) {
    struct Case {
        const char* what;
        const char* status;
        bool permitted;
    };
    const Case cases[] = {
        {"a normal user", "Name:\tOrvantaDetector\nCapInh:\t0000000000000000\nCapEff:\t0000000000000000\n",
         false},
        {"root", "CapPrm:\t000001ffffffffff\nCapEff:\t000001ffffffffff\n", true},
        {"only CAP_NET_ADMIN (bit 12)", "CapEff:\t0000000000001000\n", true},
        {"CAP_NET_RAW (bit 13) is not enough", "CapEff:\t0000000000002000\n", false},
        {"permitted but not effective", "CapPrm:\t0000000000001000\nCapEff:\t0000000000000000\n", false},
        {"first line", "CapEff:\t0000000000001000", true},
        {"no such line", "Name:\tx\n", false},
        {"unreadable value", "CapEff:\tzz\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetAdminInStatus(c.status), c.permitted) << c.what;
}

} // namespace
} // namespace orv
