#include "gui/device_list.h"

#include "core/list_cells.h"
#include "core/text_codec.h"
#include "engine/engine.h"
#include "platform/string_table.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

namespace orv {

CDeviceList::CDeviceList(QTreeWidget* list, const CEngine& engine, const CTextCodec& codec, QObject* parent)
    : QObject(parent), m_list(list), m_engine(engine), m_codec(codec) {}

void CDeviceList::InitColumns() {
    m_list->setColumnCount(LIST_COLUMNS);
    QStringList titles;
    for (const auto& c : LIST_COLUMN_SPEC)
        titles << QString::fromLatin1(c.title);
    m_list->setHeaderLabels(titles);
    for (int i = 0; i < LIST_COLUMNS; ++i)
        m_list->setColumnWidth(i, LIST_COLUMN_SPEC[static_cast<std::size_t>(i)].width);
    // Screen readers tell the station columns from the unit's own by these.
    for (int i = 0; i < LIST_COLUMNS; ++i)
        if (const char* spoken = LIST_COLUMN_SPEC[static_cast<std::size_t>(i)].spokenTitle)
            m_list->headerItem()->setData(i, Qt::AccessibleTextRole, QString::fromLatin1(spoken));
    m_list->header()->setStretchLastSection(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
}

void CDeviceList::Clear() {
    {
        const QSignalBlocker block(m_list->selectionModel());
        m_list->clear();
    }
    m_listFamily = -1;
    m_listRows = 0;
}

int CDeviceList::AddressedRow() const {
    const QItemSelectionModel* selection = m_list->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
}

void CDeviceList::AppendRows(Family family) {
    const CDeviceTable& table = m_engine.Table(family);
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
    m_list->addTopLevelItems(items);
    MarkConflicted(family, firstNew);
    if (table.Count() >= TABLE_FILL_LIMIT)
        emit tableFull();
}

void CDeviceList::MarkConflicted(Family family, int fromRow) {
    static const int MARKED = Qt::UserRole;
    const CDeviceTable& table = m_engine.Table(family);
    for (int i = fromRow; i < m_listRows; ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (!table.Conflicted(static_cast<std::uint32_t>(i)) || item->data(0, MARKED).toBool())
            continue;
        const QString note = LoadString(MSG_TWO_ANSWERS);
        item->setData(0, MARKED, true);
        item->setIcon(0, m_list->style()->standardIcon(QStyle::SP_MessageBoxWarning));
        for (int c = 0; c < LIST_COLUMNS; ++c) {
            item->setToolTip(c, note);
            item->setData(c, Qt::AccessibleDescriptionRole, note);
        }
        emit conflictMarked(item->text(2));
    }
}

bool CDeviceList::Rebuild(Family family) {
    // Records below a table's count never change, so a list that already shows this
    // family's first rows only needs the new ones: the rows and texts are the same as a
    // full rebuild, and the highlight, the addressed unit and the panel's edits stay.
    const bool emptied = m_listFamily != static_cast<int>(family) ||
                         m_listRows > static_cast<int>(m_engine.Table(family).Count());
    if (emptied) {
        Clear();
        m_listFamily = static_cast<int>(family);
    }
    AppendRows(family);
    return emptied;
}

} // namespace orv
