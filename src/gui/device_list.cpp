#include "gui/device_list.h"

#include "core/list_cells.h"
#include "core/text_codec.h"
#include "engine/engine.h"
#include "platform/string_table.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <memory>
#include <vector>

namespace orv {

namespace {

class CUnitItem : public QTreeWidgetItem {
public:
    static constexpr int TYPE = QTreeWidgetItem::UserType + 1;

    CUnitItem(Family family, std::span<const std::uint8_t> record, std::uint32_t index,
              const CTextCodec& codec)
        : QTreeWidgetItem(TYPE), m_family(family), m_record(record.begin(), record.end()), m_index(index),
          m_codec(codec) {}

    std::uint32_t Index() const { return m_index; }

    QVariant data(int column, int role) const override {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && column < LIST_COLUMNS)
            return Cells()[static_cast<std::size_t>(column)];
        return QTreeWidgetItem::data(column, role);
    }

private:
    const std::array<QString, LIST_COLUMNS>& Cells() const {
        if (!m_cells) {
            const RowCells cells = ListRowCells(m_family, m_record, m_index, m_codec);
            m_cells = std::make_unique<std::array<QString, LIST_COLUMNS>>();
            for (std::size_t c = 0; c < cells.size(); ++c)
                (*m_cells)[c] = QString::fromStdString(cells[c]);
        }
        return *m_cells;
    }

    Family m_family;
    std::vector<std::uint8_t> m_record;
    std::uint32_t m_index;
    const CTextCodec& m_codec;
    mutable std::unique_ptr<std::array<QString, LIST_COLUMNS>> m_cells;
};

} // namespace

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
    m_items.clear();
}

int CDeviceList::UnitOfRow(int row) const {
    const auto* item = dynamic_cast<const CUnitItem*>(m_list->topLevelItem(row));
    return item ? static_cast<int>(item->Index()) : -1;
}

int CDeviceList::RowOfUnit(int unit) const {
    if (unit < 0 || static_cast<std::size_t>(unit) >= m_items.size())
        return -1;
    return m_list->indexOfTopLevelItem(m_items[static_cast<std::size_t>(unit)]);
}

int CDeviceList::AddressedRow() const {
    const QItemSelectionModel* selection = m_list->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return UnitOfRow(current.row());
    const QModelIndexList rows = selection->selectedRows();
    return rows.size() == 1 ? UnitOfRow(rows.front().row()) : -1;
}

void CDeviceList::AppendRows(Family family) {
    const CDeviceTable& table = m_engine.Table(family);
    QList<QTreeWidgetItem*> items;
    const std::uint32_t count = table.Count();
    for (std::uint32_t i = static_cast<std::uint32_t>(m_listRows); i < count; ++i) {
        auto* item = new CUnitItem(family, table.Record(i), i, m_codec);
        items << item;
        m_items.push_back(item);
    }
    const int firstNew = m_listRows;
    m_listRows += static_cast<int>(items.size());
    m_list->addTopLevelItems(items);
    MarkConflicted(family, firstNew);
    if (count >= TABLE_FILL_LIMIT)
        emit tableFull();
}

void CDeviceList::MarkConflicted(Family family, int fromUnit) {
    static const int MARKED = Qt::UserRole;
    const CDeviceTable& table = m_engine.Table(family);
    for (int i = fromUnit; i < m_listRows; ++i) {
        QTreeWidgetItem* item = m_items[static_cast<std::size_t>(i)];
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
