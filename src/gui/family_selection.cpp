// The family buttons shape the panel for one family; the mode buttons relabel and switch
// the first relay-server address.
#include "core/control_ids.h"
#include "core/ub_records.h"
#include "gui/main_window.h"
#include "platform/string_table.h"

#include <QComboBox>

namespace orv {

namespace {
const QStringList RL_TYPES = {"RL_SWITCH", "RL_PUSH", "RL_SOCKET"};
const QStringList SMS_TYPES = {"SMS_SWITCH", "SMS_PUSH", "SMS_SOCKET"};
} // namespace

void CZRDetectorDlg::SetRegistrationTypes(const QStringList& types) {
    auto* combo = controlAs<QComboBox>(IDC_REG_TYPE);
    combo->clear();
    combo->addItems(types);
    combo->setCurrentIndex(-1);
}

void CZRDetectorDlg::CheckOnlyFamily(Family chosen) {
    for (Family f : ALL_FAMILIES)
        if (f != chosen)
            SetCheck(Info(f).buttonId, false);
}

void CZRDetectorDlg::ShowModeButtons(bool show) {
    for (int id : {IDC_MODE_CLIENT, IDC_MODE_STANDALONE, IDC_MODE_SERVER})
        ShowControl(id, show);
}

void CZRDetectorDlg::OnBnClickedFamilyRelay() {
    SetRegistrationTypes({});
    SetControlText(IDC_BUYER, QString());
    ClearList();
    for (int id : {IDC_RELAY1, IDC_RELAY2, IDC_PORT, IDC_NAME, IDC_COMPANY_ID})
        EnableControl(id, false);
    EnableWifiBlock(false);
    ShowControl(IDC_DHCP, true);
    ShowControl(IDC_CHANGE_PASSWORD, false);
    CheckOnlyFamily(Family::Relay);
    ShowModeButtons(false);
    ClearPanel();
}

// UB and UB3 share one shape; only UB3 has the Wi-Fi block.
void CZRDetectorDlg::ShowRelayDeviceFamily(Family family) {
    SetRegistrationTypes(RL_TYPES);
    SetControlText(IDC_BUYER, QString());
    ClearList();
    for (int id : {IDC_RELAY1, IDC_PORT, IDC_NAME})
        EnableControl(id, true);
    ShowControl(IDC_DHCP, true);
    ShowControl(IDC_CHANGE_PASSWORD, true);
    CheckOnlyFamily(family);
    ShowModeButtons(true);
    ShowControl(IDC_RELAY2_LABEL, false);
    ShowControl(IDC_RELAY2, false);
    EnableWifiBlock(family == Family::Ub3);
    SetControlText(IDC_RELAY1_LABEL, LoadString(139));
    ClearPanel();
}

void CZRDetectorDlg::OnBnClickedFamilyUb() {
    ShowRelayDeviceFamily(Family::Ub);
}

void CZRDetectorDlg::OnBnClickedFamilyUb2() {
    SetRegistrationTypes(SMS_TYPES);
    SetControlText(IDC_BUYER, QString());
    ClearList();
    EnableControl(IDC_RELAY1, true);
    EnableControl(IDC_PORT, true);
    EnableControl(IDC_NAME, false);
    ShowControl(IDC_DHCP, true);
    ShowControl(IDC_CHANGE_PASSWORD, true);
    CheckOnlyFamily(Family::Ub2);
    ShowModeButtons(false);
    ShowControl(IDC_RELAY2_LABEL, true);
    ShowControl(IDC_RELAY2, true);
    SetControlText(IDC_RELAY1_LABEL, LoadString(142));
    EnableWifiBlock(false);
    EnableControl(IDC_RELAY2, true);
    EnableControl(IDC_COMPANY_ID, true);
    ClearPanel();
}

void CZRDetectorDlg::OnBnClickedFamilyUb3() {
    ShowRelayDeviceFamily(Family::Ub3);
}

void CZRDetectorDlg::OnBnClickedMode(int button) {
    if (!IsChecked(button))
        return;
    const bool server = button == IDC_MODE_SERVER;
    EnableControl(IDC_RELAY1, !server);
    EnableControl(IDC_PORT, !server);
    SetControlText(IDC_RELAY1_LABEL, LoadString(button == IDC_MODE_CLIENT       ? 139
                                                : button == IDC_MODE_STANDALONE ? 140
                                                                                : 141));
}

} // namespace orv
