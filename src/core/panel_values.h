#pragma once
// What the detail panel and the Wi-Fi panel hold at one moment, as plain values, so that
// the save and password checks never read a widget. The window reads its controls into
// one of these; tests write one directly.
#include <array>
#include <cstdint>
#include <string>

namespace orv {

// A text field as the user typed it (UTF-8), and whether the user can edit it: a
// disabled field is sent as the unit reported it and is not checked for storability.
struct PanelText {
    std::string text;
    bool editable = true;
};

struct PanelValues {
    // IPv4 fields: first octet most significant; an empty part counts 0.
    std::uint32_t ip = 0;
    std::uint32_t netmask = 0;
    std::uint32_t gateway = 0;
    bool dhcp = false;

    PanelText mac; // 1009, read-only: shows the unit's MAC
    PanelText name;
    PanelText relay1;
    PanelText relay2; // UB2
    PanelText port;
    PanelText companyId; // UB2, never shown and never sent

    // The mode buttons Client, Standalone, Server (1018-1020): which are checked.
    std::array<bool, 3> modeChecked{true, false, false};

    // UB3 Wi-Fi block. An authentication choice is its list position, -1 for none.
    bool apEnabled = false;
    int apAuth = -1;
    PanelText apSsid;
    PanelText apPassword;
    bool staEnabled = false;
    int staAuth = -1;
    PanelText staSsid;
    PanelText staPassword;
    std::uint32_t staIp = 0;
    std::uint32_t staNetmask = 0;
    std::uint32_t staGateway = 0;
    std::string staMac; // read-only: the record's own staMac is what goes out
    bool staDhcp = false;
};

// What the panel showed right after its last fill: the relay change test compares
// against it.
struct ShownValues {
    std::uint32_t ip = 0;
    std::uint32_t netmask = 0;
    std::uint32_t gateway = 0;
    bool dhcp = false;
};

} // namespace orv
