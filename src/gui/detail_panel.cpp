// The detail panel under the list: what the selected unit reports, and the DHCP box.
#include "core/edit_rules.h"
#include "core/family_profile.h"
#include "core/formats.h"
#include "core/ub_records.h"
#include "gui/control_ids.h"
#include "gui/ip_address_ctrl.h"
#include "gui/main_window.h"
#include "gui/panel_reader.h"
#include "gui/wifi_panel.h"
#include "platform/string_table.h"

#include <QComboBox>

#include <algorithm>

namespace orv {

namespace {
// The fields that ClearPanel and a ticked DHCP box set to zero together.
constexpr std::array<int, 3> ADDRESS_FIELDS = {IDC_IP, IDC_NETMASK, IDC_GATEWAY};

// The mode buttons and the label of the first relay address for the mode a unit of the
// family reports. An unknown mode leaves them as they are.
void ShowModeOf(CDialogBase& w, const FamilyProfile& p, std::uint8_t mode) {
    const MessageId label = ModeLabel(p, mode);
    if (label == MSG_NONE)
        return;
    w.SetControlText(IDC_RELAY1_LABEL, LoadString(label));
    // A button's place in MODE_BUTTONS is its mode number: mode 1 checks the second button and
    // unchecks the rest.
    for (std::size_t m = 0; m < MODE_BUTTONS.size(); ++m)
        w.SetCheck(MODE_BUTTONS[m], m == mode);
}
} // namespace

std::uint32_t CZRDetectorDlg::IpField(int id) const {
    const auto* ip = controlAs<CIpAddressCtrl>(id);
    return ip ? ip->Address() : 0;
}

void CZRDetectorDlg::SetIpField(int id, std::uint32_t value) {
    if (auto* ip = controlAs<CIpAddressCtrl>(id))
        ip->SetAddress(value);
}

QString CZRDetectorDlg::DeviceText(std::span<const std::uint8_t> field) const {
    return QString::fromStdString(m_codec.Decode(field));
}

// Finds the record of the picked unit, or null. The methods here ask for it anew on each action
// instead of keeping the pointer, because the table can change in between.
const std::uint8_t* CZRDetectorDlg::SelectedRecord(Family f) const {
    // Only a record below the count exists, and only the unit that was picked is meant:
    // a search may have emptied or refilled the table since.
    if (m_selectedRow < 0 || static_cast<std::uint32_t>(m_selectedRow) >= Table(f).Count())
        return nullptr;
    const std::uint8_t* r = Table(f).Record(static_cast<std::uint32_t>(m_selectedRow)).data();
    // Example: row 2 was picked and a new search put another unit at index 2. The index is still
    // below the count, but the MAC differs, so nothing counts as selected.
    if (!std::equal(m_selectedMac.begin(), m_selectedMac.end(), r + Info(f).macOffset))
        return nullptr;
    return r;
}

// `r` must point to a whole record of family `f`: the offsets of its layout are applied without a
// check.
void CZRDetectorDlg::SetAddressFields(Family f, const std::uint8_t* r) {
    const RecordLayout& l = Profile(f).layout;
    SetIpField(IDC_IP, Ipv4Value({r + l.ip, 4}));
    SetIpField(IDC_NETMASK, Ipv4Value({r + l.netmask, 4}));
    SetIpField(IDC_GATEWAY, Ipv4Value({r + l.gateway, 4}));
}

// Enables or disables the controls whose editability hangs on another field, their gate. With
// FieldId::None all gated fields are judged again; with FieldId::Dhcp only those gated by the DHCP
// box. Fields without a gate, or not editable at all, keep their state. With no record selected
// the rules get an empty span.
void CZRDetectorDlg::ApplyEditRules(FieldId gate) {
    const Family f = ShownFamily();
    const std::uint8_t* r = SelectedRecord(f);
    const auto record =
        r ? std::span<const std::uint8_t>(r, Info(f).recordSize) : std::span<const std::uint8_t>();
    // Read once, so all fields are judged by the same state of the panel. Callers must therefore
    // set the controls first and apply the rules afterwards.
    const PanelValues panel = ReadPanel(*this);
    for (const FieldSpec& field : FieldsOf(f)) {
        if (field.gate == FieldId::None || !field.editable || (gate != FieldId::None && field.gate != gate))
            continue;
        if (const int id = ControlOf(field.id))
            EnableControl(id, Editable(f, record, panel, field.id));
    }
}

// Reads the addresses back from the controls, so it has to run after they are filled or cleared.
void CZRDetectorDlg::RecordShownValues() {
    m_shownIp = IpField(IDC_IP);
    m_shownNetmask = IpField(IDC_NETMASK);
    m_shownGateway = IpField(IDC_GATEWAY);
}

// Leaves the values kept by RecordShownValues as they are; both fill methods call that themselves
// after clearing.
void CZRDetectorDlg::ClearPanel() {
    for (int id : ADDRESS_FIELDS)
        SetIpField(id, 0);
    for (int id : {IDC_MAC, IDC_RELAY1, IDC_RELAY2, IDC_PORT, IDC_NAME})
        SetControlText(id, QString());
    SetCheck(IDC_DHCP, false);
    SetControlText(IDC_COMPANY_ID, QString());
    SetCheck(IDC_MODE_CLIENT, true);
    SetCheck(IDC_MODE_STANDALONE, false);
    SetCheck(IDC_MODE_SERVER, false);
    m_wifiPanel->Clear();
}

void CZRDetectorDlg::EnableWifiBlock(bool enable) {
    m_wifiPanel->Enable(enable);
}

void CZRDetectorDlg::OnBnClickedStaMode() {
    m_wifiPanel->OnStationModeClicked();
}

void CZRDetectorDlg::OnBnClickedStaDhcp() {
    const Family f = ShownFamily();
    // A family without Wi-Fi is not asked for a record, and the panel then gets an empty span.
    const std::uint8_t* r = Profile(f).hasWifi ? SelectedRecord(f) : nullptr;
    // Without a record there is nothing to restore.
    m_wifiPanel->OnStationDhcpClicked(r ? std::span<const std::uint8_t>(r, Profile(f).info.recordSize)
                                        : std::span<const std::uint8_t>());
    // Comes after the panel has handled the click, as the rules read the values it now shows.
    ApplyEditRules(FieldId::StaDhcp);
}

// `row` is used as a record index in the table, and a negative one means no selection. Row and MAC
// must both be stored before the panel is filled, because SelectedRecord compares the two with the
// table. For a negative row the MAC stays zero, SelectedRecord gives null and the panel empties.
void CZRDetectorDlg::OnLvnItemchangedList(int row) {
    ClearAddressHints();
    m_selectedRow = row;
    m_selectedMac = {};
    for (Family f : ALL_FAMILIES)
        if (FamilyChecked(f) && row >= 0 && static_cast<std::uint32_t>(row) < Table(f).Count())
            std::copy_n(Table(f).Record(static_cast<std::uint32_t>(row)).data() + Info(f).macOffset, 6,
                        m_selectedMac.begin());
    for (Family f : ALL_FAMILIES) {
        if (!FamilyChecked(f))
            continue;
        if (!Profile(f).isDevice) {
            FillFromRelayTable();
            continue;
        }
        FillFromDeviceTable(f);
        // Index -1 leaves the box without a choice, so none carries over from the unit shown
        // before.
        controlAs<QComboBox>(IDC_REG_TYPE)->setCurrentIndex(-1);
    }
}

void CZRDetectorDlg::FillFromRelayTable() {
    const std::uint8_t* r = SelectedRecord(Family::Relay);
    if (!r) {
        ClearPanel();
    } else {
        const RecordLayout& l = Profile(Family::Relay).layout;
        SetAddressFields(Family::Relay, r);
        SetControlText(IDC_MAC, QString::fromStdString(MacText({r + l.mac, 6}, true)));
        SetControlText(IDC_NAME, DeviceText({r + l.name, l.nameSize}));
        // Only the value 1 counts as on; 0xFF, for example, shows as off.
        const bool dhcp = r[l.dhcp] == 1;
        SetCheck(IDC_DHCP, dhcp);
        m_shownDhcp = dhcp ? 1 : 0;
        ApplyEditRules();
    }
    RecordShownValues();
}

// Fills the panel from the stored record, or empties it and disables the Wi-Fi block when no unit
// is selected. Fields that only some families have are read only where the profile says so.
void CZRDetectorDlg::FillFromDeviceTable(Family f) {
    const FamilyProfile& p = Profile(f);
    const std::uint8_t* stored = SelectedRecord(f);
    if (!stored) {
        ClearPanel();
        if (p.hasWifi)
            EnableWifiBlock(false);
        RecordShownValues();
        return;
    }
    // Erased device storage reads FF FF: the texts read empty (the accessors see to that),
    // and the stored answer stays as it came.
    const std::span<const std::uint8_t> r(stored, p.info.recordSize);
    SetAddressFields(f, r.data());
    SetControlText(IDC_MAC, QString::fromStdString(MacText(ub::Mac(r), true)));
    SetControlText(IDC_RELAY1, DeviceText(ub::Relay1Addr(r)));
    if (p.hasRelay2)
        SetControlText(IDC_RELAY2, DeviceText(ub::Relay2Addr(r)));
    SetControlText(IDC_PORT, QString::number(ub::RelayPort(r)));
    SetControlText(IDC_NAME, DeviceText(ub::Name(r)));
    if (p.hasCompanyId)
        SetControlText(IDC_COMPANY_ID, DeviceText(ub::CompanyId(r)));

    if (p.hasWifi)
        m_wifiPanel->Fill(r);

    SetCheck(IDC_DHCP, ub::DhcpOn(r));
    ShowModeOf(*this, p, ub::Mode(r));
    // The DHCP box, the mode and the Wi-Fi values have to be in place by now, as the rules look at
    // them.
    ApplyEditRules();
    RecordShownValues();
}

// Ticking the box zeroes the addresses. Clearing it brings back those of the stored record, not
// what the user had typed before ticking.
void CZRDetectorDlg::OnBnClickedDhcp() {
    ApplyEditRules(FieldId::Dhcp);
    if (IsChecked(IDC_DHCP)) {
        for (int id : ADDRESS_FIELDS)
            SetIpField(id, 0);
        ClearAddressHints(); // the DHCP server gives the addresses
        return;
    }
    for (Family f : ALL_FAMILIES) {
        if (!FamilyChecked(f))
            continue;
        // Nothing to restore when no record of this family is selected.
        if (const std::uint8_t* r = SelectedRecord(f))
            SetAddressFields(f, r);
        // Ends at the first checked family, whether or not it had a record to restore.
        return;
    }
}

} // namespace orv
