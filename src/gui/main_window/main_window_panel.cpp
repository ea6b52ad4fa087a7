// The main window's detail panel under the list: what the selected unit reports, the
// switches that gate its fields, and the hints while addresses are typed.
#include "core/address_hints.h"
#include "core/edit_rules.h"
#include "core/family_profile.h"
#include "core/formats.h"
#include "core/ub_records.h"
#include "core/value_parsers.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/main_window/main_window.h"
#include "gui/parts/panel_reader.h"
#include "gui/parts/wifi_panel.h"
#include "platform/adapter_query.h"
#include "platform/string_table.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QStringList>
#include <algorithm>

namespace orv {

namespace {
// Fills the detail panel from the selected unit's record, enables its fields by the edit rules and
// marks doubtful addresses during typing. A selection change enters at OnLvnItemchangedList, which
// stores row and MAC and then runs the relay or device filler for the checked family. The fillers
// take the record from SelectedRecord, set the controls, apply the edit rules to them and last
// note the addresses shown. Typing leads to UpdateAddressHints, which compares the fields with the
// other units and this computer's adapters. It remembers its status text in m_addressHintStatus,
// so that only its own message is cleared later.
constexpr std::array<int, 3> ADDRESS_FIELDS = {IDC_IP, IDC_NETMASK, IDC_GATEWAY};

// The mode buttons and the label of the first relay address for the mode a unit of the
// family reports. An unknown mode leaves them as they are.
void ShowModeOf(CDialogBase& w, const FamilyProfile& p, std::uint8_t mode) {
    // The label lookup also serves as the validity test: a mode without a label changes neither
    // the label nor the buttons.
    const MessageId label = ModeLabel(p, mode);
    if (label == MSG_NONE)
        return;
    w.SetControlText(IDC_RELAY1_LABEL, LoadString(label));
    // The mode is an index into MODE_BUTTONS, so mode 1 checks the second button and unchecks the
    // rest.
    for (std::size_t m = 0; m < MODE_BUTTONS.size(); ++m)
        w.SetCheck(MODE_BUTTONS[m], m == mode);
}
} // namespace

// A missing control reads as 0, which callers cannot tell from a field that holds 0.0.0.0.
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

// Returns a pointer to the table's own bytes, not a copy, so use it before the table can change.
// Null means no usable selection. If row 3 was picked and a new search put another unit there, the
// MAC comparison fails and the caller gets null instead of the wrong unit.
const std::uint8_t* CZRDetectorDlg::SelectedRecord(Family f) const {
    // Only a record below the count exists, and only the unit that was picked is meant:
    // a search may have emptied or refilled the table since.
    if (m_selectedRow < 0 || static_cast<std::uint32_t>(m_selectedRow) >= Table(f).Count())
        return nullptr;
    const std::uint8_t* r = Table(f).Record(static_cast<std::uint32_t>(m_selectedRow)).data();
    if (!std::equal(m_selectedMac.begin(), m_selectedMac.end(), r + Info(f).macOffset))
        return nullptr;
    return r;
}

// Expects a full record of family f, not null: the offsets come from that family's layout and are
// not checked against a size.
void CZRDetectorDlg::SetAddressFields(Family f, const std::uint8_t* r) {
    const RecordLayout& l = Profile(f).layout;
    SetIpField(IDC_IP, Ipv4Value({r + l.ip, 4}));
    SetIpField(IDC_NETMASK, Ipv4Value({r + l.netmask, 4}));
    SetIpField(IDC_GATEWAY, Ipv4Value({r + l.gateway, 4}));
}

// FieldId::None re-evaluates all gated fields; another value limits the work to the fields behind
// that one switch. Without a selected record the rules get an empty span.
void CZRDetectorDlg::ApplyEditRules(FieldId gate) {
    const Family f = ShownFamily();
    const std::uint8_t* r = SelectedRecord(f);
    const auto record =
        r ? std::span<const std::uint8_t>(r, Info(f).recordSize) : std::span<const std::uint8_t>();
    // The panel is read once before anything is enabled or disabled, so all fields are judged by
    // the same state. Callers therefore have to set the switches first.
    const PanelValues panel = ReadPanel(*this);
    for (const FieldSpec& field : FieldsOf(f)) {
        if (field.gate == FieldId::None || !field.editable || (gate != FieldId::None && field.gate != gate))
            continue;
        // A field without a control on the panel has id 0 and is passed over.
        if (const int id = ControlOf(field.id))
            EnableControl(id, Editable(f, record, panel, field.id));
    }
}

// Notes the addresses as the panel shows them right after a fill or a clear. Called before the
// fields are set, it would keep those of the previous unit.
void CZRDetectorDlg::RecordShownValues() {
    m_shownIp = IpField(IDC_IP);
    m_shownNetmask = IpField(IDC_NETMASK);
    m_shownGateway = IpField(IDC_GATEWAY);
}

// Resets values only: the selection, the enabled states and the noted addresses stay. Both fillers
// therefore call RecordShownValues afterwards. The mode buttons return to client, so one of them
// remains checked.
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
    // A family without Wi-Fi is treated like no selection, so its record is never read as one with
    // Wi-Fi fields.
    const std::uint8_t* r = Profile(f).hasWifi ? SelectedRecord(f) : nullptr;
    // Without a record there is nothing to restore.
    m_wifiPanel->OnStationDhcpClicked(r ? std::span<const std::uint8_t>(r, Profile(f).info.recordSize)
                                        : std::span<const std::uint8_t>());
    // Comes after the Wi-Fi panel has handled the click, so the rules see the resulting values;
    // only the fields that depend on this switch are looked at again.
    ApplyEditRules(FieldId::StaDhcp);
}

void CZRDetectorDlg::OnLvnItemchangedList(int row) {
    ClearAddressHints();
    m_selectedRow = row;
    // Zeroed first, so that an invalid row such as -1 does not keep the MAC of the unit selected
    // before.
    m_selectedMac = {};
    // The MAC has to be stored before the panel is filled: SelectedRecord compares it with the
    // record, and a stale one would make the fillers clear the panel instead.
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
        // Index -1 leaves the box without a choice, so a type picked for the previous unit does
        // not carry over to this one.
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
        // Only the value 1 counts as on; any other byte, FF included, shows DHCP as off.
        const bool dhcp = r[l.dhcp] == 1;
        SetCheck(IDC_DHCP, dhcp);
        m_shownDhcp = dhcp ? 1 : 0;
        // Follows the DHCP box because the rules read the panel: run earlier, they would use the
        // switch of the unit shown before.
        ApplyEditRules();
    }
    RecordShownValues();
}

// If the selected row no longer holds the picked unit, the panel is emptied, the Wi-Fi block is
// disabled where the family has one, and the empty addresses become the noted ones.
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
    // Controls for a part the family lacks are left untouched here and in the similar checks
    // below.
    if (p.hasRelay2)
        SetControlText(IDC_RELAY2, DeviceText(ub::Relay2Addr(r)));
    SetControlText(IDC_PORT, QString::number(ub::RelayPort(r)));
    SetControlText(IDC_NAME, DeviceText(ub::Name(r)));
    if (p.hasCompanyId)
        SetControlText(IDC_COMPANY_ID, DeviceText(ub::CompanyId(r)));

    if (p.hasWifi)
        m_wifiPanel->Fill(r);

    // The DHCP box, the mode and the Wi-Fi values above are all in place before ApplyEditRules
    // reads them; the addresses are noted last.
    SetCheck(IDC_DHCP, ub::DhcpOn(r));
    ShowModeOf(*this, p, ub::Mode(r));
    ApplyEditRules();
    RecordShownValues();
}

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
        // Stops at the first checked family, whether or not it had a record to restore from.
        return;
    }
}

// Hints while the user types the unit's addresses: the field is marked (colour, tooltip,
// accessible description) and the status line says why. Save is not affected.
namespace {

QString Dotted(std::uint32_t a) {
    return QString::fromStdString(Ipv4Text(a));
}

// Sets the mark, or removes it when the reason is empty. The text is repeated on the inner edit
// boxes because the pointer and the focus land on those.
void Mark(CIpAddressCtrl* field, const QString& why) {
    field->setToolTip(why);
    field->setAccessibleDescription(why);
    for (QLineEdit* octet : field->findChildren<QLineEdit*>()) {
        // Starts from the palette of the whole field, not of the edit box, so an earlier tint
        // disappears as soon as the reason is empty.
        QPalette p = field->palette();
        if (!why.isEmpty())
            p.setColor(QPalette::Base, QColor(255, 228, 196));
        octet->setPalette(p);
        octet->setToolTip(why);
        octet->setAccessibleDescription(why);
    }
}

} // namespace

void CZRDetectorDlg::ConnectAddressHints() {
    // All three fields lead to the same full check, since changing one can settle or raise a hint
    // on another: a new mask can decide whether the gateway fits.
    for (int id : {IDC_IP, IDC_NETMASK, IDC_GATEWAY})
        if (auto* field = controlAs<CIpAddressCtrl>(id))
            connect(field, &CIpAddressCtrl::AddressChanged, this, [this] { UpdateAddressHints(); });
}

void CZRDetectorDlg::ClearAddressHints() {
    for (int id : {IDC_IP, IDC_NETMASK, IDC_GATEWAY})
        if (auto* field = controlAs<CIpAddressCtrl>(id))
            Mark(field, QString());
    // Clears the status line only while it still shows the hint text, so a later message from
    // elsewhere is kept.
    if (!m_addressHintStatus.isEmpty() && StatusText() == m_addressHintStatus)
        ShowStatus(QString());
    m_addressHintStatus.clear();
}

void CZRDetectorDlg::UpdateAddressHints() {
    const std::uint32_t ip = IpField(IDC_IP), mask = IpField(IDC_NETMASK), gateway = IpField(IDC_GATEWAY);
    std::vector<AddressHint> hints;
    const Family f = ShownFamily();
    // Without a selected unit, or with DHCP on, the hints stay empty, and the code below then
    // removes the marks of an earlier call.
    if (SelectedRecord(f) && !IsChecked(IDC_DHCP)) {
        // The selected row is left out, or the unit's own reported address would count as taken by
        // another unit.
        std::vector<std::uint32_t> others;
        const CDeviceTable& table = Table(f);
        for (std::uint32_t i = 0; i < table.Count(); ++i)
            if (static_cast<int>(i) != m_selectedRow)
                others.push_back(Ipv4Value(table.Record(i).subspan(Info(f).ipOffset, 4)));
        std::vector<std::uint32_t> pc;
        // A failed query leaves pc empty: the hint about this computer's addresses is then
        // missing, while the other checks still run.
        if (const auto adapters = QueryAdapters())
            for (const AdapterInfo& a : *adapters) {
                if (const auto value = ParseIpv4(a.address); value && *value != 0)
                    pc.push_back(*value);
            }
        hints = AddressHints(ip, mask, gateway, others, pc);
    }
    QStringList said;
    QString why[3];
    for (const AddressHint& h : hints) {
        QString text;
        switch (h.kind) {
        case AddressHint::Kind::UsedByUnit:
            text = LoadString(MSG_HINT_USED_BY_UNIT).arg(Dotted(ip));
            break;
        case AddressHint::Kind::UsedByPc:
            text = LoadString(MSG_HINT_USED_BY_PC).arg(Dotted(ip));
            break;
        case AddressHint::Kind::NotContiguous:
            text = LoadString(MSG_HINT_MASK).arg(Dotted(mask));
            break;
        case AddressHint::Kind::GatewayOutside:
            text = LoadString(MSG_HINT_GATEWAY).arg(Dotted(gateway), Dotted(ip), Dotted(mask));
            break;
        }
        // The field number is used as an index here and has to match the order of ids below:
        // address, netmask, gateway.
        QString& field = why[static_cast<int>(h.field)];
        // Several reasons for one field are stacked in its tooltip, one to a line, while said
        // collects those of all fields for the status line.
        field = field.isEmpty() ? text : field + QLatin1Char('\n') + text;
        said << text;
    }
    const int ids[3] = {IDC_IP, IDC_NETMASK, IDC_GATEWAY};
    // Each field is marked on each call, also with an empty reason, which is how a corrected field
    // loses its colour.
    for (int i = 0; i < 3; ++i)
        if (auto* field = controlAs<CIpAddressCtrl>(ids[i]))
            Mark(field, why[i]);
    const QString status = said.join(QStringLiteral("; "));
    if (!status.isEmpty())
        ShowStatus(status);
    else if (!m_addressHintStatus.isEmpty() && StatusText() == m_addressHintStatus)
        ShowStatus(QString());
    // Stored even when empty, so that the next call does not mistake an older text for its own.
    m_addressHintStatus = status;
}

} // namespace orv
