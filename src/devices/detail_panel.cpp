// The detail panel under the list: what the selected unit reports.
#include "app/control_ids.h"
#include "app/main_window.h"

#include "controls/ip_address_ctrl.h"

#include <QComboBox>

namespace orv {

std::uint32_t CZRDetectorDlg::IpField(int id) const {
    const auto* ip = controlAs<CIpAddressCtrl>(id);
    return ip ? ip->Address() : 0;
}

// Does nothing when the control is missing, which lets ClearPanel run through its ids without
// checking each.
void CZRDetectorDlg::SetIpField(int id, std::uint32_t value) {
    if (auto* ip = controlAs<CIpAddressCtrl>(id))
        ip->SetAddress(value);
}

// Resets the panel to a fixed blank state without touching any stored record: texts empty,
// addresses 0, check boxes off.
void CZRDetectorDlg::ClearPanel() {
    for (int id : {IDC_IP, IDC_NETMASK, IDC_GATEWAY})
        SetIpField(id, 0);
    for (int id : {IDC_MAC, IDC_RELAY1, IDC_RELAY2, IDC_PORT, IDC_NAME})
        SetControlText(id, QString());
    SetCheck(IDC_DHCP, false);
    SetControlText(IDC_COMPANY_ID, QString());
    // Client is the mode left chosen, matching the default of SetRecordFields::mode.
    SetCheck(IDC_MODE_CLIENT, true);
    SetCheck(IDC_MODE_STANDALONE, false);
    SetCheck(IDC_MODE_SERVER, false);
    SetCheck(IDC_AP_MODE, false);
    SetControlText(IDC_AP_SSID, QString());
    // Index 3 is "NONE" in AuthText's numbering.
    if (auto* c = controlAs<QComboBox>(IDC_AP_AUTH))
        c->setCurrentIndex(3);
    SetControlText(IDC_AP_PASSWORD, QString());
    SetCheck(IDC_STA_MODE, false);
    SetControlText(IDC_STA_SSID, QString());
    if (auto* c = controlAs<QComboBox>(IDC_STA_AUTH))
        c->setCurrentIndex(3);
    SetControlText(IDC_STA_PASSWORD, QString());
    for (int id : {IDC_STA_IP, IDC_STA_NETMASK, IDC_STA_GATEWAY})
        SetIpField(id, 0);
    SetControlText(IDC_STA_MAC, QString());
    SetCheck(IDC_STA_DHCP, false);
}

} // namespace orv
