// The main window's part of commissioning: the "Configure selected units..." command and
// what the dialog needs of the window (the selected units, the adapter, its search path).
#include "core/edit_rules.h"
#include "core/family_profile.h"
#include "core/formats.h"
#include "core/value_parsers.h"
#include "gui/base/message_box.h"
#include "gui/dialogs/commission_dlg.h"
#include "gui/main_window/main_window.h"
#include "gui/parts/activity_status.h"
#include "gui/parts/device_list.h"
#include "platform/string_table.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

namespace orv {

void CZRDetectorDlg::CreateCommissionCommand() {
    m_commissionAction = new QAction(LoadString(STR_COMMISSION_MENU), this);
    m_commissionAction->setObjectName(QStringLiteral("commissionAction"));
    m_commissionAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_commissionAction->setShortcutContext(Qt::WindowShortcut);
    m_commissionAction->setEnabled(false);
    addAction(m_commissionAction);
    connect(m_commissionAction, &QAction::triggered, this, [this] { OnConfigureSelected(); });
    m_deviceList->AddMenuActions([this](QMenu& menu) {
        UpdateCommissionCommand();
        menu.addSeparator();
        menu.addAction(m_commissionAction);
    });
}

void CZRDetectorDlg::UpdateCommissionCommand() {
    if (!m_commissionAction)
        return;
    // A search would empty the table under the plan; a single save still awaited would
    // be judged by the batch's searches.
    const bool busy = m_engine.AnySearchPending() || m_sendingJob || m_searchTimer.isActive() ||
                      m_relayRefreshTimer.isActive() || m_relayRefreshSearching ||
                      m_activity->SaveAwaited() || m_commission;
    m_commissionAction->setEnabled(!busy && !m_deviceList->SelectedUnits().empty());
}

void CZRDetectorDlg::OnConfigureSelected() {
    UpdateCommissionCommand();
    if (!m_commissionAction->isEnabled())
        return;
    const Family family = ShownFamily();
    const std::vector<int> selected = m_deviceList->SelectedUnits();
    const CDeviceTable& table = Table(family);
    CommissionSetup setup;
    setup.family = family;
    for (std::uint32_t i = 0; i < table.Count(); ++i) {
        const auto record = table.Record(i);
        if (std::find(selected.begin(), selected.end(), static_cast<int>(i)) == selected.end())
            setup.otherUnitIps.push_back(PanelFromRecord(family, record, m_codec).ip);
    }
    const std::size_t macAt = Info(family).macOffset;
    for (int unit : selected) {
        const auto record = table.Record(static_cast<std::uint32_t>(unit));
        // As for a single save: a MAC with two answers, or one no single unit can own (a
        // save to it may reach every unit that takes it), is written to only when confirmed.
        const std::span<const std::uint8_t, 6> mac(record.data() + macAt, 6);
        const QString macText = QString::fromStdString(MacText(mac, true));
        if (table.Conflicted(static_cast<std::uint32_t>(unit)) &&
            !AskQuestion(MSG_TWO_ANSWERS_CONFIRM, this, {macText}))
            return;
        if (IsOddMac(mac) && !AskQuestion(MSG_ODD_MAC_CONFIRM, this, {macText}))
            return;
        setup.records.emplace_back(record.begin(), record.end());
    }
    // The units are reached through the adapter the sockets are bound to; its mask is
    // known while it is the chosen adapter's address.
    setup.adapterIp = ParseIpv4(m_strAdapterIP.toStdString()).value_or(0);
    if (m_chosenAdapter && ParseIpv4(m_chosenAdapter->address) == setup.adapterIp) {
        setup.adapterNetmask = m_chosenAdapter->netmask;
        setup.adapterText = QStringLiteral("%1 (%2)").arg(
            QString::fromStdString(m_chosenAdapter->description), m_strAdapterIP);
    } else {
        setup.adapterText = m_strAdapterIP;
    }
    auto* dialog = new CCommissionDlg(m_engine, m_codec, std::move(setup), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The confirming searches go the way of the Search button, as a single save's look does.
    dialog->SetLook([this] { OnBnClickedSearch(); });
    connect(dialog, &CCommissionDlg::runningChanged, this, [this] { UpdateCommandStates(); });
    connect(dialog, &QObject::destroyed, this, [this] { UpdateCommandStates(); });
    m_commission = dialog;
    UpdateCommissionCommand();
    // Window-modal: the window goes on receiving and searching, but its family and
    // adapter cannot change under the plan.
    dialog->open();
}

CCommissionDlg* CZRDetectorDlg::CommissionDialog() const {
    return m_commission.data();
}

void CZRDetectorDlg::EndCommission() {
    if (m_commission)
        delete m_commission.data();
}

} // namespace orv
