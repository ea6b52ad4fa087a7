// The main window's side of the device list: what it does when the list is emptied,
// refilled or its selection changes, and the confirmation a doubly answered unit, or one
// answering from a MAC no single unit can own, needs.
#include "core/formats.h"
#include "core/value_parsers.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "gui/parts/device_list.h"
#include "gui/parts/list_export.h"
#include "platform/string_table.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>

namespace orv {

void CZRDetectorDlg::InitListColumns() {
    m_deviceList->InitColumns();
}

void CZRDetectorDlg::ClearList() {
    m_deviceList->Clear();
    ForgetSelection();
}

void CZRDetectorDlg::ForgetSelection() {
    // Emptying the list must not refill the panel from whatever record now sits at the old row.
    m_selectedRow = -1;
    m_selectedMac = {};
}

void CZRDetectorDlg::RebuildList(Family family) {
    // Addresses are flagged against the adapter the sockets are bound to; its mask is
    // known while it is the chosen adapter's address.
    const std::uint32_t adapterIp = ParseIpv4(m_strAdapterIP.toStdString()).value_or(0);
    const std::uint32_t adapterMask =
        m_chosenAdapter && ParseIpv4(m_chosenAdapter->address) == adapterIp ? m_chosenAdapter->netmask : 0;
    m_deviceList->SetAdapter(adapterIp, adapterMask);
    if (m_deviceList->Rebuild(family))
        ForgetSelection();
}

void CZRDetectorDlg::MarkConflictedRows(Family family) {
    m_deviceList->MarkConflicted(family);
}

void CZRDetectorDlg::OnListSelectionChanged() {
    // Ctrl, Shift, arrows and clicks below the rows all end here; the panel is refilled
    // only when another unit is addressed, so what the user typed for this one stays.
    const int row = m_deviceList->AddressedRow();
    if (row != m_selectedRow)
        OnLvnItemchangedList(row);
    UpdateCommissionCommand();
}

bool CZRDetectorDlg::ConfirmConflictedTarget(Family family) {
    if (m_selectedRow < 0)
        return true;
    const QString mac = QString::fromStdString(MacText({m_selectedMac.data(), 6}, true));
    if (Table(family).Conflicted(static_cast<std::uint32_t>(m_selectedRow)) &&
        !AskQuestion(MSG_TWO_ANSWERS_CONFIRM, this, {mac}))
        return false;
    // A broadcast, multicast or zero MAC: every unit that takes it may apply the save.
    return !IsOddMac(m_selectedMac) || AskQuestion(MSG_ODD_MAC_CONFIRM, this, {mac});
}

void CZRDetectorDlg::CreateDeviceList() {
    m_deviceList = new CDeviceList(List(), m_engine, m_codec, this);
    connect(m_deviceList, &CDeviceList::tableFull, this, [this] { ShowStatus(LoadString(MSG_TABLE_FULL)); });
    connect(m_deviceList, &CDeviceList::conflictMarked, this,
            [this](const QString& mac) { ShowStatus(LoadString(MSG_TWO_ANSWERS_STATUS).arg(mac)); });
    if (auto* filter = controlAs<QLineEdit>(IDC_FILTER)) {
        filter->setPlaceholderText(LoadString(STR_FILTER_HINT));
        filter->setClearButtonEnabled(true);
        connect(filter, &QLineEdit::textChanged, m_deviceList, &CDeviceList::SetFilter);
    }
    m_deviceList->AddMenuActions([this](QMenu& menu) {
        menu.addSeparator();
        menu.addAction(LoadString(STR_EXPORT_SHOWN), this, [this] { OnExportList(false); });
        menu.addAction(LoadString(STR_EXPORT_ALL), this, [this] { OnExportList(true); });
    });
}

void CZRDetectorDlg::OnExportList(bool allFamilies) {
    const QString path =
        AskExportPath(this, LoadString(STR_EXPORT_TITLE), QStringLiteral("orvanta-units"),
                      LoadString(STR_EXPORT_CSV), LoadString(STR_EXPORT_JSON), QStringLiteral(".json"));
    if (!path.isEmpty())
        ExportList(path, allFamilies);
}

void CZRDetectorDlg::ExportList(const QString& path, bool allFamilies) {
    std::vector<UnitFields> rows;
    if (allFamilies) {
        for (Family f : ALL_FAMILIES) {
            const CDeviceTable& table = Table(f);
            for (std::uint32_t i = 0; i < table.Count(); ++i)
                rows.push_back(UnitFieldsOf(f, table.Record(i), i, m_codec));
        }
    } else {
        rows = m_deviceList->ShownRows();
    }
    const ExportOutcome outcome = ExportUnits(path, rows);
    if (!outcome.written) {
        ShowMessage(MSG_EXPORT_FAILED, this, {QDir::toNativeSeparators(path), outcome.error});
        return;
    }
    ShowStatus(LoadString(MSG_EXPORTED).arg(rows.size()).arg(QDir::toNativeSeparators(path)));
}

} // namespace orv
