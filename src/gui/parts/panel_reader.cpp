/*
 * Copies what the window's controls hold into a plain PanelValues, and shows check messages whose
 * arguments are partly taken from the controls. One table pairs fields with control ids; ControlOf
 * searches it, and CheckArguments uses the answer to find the accessible name of the field a
 * message is about. ShowCheckMessage and AskCheckQuestion both go through CheckArguments and
 * differ only in the box they open.
 */
#include "gui/parts/panel_reader.h"

#include "gui/base/dialog_base.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"

#include <QComboBox>

namespace orv {

namespace {

// The enabled state travels with the text, so code that has only the values can still tell an
// enabled box from a disabled one.
PanelText Text(const CDialogBase& w, int id) {
    return {w.ControlText(id).toStdString(), w.IsControlEnabled(id)};
}

// When no such control is found the address reads as 0, the same value the Wi-Fi panel sets to
// empty an address.
std::uint32_t Address(const CDialogBase& w, int id) {
    const auto* ip = w.controlAs<CIpAddressCtrl>(id);
    return ip ? ip->Address() : 0;
}

// QComboBox also gives -1 when nothing is selected, so a missing list and a list without a
// selection read alike.
int Choice(const CDialogBase& w, int id) {
    const auto* combo = w.controlAs<QComboBox>(id);
    return combo ? combo->currentIndex() : -1;
}

struct FieldControl {
    FieldId field;
    int control;
};
// ControlOf answers 0 for a field without a row here. ReadPanel names its controls itself, so a
// new field has to be added in both places.
constexpr FieldControl FIELD_CONTROLS[] = {
    {FieldId::Name, IDC_NAME},
    {FieldId::Mac, IDC_MAC},
    {FieldId::Ip, IDC_IP},
    {FieldId::Netmask, IDC_NETMASK},
    {FieldId::Gateway, IDC_GATEWAY},
    {FieldId::Dhcp, IDC_DHCP},
    {FieldId::Relay1, IDC_RELAY1},
    {FieldId::Relay2, IDC_RELAY2},
    {FieldId::Port, IDC_PORT},
    {FieldId::CompanyId, IDC_COMPANY_ID},
    {FieldId::Ap, IDC_AP_MODE},
    {FieldId::ApAuth, IDC_AP_AUTH},
    {FieldId::ApSsid, IDC_AP_SSID},
    {FieldId::ApPassword, IDC_AP_PASSWORD},
    {FieldId::Sta, IDC_STA_MODE},
    {FieldId::StaAuth, IDC_STA_AUTH},
    {FieldId::StaSsid, IDC_STA_SSID},
    {FieldId::StaPassword, IDC_STA_PASSWORD},
    {FieldId::StaMac, IDC_STA_MAC},
    {FieldId::StaIp, IDC_STA_IP},
    {FieldId::StaNetmask, IDC_STA_NETMASK},
    {FieldId::StaGateway, IDC_STA_GATEWAY},
    {FieldId::StaDhcp, IDC_STA_DHCP},
    {FieldId::Password, IDC_CHPASS_NEW},
};

} // namespace

int ControlOf(FieldId field) {
    for (const FieldControl& f : FIELD_CONTROLS)
        if (f.field == field)
            return f.control;
    return 0;
}

PanelValues ReadPanel(const CDialogBase& w) {
    PanelValues p;
    p.ip = Address(w, IDC_IP);
    p.netmask = Address(w, IDC_NETMASK);
    p.gateway = Address(w, IDC_GATEWAY);
    p.dhcp = w.IsChecked(IDC_DHCP);
    p.mac = Text(w, IDC_MAC);
    p.name = Text(w, IDC_NAME);
    p.relay1 = Text(w, IDC_RELAY1);
    p.relay2 = Text(w, IDC_RELAY2);
    p.port = Text(w, IDC_PORT);
    p.companyId = Text(w, IDC_COMPANY_ID);
    // The three states go by position: client, standalone, server. They are passed on as they
    // stand, without choosing one here.
    p.modeChecked = {w.IsChecked(IDC_MODE_CLIENT), w.IsChecked(IDC_MODE_STANDALONE),
                     w.IsChecked(IDC_MODE_SERVER)};
    p.apEnabled = w.IsChecked(IDC_AP_MODE);
    p.apAuth = Choice(w, IDC_AP_AUTH);
    p.apSsid = Text(w, IDC_AP_SSID);
    p.apPassword = Text(w, IDC_AP_PASSWORD);
    p.staEnabled = w.IsChecked(IDC_STA_MODE);
    p.staAuth = Choice(w, IDC_STA_AUTH);
    p.staSsid = Text(w, IDC_STA_SSID);
    p.staPassword = Text(w, IDC_STA_PASSWORD);
    p.staIp = Address(w, IDC_STA_IP);
    p.staNetmask = Address(w, IDC_STA_NETMASK);
    p.staGateway = Address(w, IDC_STA_GATEWAY);
    // Unlike `mac`, this one is kept as bare text, without its enabled state.
    p.staMac = w.ControlText(IDC_STA_MAC).toStdString();
    p.staDhcp = w.IsChecked(IDC_STA_DHCP);
    return p;
}

namespace {

// %1 the field's name when the message names one, then the code page, then the values.
QStringList CheckArguments(const CDialogBase& dialog, const CheckMessage& message) {
    QStringList args;
    if (message.field != FieldId::None) {
        // A control missing from this dialog still adds an empty name. Leaving it out would move
        // the code page and the values one place down in the message.
        const QWidget* field = dialog.control(ControlOf(message.field));
        args << (field ? field->accessibleName() : QString());
    }
    // An empty code page takes no place: with a field and a code page the first value is %3, with
    // a field alone %2, with neither %1.
    if (!message.codePage.empty())
        args << QString::fromStdString(message.codePage);
    for (const std::string& v : message.values)
        args << QString::fromStdString(v);
    return args;
}

} // namespace

void ShowCheckMessage(CDialogBase& dialog, const CheckMessage& message) {
    ShowMessage(message.id, &dialog, CheckArguments(dialog, message));
}

bool AskCheckQuestion(CDialogBase& dialog, const CheckMessage& question) {
    return AskQuestion(question.id, &dialog, CheckArguments(dialog, question));
}

} // namespace orv
