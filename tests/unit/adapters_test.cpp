// The adapter list's entry texts and which adapter the sockets end up bound to.
#include "core/adapters.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(HardwareAddressText, UpperCaseHexPairsJoinedByColons) {
    const struct {
        std::vector<std::uint8_t> hw;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{0xAB}, "AB"},
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "00:1A:2B:3C:4D:5E"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "FF:FF:FF:FF:FF:FF"},
        {{0x02, 0x00, 0x4C, 0x4F, 0x4F, 0x50, 0x0a, 0xbc}, "02:00:4C:4F:4F:50:0A:BC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HardwareAddressText(c.hw), c.text);
}

TEST(AdapterEntryText, AddressFiveSpacesDescriptionAndHardwareInBrackets) {
    EXPECT_EQ(AdapterEntryText({"LAN Adapter", "192.168.0.10", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}),
              "192.168.0.10     LAN Adapter [00:1A:2B:3C:4D:5E]");
    EXPECT_EQ(AdapterEntryText({"tun0", "0.0.0.0", {}}), "0.0.0.0     tun0 []");
}

TEST(AddressFromEntryText, TextBeforeTheFirstRunOfThreeSpaces) {
    const struct {
        const char* entry;
        const char* address;
    } cases[] = {
        {"192.168.0.10     LAN Adapter [00:1A:2B:3C:4D:5E]", "192.168.0.10"},
        {"10.0.0.5     Intel   Ethernet    Adapter [00:00:00:00:00:01]", "10.0.0.5"},
        {"10.0.0.5   x", "10.0.0.5"},
        {"10.0.0.5  two spaces only [AB]", ""},
        {"10.0.0.5 LAN Adapter [AB]", ""},
        {"   leading run", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressFromEntryText(c.entry), c.address) << '"' << c.entry << '"';
}

// What the selection handler reads back from an entry is the address it was built from,
// whatever the description holds.
TEST(AddressFromEntryText, RecoversTheAddressOfEveryEntry) {
    const AdapterInfo adapters[] = {
        {"Realtek PCIe GbE Family Controller", "192.168.0.3", {0x00, 0xE0, 0x4C, 0x68, 0x01, 0x02}},
        {"Wide   spaced    description", "10.0.0.5", {0x02}},
        {"", "0.0.0.0", {}},
    };
    for (const auto& a : adapters)
        EXPECT_EQ(AddressFromEntryText(AdapterEntryText(a)), a.address);
}

std::vector<AdapterInfo> WithAddresses(std::initializer_list<const char*> addresses) {
    std::vector<AdapterInfo> v;
    int n = 0;
    for (const char* a : addresses)
        v.push_back({"adapter " + std::to_string(n++),
                     a,
                     {0x00, 0x11, 0x22, 0x33, 0x44, static_cast<std::uint8_t>(n)}});
    return v;
}

TEST(ChooseAdapter, LastExactMatchElseFirstAdapter) {
    const struct {
        const char* what;
        std::vector<AdapterInfo> adapters;
        const char* wanted;
        int index;
        const char* address;
    } cases[] = {
        {"stored address is the second", WithAddresses({"192.168.0.3", "10.0.0.5"}), "10.0.0.5", 1,
         "10.0.0.5"},
        {"stored address is the first", WithAddresses({"192.168.0.3", "10.0.0.5"}), "192.168.0.3", 0,
         "192.168.0.3"},
        {"two adapters share the address", WithAddresses({"0.0.0.0", "10.0.0.5", "0.0.0.0"}), "0.0.0.0", 2,
         "0.0.0.0"},
        {"adapter removed", WithAddresses({"192.168.0.3", "10.0.0.5"}), "172.16.0.1", 0, "192.168.0.3"},
        {"first start, nothing stored", WithAddresses({"192.168.0.3", "10.0.0.5"}), "", 0, "192.168.0.3"},
        {"comparison is exact", WithAddresses({"192.168.0.3", "10.0.0.5"}), "10.0.0.50", 0, "192.168.0.3"},
        {"no prefix match", WithAddresses({"192.168.0.3", "10.0.0.50"}), "10.0.0.5", 0, "192.168.0.3"},
        {"no adapters", {}, "10.0.0.5", 0, ""},
        {"no adapters, nothing stored", {}, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AdapterChoice choice = ChooseAdapter(c.adapters, c.wanted);
        EXPECT_EQ(choice.index, c.index);
        EXPECT_EQ(choice.address, c.address);
    }
}

} // namespace
} // namespace orv
