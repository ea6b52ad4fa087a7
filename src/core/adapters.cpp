#include "core/adapters.h"

#include <cstdio>

namespace orv {

std::string HardwareAddressText(const std::vector<std::uint8_t>& hw) {
    std::string s;
    for (std::size_t i = 0; i < hw.size(); ++i) {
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
    const auto pos = entry.find("   ");
    return pos == std::string_view::npos ? std::string() : std::string(entry.substr(0, pos));
}

AdapterChoice ChooseAdapter(const std::vector<AdapterInfo>& adapters, std::string_view wanted) {
    int selected = -1;
    for (std::size_t i = 0; i < adapters.size(); ++i)
        if (adapters[i].address == wanted)
            selected = static_cast<int>(i);
    if (selected < 0)
        return {0, adapters.empty() ? std::string() : adapters.front().address};
    return {selected, adapters[static_cast<std::size_t>(selected)].address};
}

} // namespace orv
