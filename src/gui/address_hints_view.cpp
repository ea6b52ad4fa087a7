// Hints while the user types the unit's addresses: the field is marked (colour, tooltip,
// accessible description) and the status line says why. Save is not affected.
#include "core/address_hints.h"
#include "core/formats.h"
#include "core/value_parsers.h"
#include "gui/control_ids.h"
#include "gui/ip_address_ctrl.h"
#include "gui/main_window.h"
#include "platform/adapter_query.h"
#include "platform/string_table.h"

#include <QLineEdit>
#include <QPalette>
#include <QStringList>

namespace orv {

namespace {

QString Dotted(std::uint32_t a) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a >> 24)
        .arg((a >> 16) & 0xFF)
        .arg((a >> 8) & 0xFF)
        .arg(a & 0xFF);
}

// An empty `why` removes the mark. Each octet's palette starts from the field's own, which is
// never coloured here, so an earlier highlight does not survive.
void Mark(CIpAddressCtrl* field, const QString& why) {
    field->setToolTip(why);
    field->setAccessibleDescription(why);
    for (QLineEdit* octet : field->findChildren<QLineEdit*>()) {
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
    for (int id : {IDC_IP, IDC_NETMASK, IDC_GATEWAY})
        if (auto* field = controlAs<CIpAddressCtrl>(id))
            connect(field, &CIpAddressCtrl::AddressChanged, this, [this] { UpdateAddressHints(); });
}

void CZRDetectorDlg::ClearAddressHints() {
    for (int id : {IDC_IP, IDC_NETMASK, IDC_GATEWAY})
        if (auto* field = controlAs<CIpAddressCtrl>(id))
            Mark(field, QString());
    // The status line is emptied only while it still shows the hint text; a message shown since
    // then stays.
    if (!m_addressHintStatus.isEmpty() && StatusText() == m_addressHintStatus)
        ShowStatus(QString());
    m_addressHintStatus.clear();
}

// Rebuilds everything from the current field values on each call, so hints that no longer apply
// vanish without separate bookkeeping.
void CZRDetectorDlg::UpdateAddressHints() {
    const std::uint32_t ip = IpField(IDC_IP), mask = IpField(IDC_NETMASK), gateway = IpField(IDC_GATEWAY);
    std::vector<AddressHint> hints;
    const Family f = ShownFamily();
    // With no record selected or DHCP checked, `hints` stays empty and the code below clears the
    // marks and the hint status.
    if (SelectedRecord(f) && !IsChecked(IDC_DHCP)) {
        std::vector<std::uint32_t> others;
        const CDeviceTable& table = Table(f);
        // The selected row is left out, or the unit's own stored address would count as used by
        // another unit.
        for (std::uint32_t i = 0; i < table.Count(); ++i)
            if (static_cast<int>(i) != m_selectedRow)
                others.push_back(Ipv4Value(table.Record(i).subspan(Info(f).ipOffset, 4)));
        std::vector<std::uint32_t> pc;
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
        // The field's enum value is the index here and into `ids` below, so both must keep the
        // order address, mask, gateway.
        QString& field = why[static_cast<int>(h.field)];
        // Several hints for one field stack up as lines of its tooltip, while the status line
        // joins the hints of all fields with "; ".
        field = field.isEmpty() ? text : field + QLatin1Char('\n') + text;
        said << text;
    }
    const int ids[3] = {IDC_IP, IDC_NETMASK, IDC_GATEWAY};
    for (int i = 0; i < 3; ++i)
        if (auto* field = controlAs<CIpAddressCtrl>(ids[i]))
            Mark(field, why[i]);
    const QString status = said.join(QStringLiteral("; "));
    if (!status.isEmpty())
        ShowStatus(status);
    else if (!m_addressHintStatus.isEmpty() && StatusText() == m_addressHintStatus)
        ShowStatus(QString());
    // Remembered so that a later call can tell its own text from another message; empty when no
    // hint is shown.
    m_addressHintStatus = status;
}

} // namespace orv
