/*
 * Keeps the on-screen list of units in step with the engine's device table and turns the user's
 * selection back into table indices. Records go from the table into a source model, then through a
 * proxy that sorts and filters them for the view. A table index equals a source model row because
 * records are appended in table order, while a view row is a proxy row and moves with sorting and
 * filtering; UnitOfRow and RowOfUnit convert between the two. Rebuild brings in data: it empties
 * the model if its rows no longer fit the table, then appends and marks what is new.
 */
#include "gui/parts/device_list.h"

#include "core/family_profile.h"
#include "core/formats.h"
#include "core/list_cells.h"
#include "core/text_codec.h"
#include "engine/engine.h"
#include "gui/parts/device_list_model.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace orv {

// The proxy takes a reference to the source model, so the model is built first. Attaching the
// proxy also gives the view the selection model that the other methods ask for.
CDeviceList::CDeviceList(QTreeView* list, const CEngine& engine, const CTextCodec& codec, QObject* parent)
    : QObject(parent), m_list(list), m_engine(engine), m_codec(codec),
      m_model(new CDeviceListModel(codec, list->style()->standardIcon(QStyle::SP_MessageBoxWarning), this)),
      m_proxy(new CDeviceListProxy(*m_model, this)) {
    m_proxy->setSourceModel(m_model);
    m_list->setModel(m_proxy);
    // A warning icon as tall as the text, not taller: the rows stay low enough for six of
    // them and the whole window to fit a laptop's screen.
    const int text = m_list->fontMetrics().height();
    m_list->setIconSize(QSize(text, text));
    // A widget shortcut fires only while the list itself has the focus, so Ctrl+C in another field
    // keeps its own meaning.
    auto* copy = new QShortcut(QKeySequence::Copy, m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] { CopyRows(); });
    // The menu key opens the menu through Qt; Shift+F10 is the other usual key for it.
    auto* menuKey =
        new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_list, nullptr, nullptr, Qt::WidgetShortcut);
    // The point (-1, -1) lies outside the viewport, so ShowMenu finds no row under it and falls
    // back to the current one.
    connect(menuKey, &QShortcut::activated, this, [this] { ShowMenu(QPoint(-1, -1)); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowMenu(at); });
    // A click on the column already sorted ascending turns it descending; any other click gives
    // ascending. From arrival order, three clicks on title 3 give ascending, descending,
    // ascending.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        SortBy(column, column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                   : Qt::AscendingOrder);
    });
}

void CDeviceList::InitColumns() {
    for (int i = 0; i < LIST_COLUMNS; ++i)
        m_list->setColumnWidth(i, LIST_COLUMN_SPEC[static_cast<std::size_t>(i)].width);
    m_list->header()->setStretchLastSection(false);
    // Arrival order until the user clicks a column's title.
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    // Until it is given a sort column the proxy keeps the source order; from here on it files
    // appended rows by its lessThan.
    m_proxy->sort(m_sortColumn, m_sortOrder);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
}

void CDeviceList::Clear() {
    {
        const QSignalBlocker block(m_list->selectionModel());
        m_model->Reset(m_model->RowFamily());
    }
    // With no family recorded, the next Rebuild starts over even for the same family and returns
    // true.
    m_listFamily = -1;
}

int CDeviceList::UnitOfRow(int row) const {
    const QModelIndex index = m_proxy->index(row, 0);
    return index.isValid() ? m_proxy->mapToSource(index).row() : -1;
}

int CDeviceList::RowOfUnit(int unit) const {
    if (unit < 0 || unit >= m_model->rowCount())
        return -1;
    // A unit that the filter hides maps to an invalid index, whose row is -1, so callers get the
    // same answer as for a unit out of range.
    return m_proxy->mapFromSource(m_model->index(unit, 0)).row();
}

int CDeviceList::UnitCount() const {
    return m_model->rowCount();
}

int CDeviceList::HeightForRows(int rows) const {
    // A row is as tall as the view's delegate makes a cell with a warning and an address in
    // it; the list may be empty yet, so a one-cell model of its own stands in for a real row.
    QStandardItemModel probe(1, 1);
    probe.setData(probe.index(0, 0), QStringLiteral("255.255.255.255"));
    probe.setData(probe.index(0, 0), m_list->style()->standardIcon(QStyle::SP_MessageBoxWarning),
                  Qt::DecorationRole);
    QStyleOptionViewItem option;
    // initFrom takes over the font metrics but not the font or the icon size, which the delegate
    // also measures with, so they are set by hand.
    option.initFrom(m_list);
    option.font = m_list->font();
    option.widget = m_list;
    option.decorationSize = m_list->iconSize();
    const int row = m_list->itemDelegate()->sizeHint(option, probe.index(0, 0)).height();
    const int scrollBar = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    // With rows of 20 pixels, a header of 24, a scroll bar of 16 and a frame of 1, six rows need 6
    // * 20 + 24 + 16 + 2 = 162 pixels.
    return rows * row + m_list->header()->sizeHint().height() + scrollBar + 2 * m_list->frameWidth();
}

void CDeviceList::ScrollToUnit(int unit) {
    if (const int row = RowOfUnit(unit); row >= 0)
        m_list->scrollTo(m_proxy->index(row, 0));
}

QString CDeviceList::Cell(int row, int column) const {
    return m_proxy->index(row, column).data().toString();
}

QRect CDeviceList::RowRect(int row) const {
    QRect rect;
    for (int c = 0; c < LIST_COLUMNS; ++c)
        rect = rect.united(m_list->visualRect(m_proxy->index(row, c)));
    return rect;
}

// The result is a table index, not a view row. The current row can be unselected, for instance
// after Ctrl+click takes it out of a selection: with one other row left, that one is addressed;
// with two left, none is and the result is -1.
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
    // The listed rows are the table's first ones, so their count is the index of the first new
    // record: with 3 listed and 5 in the table, records 3 and 4 are added.
    const int firstNew = m_model->rowCount();
    const auto count = static_cast<int>(table.Count());
    std::vector<std::span<const std::uint8_t>> records;
    records.reserve(static_cast<std::size_t>(std::max(0, count - firstNew)));
    for (int i = firstNew; i < count; ++i)
        records.push_back(table.Record(static_cast<std::uint32_t>(i)));
    // The proxy files the new rows by the sort order and the filter.
    m_model->Append(records);
    // Marking follows Append because it writes to model rows that must exist. It covers the new
    // rows alone; a conflict that arises later on an older row is found when MarkConflicted runs
    // from its default start of 0.
    MarkOddMacs(firstNew);
    MarkConflicted(family, firstNew);
    // Sent on each call while the table is at its limit, even when no row was added, so a receiver
    // must cope with repeats.
    if (table.Count() >= TABLE_FILL_LIMIT)
        emit tableFull();
}

// AddWarning adds to a row's note without looking for duplicates, so a row should pass through
// here once; AppendRows sees to that by starting at the first new row. A record must hold six
// bytes from macOffset on.
void CDeviceList::MarkOddMacs(int fromUnit) {
    const std::size_t macOffset = Info(m_model->RowFamily()).macOffset;
    for (int i = fromUnit; i < m_model->rowCount(); ++i)
        if (IsOddMac(m_model->Record(i).subspan(macOffset).first<6>()))
            m_model->AddWarning(i, LoadString(MSG_ODD_MAC));
}

// The family must be the one the model holds, because table entries and model rows are paired by
// index alone. The mark kept in the model lets this run again over the same rows without a second
// warning or signal.
void CDeviceList::MarkConflicted(Family family, int fromUnit) {
    const CDeviceTable& table = m_engine.Table(family);
    for (int i = fromUnit; i < m_model->rowCount(); ++i) {
        if (!table.Conflicted(static_cast<std::uint32_t>(i)) || m_model->ConflictMarked(i))
            continue;
        m_model->SetConflictMarked(i);
        m_model->AddWarning(i, LoadString(MSG_TWO_ANSWERS));
        emit conflictMarked(m_model->Cell(i, 2));
    }
}

void CDeviceList::SortBy(int column, Qt::SortOrder order) {
    if (column < 0 || column >= LIST_COLUMNS)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // The selection and the current row stay on their units: the proxy moves them with
    // the rows.
    m_list->header()->setSortIndicator(column, order);
    m_proxy->sort(column, order);
    if (const QModelIndex current = m_list->currentIndex(); current.isValid())
        m_list->scrollTo(current);
}

void CDeviceList::DeselectWhatHides(const std::function<bool(int unit)>& hides) {
    // A unit the user cannot see is not one they address: as on any deselection, the
    // panel empties.
    const QItemSelectionModel* selection = m_list->selectionModel();
    // The rows must still be in the proxy here, as UnitOfRow maps through it. Say units 2 and 5
    // are selected and 5 is about to be hidden: if it went first, 2 would be the only selected row
    // and AddressedRow would return it.
    bool selectedHidden = false;
    for (const QModelIndex& row : selection->selectedRows())
        selectedHidden = selectedHidden || hides(UnitOfRow(row.row()));
    const QModelIndex current = selection->currentIndex();
    if (selectedHidden || (current.isValid() && hides(UnitOfRow(current.row())))) {
        m_list->clearSelection();
        // clearSelection leaves the current index in place, so it is reset separately; NoUpdate
        // keeps this step from touching the selection.
        m_list->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
}

void CDeviceList::SetFilter(const QString& text) {
    m_filter = text.trimmed();
    // The new text is tried on the selected and current units while the proxy still filters by the
    // old one, and is handed over afterwards.
    DeselectWhatHides([this](int unit) { return !m_proxy->Matches(unit, m_filter); });
    m_proxy->SetFilterText(m_filter);
}

void CDeviceList::SetFlaggedOnly(bool on) {
    if (on)
        DeselectWhatHides([this](int unit) { return !m_model->Flagged(unit); });
    m_proxy->SetFlaggedOnly(on);
}

void CDeviceList::SetAdapter(std::uint32_t ip, std::uint32_t mask) {
    m_model->SetAdapter(ip, mask);
}

int CDeviceList::AddressConflictCount() const {
    return m_model->AddressFlaggedCount();
}

QString CDeviceList::ColumnTitle(int column) {
    const ListColumn& c = LIST_COLUMN_SPEC[static_cast<std::size_t>(column)];
    return QString::fromLatin1(c.spokenTitle ? c.spokenTitle : c.title);
}

std::vector<int> CDeviceList::FilledColumns() const {
    std::vector<int> columns;
    const ListColumnSources& sources = Profile(static_cast<Family>(std::max(m_listFamily, 0))).columns;
    for (int c = 0; c < LIST_COLUMNS; ++c)
        if (sources[static_cast<std::size_t>(c)].kind != CellKind::Empty)
            columns.push_back(c);
    return columns;
}

QString CDeviceList::SelectedRowsText() const {
    const QItemSelectionModel* selection = m_list->selectionModel();
    std::vector<int> rows;
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        if (selection->isRowSelected(row, {}))
            rows.push_back(row);
    if (rows.empty())
        return {};
    const std::vector<int> columns = FilledColumns();
    QStringList lines;
    QStringList header;
    for (int c : columns)
        header << ColumnTitle(c);
    lines << header.join(QLatin1Char('\t'));
    // Pasted into a spreadsheet: no cell runs as a formula, and no name's tab or line end
    // moves the cells after it.
    for (int row : rows) {
        QStringList cells;
        for (int c : columns)
            cells << QString::fromStdString(SpreadsheetCopyCell(Cell(row, c).toStdString()));
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::vector<UnitFields> CDeviceList::ShownRows() const {
    std::vector<UnitFields> rows;
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const int unit = UnitOfRow(row);
        rows.push_back(UnitFieldsOf(m_model->RowFamily(), m_model->Record(unit),
                                    static_cast<std::uint32_t>(unit), m_codec));
    }
    return rows;
}

std::vector<int> CDeviceList::SelectedUnits() const {
    std::vector<int> rows;
    for (const QModelIndex& row : m_list->selectionModel()->selectedRows())
        rows.push_back(row.row());
    // View rows are sorted before they are mapped; sorting the units instead would give arrival
    // order, not the order on screen.
    std::sort(rows.begin(), rows.end());
    std::vector<int> units;
    for (int row : rows)
        if (const int unit = UnitOfRow(row); unit >= 0)
            units.push_back(unit);
    return units;
}

void CDeviceList::CopyRows() const {
    const QString text = SelectedRowsText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void CDeviceList::ShowMenu(const QPoint& at) {
    // From the keyboard (the menu key, Shift+F10) the menu is about the current row.
    const QModelIndex pointed = m_list->indexAt(at);
    const int row = pointed.isValid() ? pointed.row() : m_list->currentIndex().row();
    QMenu menu(m_list);
    if (row >= 0) {
        // The texts are taken now and held by value, because the menu runs its own event loop and
        // the list may change while it is open.
        const QString mac = Cell(row, 2), ip = Cell(row, 3);
        menu.addAction(LoadString(STR_COPY_MAC), this, [mac] { QApplication::clipboard()->setText(mac); });
        menu.addAction(LoadString(STR_COPY_IP), this, [ip] { QApplication::clipboard()->setText(ip); });
    }
    QAction* rows = menu.addAction(LoadString(STR_COPY_ROWS), this, [this] { CopyRows(); });
    rows->setShortcut(QKeySequence::Copy);
    rows->setEnabled(m_list->selectionModel()->hasSelection());
    QMenu* sort = menu.addMenu(LoadString(STR_SORT_BY));
    for (int c : FilledColumns()) {
        QAction* a = sort->addAction(c == 0 ? LoadString(STR_ARRIVAL_ORDER) : ColumnTitle(c), this,
                                     [this, c] { SortBy(c, Qt::AscendingOrder); });
        a->setCheckable(true);
        a->setChecked(c == m_sortColumn);
    }
    QAction* flagged =
        menu.addAction(LoadString(STR_FLAGGED_ONLY), this, [this](bool on) { SetFlaggedOnly(on); });
    flagged->setCheckable(true);
    flagged->setChecked(m_proxy->FlaggedOnly());
    // The menu is built anew at each opening and destroyed on return, so the extra entries have to
    // be added again each time.
    for (const auto& extra : m_menuExtras)
        extra(menu);
    const QPoint where = row >= 0 && !pointed.isValid() ? RowRect(row).center() : at;
    menu.exec(m_list->viewport()->mapToGlobal(where));
}

void CDeviceList::SetCompareNotes(const std::vector<QString>& notesByUnit, const QIcon& icon) {
    // The model's rows are the table's units in order.
    m_model->SetCompareNotes(notesByUnit, icon);
    m_proxy->SetFlaggedOnly(m_proxy->FlaggedOnly()); // the flagged-only filter takes the marks
}

void CDeviceList::AddMenuActions(std::function<void(QMenu&)> add) {
    m_menuExtras.push_back(std::move(add));
}

bool CDeviceList::Rebuild(Family family) {
    // Records below a table's count never change, so a list that already shows this
    // family's first rows only needs the new ones: the rows and texts are the same as a
    // full rebuild, and the highlight, the addressed unit and the panel's edits stay.
    const bool emptied = m_listFamily != static_cast<int>(family) ||
                         m_model->rowCount() > static_cast<int>(m_engine.Table(family).Count());
    // If the list holds 10 rows and the table now 4, the rows cannot be the table's first ones, so
    // they are dropped and the 4 are appended afresh.
    if (emptied) {
        {
            const QSignalBlocker block(m_list->selectionModel());
            m_model->Reset(family);
        }
        m_listFamily = static_cast<int>(family);
    }
    AppendRows(family);
    // The selection model was silent during the reset, so a caller must go by this value to know
    // that the selection and the addressed unit are gone.
    return emptied;
}

} // namespace orv
