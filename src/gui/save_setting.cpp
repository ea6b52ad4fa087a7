// Save Setting (1002): writes the panel back to the selected unit. Relay servers take a
// set request without a password; the device families ask for the unit's password first.
#include "core/control_ids.h"
#include "core/conversions.h"
#include "core/datagrams.h"
#include "core/formats.h"
#include "core/relay_records.h"
#include "core/ub_records.h"
#include "gui/main_window.h"
#include "gui/message_box.h"
#include "gui/pass_dlg.h"
#include "platform/arp_flush.h"
#include "platform/sleep.h"
#include "platform/string_table.h"

#include <QComboBox>
#include <QTreeWidget>

namespace orv {

namespace {

std::array<std::uint8_t, 4> Octets(std::uint32_t value) {
    std::array<std::uint8_t, 4> b{};
    StoreIpv4Value(value, b);
    return b;
}

// Validation messages of the device families, in the order they are checked.
struct DeviceMessages {
    int nameMissing, relay1Missing, portMissing, portZero, macMissing, macMalformed;
};
constexpr DeviceMessages UB_MESSAGES{114, 115, 116, 117, 118, 119};
constexpr DeviceMessages UB2_MESSAGES{120, 121, 123, 124, 125, 126};

} // namespace

void CZRDetectorDlg::SendAndWait(Family f, SendKind kind, std::span<const std::uint8_t> record) {
    if (!m_engine.Send(f, kind, record))
        return;
    m_searchTimer.start(ScaledMilliseconds(5000));
    UpdateCommandStates();
}

bool CZRDetectorDlg::TextsStorable(std::initializer_list<int> ids) {
    for (int id : ids) {
        // Only what the user can edit here: a disabled field is sent as the unit reported it.
        if (!IsControlEnabled(id) || m_codec.CanEncode(ControlText(id).toStdString()))
            continue;
        ShowMessage(MSG_TEXT_NOT_STORABLE, this,
                    {control(id)->accessibleName(), QString::fromStdString(m_codec.CodePage())});
        return false;
    }
    return true;
}

std::string CZRDetectorDlg::DeviceBytes(int id, std::size_t maxBytes) const {
    return m_codec.Encode(ControlText(id).toStdString(), maxBytes);
}

void CZRDetectorDlg::OnSaveSetting() {
    // A unit whose address changes must be reached afresh, not through a stale ARP entry.
    StartArpFlush();
    PlatformSleep(30);
    if (m_selectedRow < 0) {
        ShowMessage(112, this);
        return;
    }
    for (Family f : ALL_FAMILIES)
        if (FamilyChecked(f) && !ConfirmConflictedTarget(f))
            return;
    if (FamilyChecked(Family::Relay)) {
        SaveRelayServer();
        return;
    }
    for (Family f : {Family::Ub, Family::Ub2, Family::Ub3})
        if (FamilyChecked(f)) {
            SaveDevice(f);
            return;
        }
}

void CZRDetectorDlg::SaveRelayServer() {
    const std::uint32_t ip = IpField(IDC_IP), netmask = IpField(IDC_NETMASK), gateway = IpField(IDC_GATEWAY);
    const int dhcp = IsChecked(IDC_DHCP) ? 1 : 0;
    if (ip == m_shownIp && netmask == m_shownNetmask && gateway == m_shownGateway && dhcp == m_shownDhcp) {
        ShowMessage(113, this);
        return;
    }
    if (!m_engine.SocketOpen(Family::Relay))
        return;
    const std::uint8_t* target = SelectedRecord(Family::Relay);
    if (!target) {
        // The selected row is not a relay server of the current table (the list shows
        // another family, or a search emptied the table): there is no MAC to address.
        ShowMessage(112, this);
        return;
    }
    const auto ipBytes = Octets(ip), gatewayBytes = Octets(gateway), netmaskBytes = Octets(netmask);
    const RelaySetRequest request =
        BuildRelaySetRequest({target, RELAY_INFO_SIZE}, dhcp == 1, ipBytes, gatewayBytes, netmaskBytes,
                             DeviceBytes(IDC_NAME, relay::NAME_SIZE));
    SendAndWait(Family::Relay, SendKind::RelaySet, request);
}

void CZRDetectorDlg::SaveDevice(Family f) {
    // One copy of the selected unit's record serves the password check and the record
    // sent: a search that refills the table while the prompt is open cannot redirect the
    // settings to another unit.
    const std::uint8_t* selected = SelectedRecord(f);
    if (!selected) {
        ShowMessage(112, this);
        return;
    }
    const Bytes unit(selected, selected + Info(f).recordSize);

    CPassDlg prompt(this);
    prompt.SetDevicePassword(DeviceText(ub::Password(unit)));
    if (prompt.exec() != QDialog::Accepted)
        return;
    if (!SelectedRecord(f)) {
        // A search emptied the list and the panel while the prompt was open: what the panel
        // holds now belongs to no unit.
        ShowMessage(112, this);
        return;
    }

    // A character the unit's code page lacks would reach it as '?': refuse instead.
    if (!TextsStorable({IDC_RELAY1, IDC_RELAY2, IDC_NAME}) ||
        (f == Family::Ub3 && !TextsStorable({IDC_AP_SSID, IDC_AP_PASSWORD, IDC_STA_SSID, IDC_STA_PASSWORD})))
        return;
    const DeviceMessages& msg = f == Family::Ub2 ? UB2_MESSAGES : UB_MESSAGES;
    SetRecordFields fields;
    fields.name = DeviceBytes(IDC_NAME, ub::TEXT_LIMIT);
    if (fields.name.empty()) {
        ShowMessage(msg.nameMissing, this);
        return;
    }
    fields.relay1Addr = DeviceBytes(IDC_RELAY1, ub::TEXT_LIMIT);
    if (fields.relay1Addr.empty()) {
        ShowMessage(msg.relay1Missing, this);
        return;
    }
    if (f == Family::Ub2) {
        fields.relay2Addr = DeviceBytes(IDC_RELAY2, ub::TEXT_LIMIT);
        if (fields.relay2Addr == fields.relay1Addr) {
            ShowMessage(122, this);
            return;
        }
    }
    const std::string portText = ControlText(IDC_PORT).toStdString();
    if (portText.empty()) {
        ShowMessage(msg.portMissing, this);
        return;
    }
    fields.relayPort =
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(DecimalValue(portText)) & 0xFFFF);
    if (fields.relayPort == 0) {
        ShowMessage(msg.portZero, this);
        return;
    }
    const std::string macText = DeviceBytes(IDC_MAC, 64);
    if (macText.empty()) {
        ShowMessage(msg.macMissing, this);
        return;
    }
    if (macText.size() != 17) {
        ShowMessage(msg.macMalformed, this);
        return;
    }
    if (!m_engine.SocketOpen(f))
        return;

    fields.ip = Octets(IpField(IDC_IP));
    fields.netmask = Octets(IpField(IDC_NETMASK));
    fields.gateway = Octets(IpField(IDC_GATEWAY));
    fields.dhcp = IsChecked(IDC_DHCP);
    fields.newMac = MacTextToBytes(macText);
    fields.mode = IsChecked(IDC_MODE_CLIENT)       ? UB_MODE_CLIENT
                  : IsChecked(IDC_MODE_STANDALONE) ? UB_MODE_STANDALONE
                  : IsChecked(IDC_MODE_SERVER)     ? UB_MODE_SERVER
                                                   : UB_MODE_CLIENT;
    if (f == Family::Ub3)
        ReadWifiPanel(fields);

    const Bytes record = BuildSetRecord(f, unit, fields);
    SendAndWait(f, SendKind::DeviceSet, record);
}

void CZRDetectorDlg::ReadWifiPanel(SetRecordFields& fields) const {
    const auto authChoice = [this](int id) {
        const int index = controlAs<QComboBox>(id)->currentIndex();
        return index < 0 ? WIFI_AUTH_NO_CHOICE : static_cast<std::uint8_t>(index);
    };
    fields.apEnabled = IsChecked(IDC_AP_MODE);
    fields.apAuth = authChoice(IDC_AP_AUTH);
    fields.apSsid = DeviceBytes(IDC_AP_SSID, ub::WIFI_TEXT_LIMIT);
    fields.apPassword = DeviceBytes(IDC_AP_PASSWORD, ub::WIFI_TEXT_LIMIT);
    fields.staEnabled = IsChecked(IDC_STA_MODE);
    fields.staAuth = authChoice(IDC_STA_AUTH);
    fields.staSsid = DeviceBytes(IDC_STA_SSID, ub::WIFI_TEXT_LIMIT);
    fields.staPassword = DeviceBytes(IDC_STA_PASSWORD, ub::WIFI_TEXT_LIMIT);
    fields.staIp = Octets(IpField(IDC_STA_IP));
    fields.staNetmask = Octets(IpField(IDC_STA_NETMASK));
    fields.staGateway = Octets(IpField(IDC_STA_GATEWAY));
    fields.staDhcp = IsChecked(IDC_STA_DHCP);
}

} // namespace orv
