// The adapter list's entry texts and which adapter the sockets end up bound to.
#include "core/adapters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv {
namespace {

// Each byte becomes exactly two digits, so 0x00 gives 00 and 0x0a gives 0A. The length is not
// fixed at six bytes: no bytes give empty text, and a single byte has no colon.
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
    // The gap is more than layout: AddressFromEntryText finds the end of the address by it, so the
    // two functions must change together.
    EXPECT_EQ(AdapterEntryText({"LAN Adapter", "192.168.0.10", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}),
              "192.168.0.10     LAN Adapter [00:1A:2B:3C:4D:5E]");
    // Without a hardware address the brackets stay, empty.
    EXPECT_EQ(AdapterEntryText({"tun0", "0.0.0.0", {}}), "0.0.0.0     tun0 []");
}

TEST(AddressFromEntryText, TextBeforeTheFirstRunOfThreeSpaces) {
    // Where no run of three spaces exists the result is empty, not the whole entry. A run at the
    // very start also gives empty text, as nothing stands before it. Runs later in the description
    // play no part, because the first one decides.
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
    // The second description has runs of three and four spaces of its own, but they lie behind the
    // separator. With an empty description the separator and the space before the bracket merge
    // into six spaces, and the cut still falls right after 0.0.0.0.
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
    // Braced initialisers are evaluated left to right, so n++ in the name takes effect before the
    // last hardware byte is read: "adapter 0" ends in byte 1. Names and hardware addresses thus
    // differ even where addresses repeat.
    for (const char* a : addresses)
        v.push_back({"adapter " + std::to_string(n++),
                     a,
                     {0x00, 0x11, 0x22, 0x33, 0x44, static_cast<std::uint8_t>(n)}});
    return v;
}

TEST(ChooseAdapter, LastExactMatchElseFirstAdapterToSearchOn) {
    const struct {
        const char* what;
        std::vector<AdapterInfo> adapters;
        const char* wanted;
        // Also 0 for an empty list, so an index of 0 does not prove that there is an adapter; the
        // empty address tells the two apart.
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
        // Nothing matched: the first adapter units can be searched on.
        {"first start, the first has no address", WithAddresses({"0.0.0.0", "10.0.0.5"}), "", 1, "10.0.0.5"},
        {"stored one gone, the first has no address", WithAddresses({"0.0.0.0", "0.0.0.0", "10.0.0.5"}),
         "192.168.0.3", 2, "10.0.0.5"},
        {"none has an address", WithAddresses({"0.0.0.0", "0.0.0.0"}), "", 0, "0.0.0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AdapterChoice choice = ChooseAdapter(c.adapters, c.wanted);
        EXPECT_EQ(choice.index, c.index);
        EXPECT_EQ(choice.address, c.address);
        // Only what was asked for, or nothing at all to search on, is taken unsearchable.
        const bool matched = std::any_of(c.adapters.begin(), c.adapters.end(),
                                         [&](const AdapterInfo& a) { return a.address == c.wanted; });
        EXPECT_EQ(choice.noneUsable,
                  !matched && std::none_of(c.adapters.begin(), c.adapters.end(), CanSearchOn));
    }
    // An adapter whose link is down is passed over as one without an address is.
    std::vector<AdapterInfo> adapters = WithAddresses({"192.168.0.3", "10.0.0.5"});
    // With both links up, this list and an empty wanted address give index 0, as a row above
    // shows, so the link state alone moves the choice to index 1.
    adapters[0].up = false;
    const AdapterChoice choice = ChooseAdapter(adapters, "");
    EXPECT_EQ(choice.index, 1);
    EXPECT_EQ(choice.address, "10.0.0.5");
    EXPECT_FALSE(choice.noneUsable);
    // Chosen by its address, it is still taken: the user picked it.
    EXPECT_EQ(ChooseAdapter(adapters, "192.168.0.3").index, 0);
}

// The adapter the user chose, found again after the machine's adapters changed.
TEST(FindAdapter, ByNameElseByTheOnlyInterfaceWithItsHardwareAddress) {
    const std::vector<std::uint8_t> hwA{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    const std::vector<std::uint8_t> hwB{0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
    const AdapterInfo eth0{"eth0", "192.168.0.10", hwA};
    const struct {
        const char* what;
        AdapterInfo chosen;
        std::vector<AdapterInfo> now;
        int index;
    } cases[] = {
        {"unchanged", eth0, {{"wlan0", "10.0.0.5", hwB}, eth0}, 1},
        {"lease came late", {"eth0", "0.0.0.0", hwA}, {{"eth0", "192.168.0.23", hwA}}, 0},
        {"lease lost", eth0, {{"eth0", "0.0.0.0", hwA}}, 0},
        {"new MAC, same name", eth0, {{"eth0", "192.168.0.10", hwB}}, 0},
        {"plugged in again under another name",
         eth0,
         {{"wlan0", "10.0.0.5", hwB}, {"eth1", "192.168.0.10", hwA}},
         1},
        {"gone", eth0, {{"wlan0", "10.0.0.5", hwB}}, -1},
        {"nothing left", eth0, {}, -1},
        {"a VPN without hardware address is known by name",
         {"tun0", "10.8.0.2", {}},
         {{"tun0", "10.8.0.6", {}}},
         0},
        {"a VPN gone", {"tun0", "10.8.0.2", {}}, {{"tun1", "10.8.0.2", {}}}, -1},
        {"label removed, its interface stays", {"eth0:1", "10.1.0.1", hwA}, {eth0}, -1},
        {"hardware address shared by two interfaces",
         eth0,
         {{"br0", "192.168.0.10", hwA}, {"eth1", "0.0.0.0", hwA}},
         -1},
        {"a label does not stand in for its interface", eth0, {{"eth1:1", "10.1.0.1", hwA}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindAdapter(c.now, c.chosen), c.index);
    }
}

} // namespace
} // namespace orv
