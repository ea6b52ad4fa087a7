#pragma once
// The machine's network adapters as the adapter list and the select-adapter dialog show them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

inline constexpr std::size_t MAX_ADAPTERS = 16; // the query's fixed capacity

struct AdapterInfo {
    std::string description;
    std::string address;                // first IPv4 address, dotted; "0.0.0.0" when it has none
    std::vector<std::uint8_t> hardware; // 0 to 8 bytes
    bool up = true;                     // the link is up (administratively, and has a carrier)
    std::uint32_t netmask = 0;          // of `address`, first octet most significant; 0 unknown

    friend bool operator==(const AdapterInfo&, const AdapterInfo&) = default;
};

// "00:1A:2B:3C:4D:5E": each byte as two upper-case hex digits joined by ':'; empty for no bytes.
std::string HardwareAddressText(const std::vector<std::uint8_t>& hw);
// address, five spaces, description, " [", hardware text, "]".
std::string AdapterEntryText(const AdapterInfo& a);
// The text before the first run of three spaces; empty when there is none.
std::string AddressFromEntryText(std::string_view entry);

// Whether units can be searched for on the adapter: it is up and has an IPv4 address.
bool CanSearchOn(const AdapterInfo& a);

struct AdapterChoice {
    int index;           // entry to select; 0 when nothing matched (also when the list is empty)
    std::string address; // the address to bind to; empty when the list is empty
    // Nothing matched and no adapter can be searched on: entry 0 is only what the list shows.
    bool noneUsable = false;
};
// The last adapter whose address equals `wanted` exactly, else the first adapter that can
// be searched on (a first start must not pick a cable-less 0.0.0.0 when eth0 has an
// address), else the first adapter with noneUsable set.
AdapterChoice ChooseAdapter(const std::vector<AdapterInfo>& adapters, std::string_view wanted);

// Where `chosen` is among the adapters after they changed: an address may come and go
// (a late DHCP lease, a cable pulled), the name stays. The adapter of that name, else the
// only one with its hardware address (an interface that came back under another name);
// -1 when it is gone. An address label ("eth0:1") is known by its name alone: the
// interface it was on keeps the hardware address when the label is removed.
int FindAdapter(const std::vector<AdapterInfo>& adapters, const AdapterInfo& chosen);

} // namespace orv
