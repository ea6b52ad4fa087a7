// The Wi-Fi panel's own handlers: station mode and station DHCP.
#include "core/control_ids.h"
#include "core/family_profile.h"
#include "core/formats.h"
#include "core/ub_records.h"
#include "gui/main_window.h"

namespace orv {

namespace {
constexpr std::array<int, 3> STATION_ADDRESS = {IDC_STA_IP, IDC_STA_NETMASK, IDC_STA_GATEWAY};
}

void CZRDetectorDlg::OnBnClickedStaMode() {
    // Station DHCP is not consulted: ticking station mode opens the addresses too.
    const bool on = IsChecked(IDC_STA_MODE);
    EnableControl(IDC_STA_DHCP, on);
    for (int id : STATION_ADDRESS)
        EnableControl(id, on);
}

void CZRDetectorDlg::OnBnClickedStaDhcp() {
    if (IsChecked(IDC_STA_DHCP)) {
        for (int id : STATION_ADDRESS) {
            EnableControl(id, false);
            SetIpField(id, 0);
        }
        return;
    }
    for (int id : STATION_ADDRESS)
        EnableControl(id, true);
    for (Family f : ALL_FAMILIES) {
        if (!FamilyChecked(f) || !Profile(f).hasWifi)
            continue;
        // Restore what the selected unit reported; without a record there is nothing to restore.
        if (const std::uint8_t* r = SelectedRecord(f)) {
            const std::span<const std::uint8_t> record(r, Profile(f).info.recordSize);
            SetIpField(IDC_STA_IP, Ipv4Value(ub::StaIp(record)));
            SetIpField(IDC_STA_NETMASK, Ipv4Value(ub::StaNetmask(record)));
            SetIpField(IDC_STA_GATEWAY, Ipv4Value(ub::StaGateway(record)));
        }
    }
}

} // namespace orv
