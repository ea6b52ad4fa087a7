#include "core/list_cells.h"

#include "core/formats.h"
#include "core/ub_records.h"

namespace orv {

// The station columns repeat the titles of the unit's own.
const std::array<ListColumn, LIST_COLUMNS> LIST_COLUMN_SPEC = {{
    {"N0", 50, nullptr},
    {"Name", 100, nullptr},
    {"Mac", 120, nullptr},
    {"IP", 110, nullptr},
    {"Netmask", 110, nullptr},
    {"Gateway", 110, nullptr},
    {"DHCP", 50, nullptr},
    {"Mac", 120, "STA Mac"},
    {"IP", 110, "STA IP"},
    {"Netmask", 110, "STA Netmask"},
    {"Gateway", 110, "STA Gateway"},
    {"DHCP", 50, "STA DHCP"},
}};

namespace {
// Where the shown fields sit, per family. Relay servers put the gateway before the mask.
struct RowLayout {
    std::size_t name, nameSize, mac, ip, netmask, gateway, dhcp;
    bool dhcpSigned;
};
constexpr RowLayout RELAY_ROW{20, 16, 2, 8, 16, 12, 36, true};
constexpr RowLayout DEVICE_ROW{64, 28, 6, 12, 16, 20, 24, false};

// Station interface of UB3 devices.
constexpr std::size_t UB3_STA_MAC = 308, UB3_STA_IP = 314, UB3_STA_NETMASK = 318, UB3_STA_GATEWAY = 322,
                      UB3_STA_DHCP = 326;
} // namespace

RowCells ListRowCells(Family family, std::span<const std::uint8_t> r, std::uint32_t index,
                      const CTextCodec& codec) {
    const RowLayout& l = family == Family::Relay ? RELAY_ROW : DEVICE_ROW;
    RowCells c;
    c[0] = std::to_string(index + 1);
    // A device reports an erased name as FF FF; the list shows it empty, as the panel does.
    const auto name = r.subspan(l.name, l.nameSize);
    c[1] = family != Family::Relay && ub::ReadsAsEmpty(name) ? std::string() : codec.Decode(name);
    c[2] = MacText(r.subspan(l.mac, 6), false);
    c[3] = Ipv4Text(r.subspan(l.ip, 4));
    c[4] = Ipv4Text(r.subspan(l.netmask, 4));
    c[5] = Ipv4Text(r.subspan(l.gateway, 4));
    c[6] = l.dhcpSigned ? std::to_string(static_cast<std::int8_t>(r[l.dhcp])) : std::to_string(r[l.dhcp]);
    if (family == Family::Ub3) {
        c[7] = MacText(r.subspan(UB3_STA_MAC, 6), false);
        c[8] = Ipv4Text(r.subspan(UB3_STA_IP, 4));
        c[9] = Ipv4Text(r.subspan(UB3_STA_NETMASK, 4));
        c[10] = Ipv4Text(r.subspan(UB3_STA_GATEWAY, 4));
        c[11] = std::to_string(r[UB3_STA_DHCP]);
    }
    return c;
}

} // namespace orv
