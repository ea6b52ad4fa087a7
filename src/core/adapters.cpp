/*
 * Formats adapters as list entries, takes the address back out of an entry, and picks an adapter
 * by address or finds it again after the list changed. The functions keep no state between calls
 * and work only on what they are given.
 */
#include "core/adapters.h"

#include <algorithm>
#include <cstdio>

namespace orv {

std::string HardwareAddressText(const std::vector<std::uint8_t>& hw) {
    std::string s;
    for (std::size_t i = 0; i < hw.size(); ++i) {
        // Two hex digits and the closing zero need three bytes, and a byte value never prints more
        // digits.
        char b[4];
        std::snprintf(b, sizeof b, "%02X", hw[i]);
        if (i > 0)
            s += ':';
        s += b;
    }
    return s;
}

std::string AdapterEntryText(const AdapterInfo& a) {
    std::string s = a.address;
    s.append("     ").append(a.description).append(" [").append(HardwareAddressText(a.hardware)).append("]");
    return s;
}

std::string AddressFromEntryText(std::string_view entry) {
    // Three spaces are enough to find the gap of five that AdapterEntryText writes after the
    // address.
    const auto pos = entry.find("   ");
    return pos == std::string_view::npos ? std::string() : std::string(entry.substr(0, pos));
}

bool CanSearchOn(const AdapterInfo& a) {
    return a.up && !a.address.empty() && a.address != "0.0.0.0";
}

AdapterChoice ChooseAdapter(const std::vector<AdapterInfo>& adapters, std::string_view wanted) {
    int selected = -1;
    for (std::size_t i = 0; i < adapters.size(); ++i)
        if (adapters[i].address == wanted)
            selected = static_cast<int>(i);
    if (selected >= 0)
        return {selected, adapters[static_cast<std::size_t>(selected)].address};
    const auto usable = std::find_if(adapters.begin(), adapters.end(), CanSearchOn);
    if (usable != adapters.end())
        return {static_cast<int>(usable - adapters.begin()), usable->address};
    return {0, adapters.empty() ? std::string() : adapters.front().address, true};
}

int FindAdapter(const std::vector<AdapterInfo>& adapters, const AdapterInfo& chosen) {
    const auto named = std::find_if(adapters.begin(), adapters.end(), [&](const AdapterInfo& a) {
        return a.description == chosen.description;
    });
    if (named != adapters.end())
        return static_cast<int>(named - adapters.begin());
    // Without hardware bytes, every other adapter lacking them would count as a match below.
    if (chosen.hardware.empty() || chosen.description.find(':') != std::string::npos)
        return -1;
    int found = -1;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        // Labels are passed over because one sharing its interface's hardware address would make
        // that interface look ambiguous.
        if (adapters[i].hardware != chosen.hardware || adapters[i].description.find(':') != std::string::npos)
            continue;
        if (found >= 0)
            return -1; // two interfaces share it (a bridge and its port): neither is surely ours
        found = static_cast<int>(i);
    }
    return found;
}

} // namespace orv
