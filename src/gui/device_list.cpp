/*
 * Shows the records of one device table as rows of a tree widget, and sorts, filters, marks and
 * copies them. Rebuild starts the flow: it empties the list if the family changed or the table
 * shrank, then AppendRows makes items of the new records, hides those the filter rejects, sorts,
 * and adds warnings. The widget owns the items; m_items points to them in table order, so a unit's
 * index finds its item however the rows are sorted. UnitOfRow and RowOfUnit translate between row
 * positions and those indexes.
 */
#include "gui/device_list.h"

#include "core/family_profile.h"
#include "core/formats.h"
#include "core/list_cells.h"
#include "core/text_codec.h"
#include "engine/engine.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QTreeWidget>
#include <memory>
#include <vector>

namespace orv {

namespace {

// One row: a private copy of a unit's record together with its index in the table. The copy keeps
// the row readable whatever happens to the table, and since it does not change, the cell texts can
// be built once and kept.
class CUnitItem : public QTreeWidgetItem {
public:
    static constexpr int TYPE = QTreeWidgetItem::UserType + 1;

    CUnitItem(Family family, std::span<const std::uint8_t> record, std::uint32_t index,
              const CTextCodec& codec)
        : QTreeWidgetItem(TYPE), m_family(family), m_record(record.begin(), record.end()), m_index(index),
          m_codec(codec) {}

    std::uint32_t Index() const { return m_index; }
    Family UnitFamily() const { return m_family; }
    std::span<const std::uint8_t> Record() const { return m_record; }
    const QString& Cell(int column) const { return Cells()[static_cast<std::size_t>(column)]; }

    // Orders by the list's sort column: values by value (core), names as people read
    // them; equal cells keep arrival order.
    bool operator<(const QTreeWidgetItem& other) const override {
        const auto* that = dynamic_cast<const CUnitItem*>(&other);
        if (!that)
            return QTreeWidgetItem::operator<(other);
        // Tries the comparison by value first; where that gives no order, the cell texts are
        // compared, and last the table index. Two units 4 and 7 with the same name thus sort 4
        // before 7 in ascending order. Both records are read by this item's family, so the list
        // must hold one family at a time, as Rebuild ensures.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        int order =
            CompareCells(m_family, column, m_record, m_index, that->m_record, that->m_index).value_or(0);
        if (order == 0 && column > 0 && column < LIST_COLUMNS)
            order = Cell(column).localeAwareCompare(that->Cell(column));
        return order != 0 ? order < 0 : m_index < that->m_index;
    }

    // Texts come from the cached cells, so a setText on the item would not show. Icons, tooltips
    // and the other roles are stored by the base class as usual.
    QVariant data(int column, int role) const override {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && column < LIST_COLUMNS)
            return Cells()[static_cast<std::size_t>(column)];
        return QTreeWidgetItem::data(column, role);
    }

private:
    const std::array<QString, LIST_COLUMNS>& Cells() const {
        // Built at the first request, from const methods, hence the mutable member. Rows nobody
        // looks at, sorts by or filters cost no text conversion.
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
    // A reference: the codec has to outlive the items.
    const CTextCodec& m_codec;
    mutable std::unique_ptr<std::array<QString, LIST_COLUMNS>> m_cells;
};

} // namespace

CDeviceList::CDeviceList(QTreeWidget* list, const CEngine& engine, const CTextCodec& codec, QObject* parent)
    : QObject(parent), m_list(list), m_engine(engine), m_codec(codec) {
    // The widget context limits the shortcut to a focused list, so copying in a text field
    // elsewhere in the window is not taken over.
    auto* copy = new QShortcut(QKeySequence::Copy, m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] { CopyRows(); });
    // The menu key opens the menu through Qt; Shift+F10 is the other usual key for it.
    auto* menuKey =
        new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_list, nullptr, nullptr, Qt::WidgetShortcut);
    // The point names no place in the list; ShowMenu turns to the current row when it finds no
    // item there.
    connect(menuKey, &QShortcut::activated, this, [this] { ShowMenu(QPoint(-1, -1)); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowMenu(at); });
    // The first click on a title sorts ascending, the next on the same title descending, then
    // ascending again. Another title starts over with ascending.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        SortBy(column, column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                   : Qt::AscendingOrder);
    });
}

namespace {
// Null for a null item as well as for one of another class.
const CUnitItem* UnitItem(const QTreeWidgetItem* item) {
    return dynamic_cast<const CUnitItem*>(item);
}
} // namespace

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
    // Arrival order until the user clicks a column's title.
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(true);
    // Makes the arrow in the header agree with the stored order from the start; this call sorts no
    // rows by itself.
    m_list->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Whole rows are selected because AddressedRow asks for selected rows, not cells.
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
}

void CDeviceList::Clear() {
    {
        // Keeps the selection model silent while the items go, so no handler is called with the
        // list half emptied. Callers of Rebuild learn of the emptying from its return value.
        const QSignalBlocker block(m_list->selectionModel());
        m_list->clear();
    }
    // -1 equals no family, so the next Rebuild starts afresh. m_items must be emptied too: its
    // pointers refer to items that clear() has deleted.
    m_listFamily = -1;
    m_listRows = 0;
    m_items.clear();
}

// -1 for a row outside the list.
int CDeviceList::UnitOfRow(int row) const {
    const CUnitItem* item = UnitItem(m_list->topLevelItem(row));
    return item ? static_cast<int>(item->Index()) : -1;
}

int CDeviceList::RowOfUnit(int unit) const {
    if (unit < 0 || static_cast<std::size_t>(unit) >= m_items.size())
        return -1;
    return m_list->indexOfTopLevelItem(m_items[static_cast<std::size_t>(unit)]);
}

// Returns a unit's table index, not a row position. The current row wins if it is selected;
// otherwise a single selected row is taken. If the user deselects the current row with Ctrl and
// one other stays selected, that one is addressed; with two left the answer is -1.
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
    // Starts behind the rows already listed: with 12 rows and 15 records it adds units 12, 13 and
    // 14, and firstNew is 12.
    for (std::uint32_t i = static_cast<std::uint32_t>(m_listRows); i < count; ++i) {
        auto* item = new CUnitItem(family, table.Record(i), i, m_codec);
        items << item;
        m_items.push_back(item);
    }
    const int firstNew = m_listRows;
    // Raised before the marking below, which runs from firstNew up to m_listRows.
    m_listRows += static_cast<int>(items.size());
    m_list->addTopLevelItems(items);
    if (!m_filter.isEmpty())
        for (QTreeWidgetItem* item : items)
            item->setHidden(!Matches(*item)); // only a row in the list can be hidden
    // In arrival order new rows belong at the end already.
    if (!items.isEmpty() && (m_sortColumn != 0 || m_sortOrder != Qt::AscendingOrder))
        m_list->sortItems(m_sortColumn, m_sortOrder);
    MarkOddMacs(firstNew);
    MarkConflicted(family, firstNew);
    // Sent on each call that finds the table this full, even if no row was added, so a receiver
    // must expect repeats.
    if (count >= TABLE_FILL_LIMIT)
        emit tableFull();
}

// Column 0 stands for all columns when the earlier note is read, as each gets the same text. A
// second call with the same note would add it twice, so callers must call once per reason.
void CDeviceList::AddWarning(QTreeWidgetItem* item, const QString& note) const {
    item->setIcon(0, m_list->style()->standardIcon(QStyle::SP_MessageBoxWarning));
    // A unit may be marked for both reasons: the screen reader and the tooltip say both.
    const QString before = item->toolTip(0);
    const QString text = before.isEmpty() ? note : before + QLatin1Char('\n') + note;
    for (int c = 0; c < LIST_COLUMNS; ++c) {
        item->setToolTip(c, text);
        item->setData(c, Qt::AccessibleDescriptionRole, text);
    }
}

// Keeps no mark of its own: a unit passed twice would get its note twice. AppendRows therefore
// passes only the new units.
void CDeviceList::MarkOddMacs(int fromUnit) {
    for (int i = fromUnit; i < m_listRows; ++i) {
        QTreeWidgetItem* item = m_items[static_cast<std::size_t>(i)];
        const CUnitItem* unit = UnitItem(item);
        const auto mac = unit->Record().subspan(Info(unit->UnitFamily()).macOffset).first<6>();
        if (IsOddMac(mac))
            AddWarning(item, LoadString(MSG_ODD_MAC));
    }
}

void CDeviceList::MarkConflicted(Family family, int fromUnit) {
    static const int MARKED = Qt::UserRole;
    const CDeviceTable& table = m_engine.Table(family);
    for (int i = fromUnit; i < m_listRows; ++i) {
        QTreeWidgetItem* item = m_items[static_cast<std::size_t>(i)];
        // The stored flag makes a unit's warning and signal happen once, even if the same range is
        // checked again.
        if (!table.Conflicted(static_cast<std::uint32_t>(i)) || item->data(0, MARKED).toBool())
            continue;
        item->setData(0, MARKED, true);
        AddWarning(item, LoadString(MSG_TWO_ANSWERS));
        emit conflictMarked(item->text(2));
    }
}

// A column outside the list is ignored, and the order in force stays. The stored pair is what
// AppendRows uses to sort in later rows.
void CDeviceList::SortBy(int column, Qt::SortOrder order) {
    if (column < 0 || column >= LIST_COLUMNS)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // The selection and the current row stay on their units: Qt moves them with the rows.
    m_list->sortItems(column, order);
    if (QTreeWidgetItem* current = m_list->currentItem())
        m_list->scrollToItem(current);
}

bool CDeviceList::Matches(const QTreeWidgetItem& item) const {
    if (m_filter.isEmpty())
        return true;
    // MACs match with or without separators, in either case.
    auto bare = [](QString text) { return text.remove(QLatin1Char(':')).remove(QLatin1Char('-')); };
    const QString bareFilter = bare(m_filter);
    for (int column : {1, 2, 3, 7, 8}) {
        const QString cell = item.text(column);
        if (cell.contains(m_filter, Qt::CaseInsensitive))
            return true;
        // For columns 2 and 7 the filter "00-1a" becomes "001a" and finds "00:1A:..." whose bare
        // form is "001A...". A filter of separators alone, such as "-", becomes empty, and since
        // each text contains the empty string it would match all rows; hence the isEmpty test.
        if ((column == 2 || column == 7) && !bareFilter.isEmpty() &&
            bare(cell).contains(bareFilter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Blank text shows all rows again. One selected row that gets hidden is enough to drop the whole
// selection, including rows still in view.
void CDeviceList::SetFilter(const QString& text) {
    m_filter = text.trimmed();
    bool selectedHidden = false;
    for (QTreeWidgetItem* item : m_items) {
        item->setHidden(!Matches(*item));
        selectedHidden = selectedHidden || (item->isHidden() && item->isSelected());
    }
    // A unit the user cannot see is not one they address: as on any deselection, the
    // panel empties.
    if (selectedHidden || (m_list->currentItem() && m_list->currentItem()->isHidden())) {
        m_list->clearSelection();
        // The current row has to go as well, or ShowMenu and the keyboard would still start from a
        // hidden row. NoUpdate leaves the selection, already cleared, untouched.
        m_list->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    }
}

// `column` must be within the list. The spoken title is preferred because it tells like-named
// columns apart where no header row helps.
QString CDeviceList::ColumnTitle(int column) {
    const ListColumn& c = LIST_COLUMN_SPEC[static_cast<std::size_t>(column)];
    return QString::fromLatin1(c.spokenTitle ? c.spokenTitle : c.title);
}

std::vector<int> CDeviceList::FilledColumns() const {
    std::vector<int> columns;
    // Before the first Rebuild m_listFamily is -1, and the columns of family 0 are used.
    const ListColumnSources& sources = Profile(static_cast<Family>(std::max(m_listFamily, 0))).columns;
    for (int c = 0; c < LIST_COLUMNS; ++c)
        if (sources[static_cast<std::size_t>(c)].kind != CellKind::Empty)
            columns.push_back(c);
    return columns;
}

// Goes through the rows from top to bottom, so the text follows the order on screen, not the order
// of selecting. Cells are parted by tabs, the titles come first, and each line ends with a line
// feed. Without a selected visible row the result is empty, with no title line either.
QString CDeviceList::SelectedRowsText() const {
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = m_list->topLevelItem(i); item->isSelected() && !item->isHidden())
            rows << item;
    if (rows.isEmpty())
        return {};
    const std::vector<int> columns = FilledColumns();
    QStringList lines;
    QStringList header;
    for (int c : columns)
        header << ColumnTitle(c);
    lines << header.join(QLatin1Char('\t'));
    // Pasted into a spreadsheet: no cell runs as a formula, and no name's tab or line end
    // moves the cells after it.
    for (const QTreeWidgetItem* item : rows) {
        QStringList cells;
        for (int c : columns)
            cells << QString::fromStdString(SpreadsheetCopyCell(item->text(c).toStdString()));
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Gives the rows the filter leaves, in the order on screen and whatever is selected. The fields
// are made from the records, not from the cell texts.
std::vector<UnitFields> CDeviceList::ShownRows() const {
    std::vector<UnitFields> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (const CUnitItem* item = UnitItem(m_list->topLevelItem(i)); item && !item->isHidden())
            rows.push_back(UnitFieldsOf(item->UnitFamily(), item->Record(), item->Index(), m_codec));
    return rows;
}

void CDeviceList::CopyRows() const {
    const QString text = SelectedRowsText();
    // With nothing selected the clipboard keeps what it holds.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void CDeviceList::ShowMenu(const QPoint& at) {
    // From the keyboard (the menu key, Shift+F10) the menu is about the current row.
    QTreeWidgetItem* item = m_list->itemAt(at);
    if (!item)
        item = m_list->currentItem();
    QMenu menu(m_list);
    if (item && !item->isHidden()) {
        // The actions keep copies of the texts, not the item: exec below runs an event loop, in
        // which a rebuild may delete the item while the menu is open.
        const QString mac = item->text(2), ip = item->text(3);
        menu.addAction(LoadString(STR_COPY_MAC), this, [mac] { QApplication::clipboard()->setText(mac); });
        menu.addAction(LoadString(STR_COPY_IP), this, [ip] { QApplication::clipboard()->setText(ip); });
    }
    QAction* rows = menu.addAction(LoadString(STR_COPY_ROWS), this, [this] { CopyRows(); });
    rows->setShortcut(QKeySequence::Copy);
    rows->setEnabled(!m_list->selectedItems().isEmpty());
    QMenu* sort = menu.addMenu(LoadString(STR_SORT_BY));
    for (int c : FilledColumns()) {
        // Column 0 stands for arrival order. Unlike a click on a title, the menu sorts ascending
        // even if that column is already in use.
        QAction* a = sort->addAction(c == 0 ? LoadString(STR_ARRIVAL_ORDER) : ColumnTitle(c), this,
                                     [this, c] { SortBy(c, Qt::AscendingOrder); });
        a->setCheckable(true);
        a->setChecked(c == m_sortColumn);
    }
    // Runs at each opening, in the order of registration. The menu lives only until this method
    // returns, so a callback must not keep the reference.
    for (const auto& extra : m_menuExtras)
        extra(menu);
    // If no item lies at the point, the menu opens on the middle of the current row, also after a
    // click on the empty area.
    const QPoint where = item && !m_list->itemAt(at) ? m_list->visualItemRect(item).center() : at;
    menu.exec(m_list->viewport()->mapToGlobal(where));
}

void CDeviceList::AddMenuActions(std::function<void(QMenu&)> add) {
    m_menuExtras.push_back(std::move(add));
}

// True tells the caller that the list was emptied first and the selection is gone. Example: 12
// rows shown and 3 records after a new search means a full rebuild; 15 records means three rows
// are added. A falling count is the only sign of a cleared table, so call this, or Clear, between
// emptying a table and refilling it.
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
