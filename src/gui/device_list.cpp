// The device list 1001: its columns and its rows, one per stored record.
#include "core/control_ids.h"
#include "core/formats.h"
#include "core/list_cells.h"
#include "gui/main_window.h"
#include "gui/message_box.h"
#include "platform/string_table.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

namespace orv {

void CZRDetectorDlg::InitListColumns() {
    QTreeWidget* list = List();
    list->setColumnCount(LIST_COLUMNS);
    QStringList titles;
    for (const auto& c : LIST_COLUMN_SPEC)
        titles << QString::fromLatin1(c.title);
    list->setHeaderLabels(titles);
    for (int i = 0; i < LIST_COLUMNS; ++i)
        list->setColumnWidth(i, LIST_COLUMN_SPEC[static_cast<std::size_t>(i)].width);
    // Screen readers tell the station columns from the unit's own by these.
    for (int i = 0; i < LIST_COLUMNS; ++i)
        if (const char* spoken = LIST_COLUMN_SPEC[static_cast<std::size_t>(i)].spokenTitle)
            list->headerItem()->setData(i, Qt::AccessibleTextRole, QString::fromLatin1(spoken));
    list->header()->setStretchLastSection(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
}

void CZRDetectorDlg::ClearList() {
    // Emptying the list is no choice of the user's: it must not refill the panel from
    // whatever record now sits at the old row.
    {
        const QSignalBlocker block(List()->selectionModel());
        List()->clear();
    }
    m_selectedRow = -1;
    m_selectedMac = {};
    m_listFamily = -1;
    m_listRows = 0;
}

int CZRDetectorDlg::AddressedRow() const {
    const QItemSelectionModel* selection = List()->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
}

void CZRDetectorDlg::OnListSelectionChanged() {
    // Ctrl, Shift, arrows and clicks below the rows all end here; the panel is refilled
    // only when another unit is addressed, so what the user typed for this one stays.
    const int row = AddressedRow();
    if (row != m_selectedRow)
        OnLvnItemchangedList(row);
}

void CZRDetectorDlg::AppendListRows(Family family) {
    QTreeWidget* list = List();
    const CDeviceTable& table = Table(family);
    QList<QTreeWidgetItem*> items;
    for (std::uint32_t i = static_cast<std::uint32_t>(m_listRows); i < table.Count(); ++i) {
        const RowCells cells = ListRowCells(family, table.Record(i), i, m_codec);
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < LIST_COLUMNS; ++c)
            item->setText(c, QString::fromStdString(cells[static_cast<std::size_t>(c)]));
        items << item;
    }
    const int firstNew = m_listRows;
    m_listRows += static_cast<int>(items.size());
    list->addTopLevelItems(items);
    MarkConflictedRows(family, firstNew);
    if (table.Count() >= TABLE_FILL_LIMIT)
        ShowStatus(LoadString(MSG_TABLE_FULL));
}

void CZRDetectorDlg::MarkConflictedRows(Family family, int fromRow) {
    static const int MARKED = Qt::UserRole;
    QTreeWidget* list = List();
    const CDeviceTable& table = Table(family);
    for (int i = fromRow; i < m_listRows; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (!table.Conflicted(static_cast<std::uint32_t>(i)) || item->data(0, MARKED).toBool())
            continue;
        const QString note = LoadString(MSG_TWO_ANSWERS);
        item->setData(0, MARKED, true);
        item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
        for (int c = 0; c < LIST_COLUMNS; ++c) {
            item->setToolTip(c, note);
            item->setData(c, Qt::AccessibleDescriptionRole, note);
        }
        ShowStatus(LoadString(MSG_TWO_ANSWERS_STATUS).arg(item->text(2)));
    }
}

bool CZRDetectorDlg::ConfirmConflictedTarget(Family family) {
    if (m_selectedRow < 0 || !Table(family).Conflicted(static_cast<std::uint32_t>(m_selectedRow)))
        return true;
    return AskQuestion(MSG_TWO_ANSWERS_CONFIRM, this,
                       {QString::fromStdString(MacText({m_selectedMac.data(), 6}, true))});
}

void CZRDetectorDlg::RebuildList(Family family) {
    // Records below a table's count never change, so a list that already shows this
    // family's first rows only needs the new ones: the rows and texts are the same as a
    // full rebuild, and the highlight, the addressed unit and the panel's edits stay.
    if (m_listFamily != static_cast<int>(family) || m_listRows > static_cast<int>(Table(family).Count())) {
        ClearList();
        m_listFamily = static_cast<int>(family);
    }
    AppendListRows(family);
}

} // namespace orv
