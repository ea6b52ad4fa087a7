// The device list 1001: its columns and its rows, one per stored record.
#include "app/control_ids.h"
#include "app/main_window.h"
#include "core/list_cells.h"

#include <QHeaderView>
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
    List()->clear();
    m_listFamily = -1;
    m_listRows = 0;
    m_staleRows.clear();
}

void CZRDetectorDlg::RefreshListName(Family family, std::uint32_t row) {
    if (m_listFamily == static_cast<int>(family))
        m_staleRows.push_back(row);
}

void CZRDetectorDlg::OnListSelectionChanged(const QItemSelection& selected,
                                            const QItemSelection& deselected) {
    // Rows losing the selection report first, the row gaining it last, so the last one decides.
    for (const QItemSelection* part : {&deselected, &selected})
        for (const QModelIndex& index : part->indexes())
            if (index.column() == 0)
                OnLvnItemchangedList(index.row());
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
    m_listRows += static_cast<int>(items.size());
    list->addTopLevelItems(items);
}

void CZRDetectorDlg::RebuildList(Family family) {
    // Records below a table's count never change, so a list that already shows this
    // family's first rows only needs the new ones: the rows and texts are the same as a
    // full rebuild, at a cost that does not grow with the rows already shown.
    if (m_listFamily != static_cast<int>(family) || m_listRows > static_cast<int>(Table(family).Count())) {
        ClearList();
        m_listFamily = static_cast<int>(family);
    }
    for (std::uint32_t row : m_staleRows)
        if (row < static_cast<std::uint32_t>(m_listRows))
            List()
                ->topLevelItem(static_cast<int>(row))
                ->setText(1, QString::fromStdString(
                                 ListRowCells(family, Table(family).Record(row), row, m_codec)[1]));
    m_staleRows.clear();
    AppendListRows(family);
    // A rebuilt list has no selection.
    QTreeWidget* list = List();
    if (!list->selectedItems().isEmpty()) {
        const QSignalBlocker block(list->selectionModel());
        list->clearSelection();
    }
}

} // namespace orv
