// The family buttons shape the panel for one family, as its profile says; the mode
// buttons relabel and switch the first relay-server address.
#include "core/family_profile.h"
#include "gui/control_ids.h"
#include "gui/main_window.h"
#include "platform/string_table.h"

#include <QComboBox>

namespace orv {

namespace {

// Keep leaves the control as it was, so its state can carry over from the family chosen before; On
// enables it and any other value disables it.
void SetEnabled(CDialogBase& w, int id, Switch s) {
    if (s != Switch::Keep)
        w.EnableControl(id, s == Switch::On);
}

void SetShown(CDialogBase& w, int id, Switch s) {
    if (s != Switch::Keep)
        w.ShowControl(id, s == Switch::On);
}

// Replaces the previous family's types. Empty entries are skipped, so the box can hold fewer items
// than registration.types.
void SetRegistrationTypes(CDialogBase& w, const RegistrationShape& registration) {
    auto* combo = w.controlAs<QComboBox>(IDC_REG_TYPE);
    combo->clear();
    for (std::string_view type : registration.types)
        if (!type.empty())
            combo->addItem(QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())));
    // QComboBox selects the first item added to an empty box; -1 takes that back, so that no type
    // is chosen for the user.
    combo->setCurrentIndex(-1);
}

// Empties the list and the panel and shows the fields and controls the family has.
void ShapePanel(CZRDetectorDlg& w, Family chosen) {
    const FamilyProfile& p = Profile(chosen);
    w.FamilyShown(chosen);
    SetRegistrationTypes(w, p.registration);
    w.SetControlText(IDC_BUYER, QString());
    w.ClearList();
    SetEnabled(w, IDC_RELAY1, p.shape.relay1Enabled);
    SetEnabled(w, IDC_PORT, p.shape.portEnabled);
    SetEnabled(w, IDC_NAME, p.shape.nameEnabled);
    SetEnabled(w, IDC_RELAY2, p.shape.relay2Enabled);
    SetEnabled(w, IDC_COMPANY_ID, p.shape.companyIdEnabled);
    w.ShowControl(IDC_DHCP, true);
    w.ShowControl(IDC_CHANGE_PASSWORD, p.hasPassword);
    // Unchecks the other families' buttons one by one; the chosen button's own state isn't
    // touched.
    for (Family f : ALL_FAMILIES)
        if (f != chosen)
            w.SetCheck(FamilyButton(f), false);
    for (int button : MODE_BUTTONS)
        w.ShowControl(button, p.hasModeChoice);
    // Label and field follow the same switch, so they appear and vanish together.
    SetShown(w, IDC_RELAY2_LABEL, p.shape.relay2Shown);
    SetShown(w, IDC_RELAY2, p.shape.relay2Shown);
    w.EnableWifiBlock(p.hasWifi);
    // With MSG_NONE the label keeps its last text, which may come from another family or from a
    // mode button.
    if (p.clientModeLabel != MSG_NONE)
        w.SetControlText(IDC_RELAY1_LABEL, LoadString(p.clientModeLabel));
    w.ClearPanel();
}

} // namespace

void CZRDetectorDlg::OnBnClickedFamilyRelay() {
    ShapePanel(*this, Family::Relay);
}

void CZRDetectorDlg::OnBnClickedFamilyUb() {
    ShapePanel(*this, Family::Ub);
}

void CZRDetectorDlg::OnBnClickedFamilyUb2() {
    ShapePanel(*this, Family::Ub2);
}

void CZRDetectorDlg::OnBnClickedFamilyUb3() {
    ShapePanel(*this, Family::Ub3);
}

// Does nothing for a button that isn't checked, so only the mode in force sets the label.
void CZRDetectorDlg::OnBnClickedMode(int button) {
    if (!IsChecked(button))
        return;
    ApplyEditRules(FieldId::Mode);
    // MODE_BUTTONS and MODE_VIEWS run in parallel: the button at index 1 takes its label from
    // MODE_VIEWS[1]. Keep their order and length the same.
    for (std::size_t m = 0; m < MODE_BUTTONS.size(); ++m)
        if (MODE_BUTTONS[m] == button)
            SetControlText(IDC_RELAY1_LABEL, LoadString(MODE_VIEWS[m].relay1Label));
}

} // namespace orv
