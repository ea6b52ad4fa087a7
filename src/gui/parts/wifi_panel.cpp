/*
 * Moves a unit's Wi-Fi settings from its raw record into the dialog's access point and station
 * controls, and empties, enables or disables those controls. Fill decodes the texts with the
 * panel's codec and leaves the three station addresses to SetStationAddresses, which the DHCP
 * handler also uses to bring them back. The panel keeps no record: both work on the span passed
 * with the call.
 */
#include "gui/parts/wifi_panel.h"

#include "core/formats.h"
#include "core/text_codec.h"
#include "core/ub_records.h"
#include "gui/base/dialog_base.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"

#include <QComboBox>
#include <array>

namespace orv {

namespace {
constexpr std::array<int, 3> STATION_ADDRESS = {IDC_STA_IP, IDC_STA_NETMASK, IDC_STA_GATEWAY};

void SetIp(CDialogBase& dialog, int id, std::uint32_t value) {
    if (auto* ip = dialog.controlAs<CIpAddressCtrl>(id))
        ip->SetAddress(value);
}
} // namespace

void CWifiPanel::Enable(bool enable) {
    // The station MAC is not in this list, so its enabled state is left alone, although Clear and
    // Fill do set its text.
    for (int id :
         {IDC_AP_MODE, IDC_AP_SSID, IDC_AP_AUTH, IDC_AP_PASSWORD, IDC_STA_MODE, IDC_STA_SSID, IDC_STA_AUTH,
          IDC_STA_PASSWORD, IDC_STA_IP, IDC_STA_NETMASK, IDC_STA_GATEWAY, IDC_STA_DHCP})
        m_dialog.EnableControl(id, enable);
}

void CWifiPanel::Clear() {
    m_dialog.SetCheck(IDC_AP_MODE, false);
    m_dialog.SetControlText(IDC_AP_SSID, QString());
    // An emptied panel selects the entry for no authentication, index 3, and not -1, which Fill
    // uses for a value it cannot show.
    m_dialog.controlAs<QComboBox>(IDC_AP_AUTH)->setCurrentIndex(WIFI_AUTH_NONE);
    m_dialog.SetControlText(IDC_AP_PASSWORD, QString());
    m_dialog.SetCheck(IDC_STA_MODE, false);
    m_dialog.SetControlText(IDC_STA_SSID, QString());
    m_dialog.controlAs<QComboBox>(IDC_STA_AUTH)->setCurrentIndex(WIFI_AUTH_NONE);
    m_dialog.SetControlText(IDC_STA_PASSWORD, QString());
    for (int id : STATION_ADDRESS)
        SetIp(m_dialog, id, 0);
    m_dialog.SetControlText(IDC_STA_MAC, QString());
    m_dialog.SetCheck(IDC_STA_DHCP, false);
}

void CWifiPanel::SetStationAddresses(std::span<const std::uint8_t> r) {
    SetIp(m_dialog, IDC_STA_IP, Ipv4Value(ub::StaIp(r)));
    SetIp(m_dialog, IDC_STA_NETMASK, Ipv4Value(ub::StaNetmask(r)));
    SetIp(m_dialog, IDC_STA_GATEWAY, Ipv4Value(ub::StaGateway(r)));
}

void CWifiPanel::Fill(std::span<const std::uint8_t> r) {
    const auto text = [this](std::span<const std::uint8_t> field) {
        return QString::fromStdString(m_codec.Decode(field));
    };
    m_dialog.SetCheck(IDC_AP_MODE, ub::ApEnabled(r));
    m_dialog.SetCheck(IDC_STA_MODE, ub::StaEnabled(r));
    m_dialog.SetControlText(IDC_AP_SSID, text(ub::ApSsid(r)));
    m_dialog.SetControlText(IDC_STA_SSID, text(ub::StaSsid(r)));
    m_dialog.SetControlText(IDC_AP_PASSWORD, text(ub::ApPassword(r)));
    m_dialog.SetControlText(IDC_STA_PASSWORD, text(ub::StaPassword(r)));
    // An index above 3 leaves the list without a selection.
    const auto authIndex = [](std::uint8_t v) { return v <= WIFI_AUTH_NONE ? int(v) : -1; };
    // A reported 2 selects entry 2 and 3 the highest one accepted; 7 becomes -1.
    m_dialog.controlAs<QComboBox>(IDC_AP_AUTH)->setCurrentIndex(authIndex(ub::ApAuth(r)));
    m_dialog.controlAs<QComboBox>(IDC_STA_AUTH)->setCurrentIndex(authIndex(ub::StaAuth(r)));
    // Fill shows the addresses as reported, whatever the station DHCP flag says.
    SetStationAddresses(r);
    m_dialog.SetControlText(IDC_STA_MAC, QString::fromStdString(MacText(ub::StaMac(r), true)));
    m_dialog.SetCheck(IDC_STA_DHCP, ub::StaDhcp(r));
}

// Switching station mode off only disables these controls; their values stay and can be seen again
// when it is switched on.
void CWifiPanel::OnStationModeClicked() {
    const bool on = m_dialog.IsChecked(IDC_STA_MODE);
    m_dialog.EnableControl(IDC_STA_DHCP, on);
    for (int id : STATION_ADDRESS)
        m_dialog.EnableControl(id, on);
}

void CWifiPanel::OnStationDhcpClicked(std::span<const std::uint8_t> record) {
    // The box already has its new state here. Switching DHCP on discards typed addresses, and
    // switching it off brings back the reported ones, not the typed ones.
    if (m_dialog.IsChecked(IDC_STA_DHCP)) {
        for (int id : STATION_ADDRESS)
            SetIp(m_dialog, id, 0);
        return;
    }
    // With no record the addresses stay as they are, which is 0 if DHCP was switched on just
    // before.
    if (!record.empty())
        SetStationAddresses(record);
}

} // namespace orv
