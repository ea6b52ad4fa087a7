/*
 * Stores a copy of each listed record with its notes and address flags, and answers the view's
 * requests for texts, icons and tooltips from them; a proxy then filters and sorts these rows.
 * Append adds rows at the end and Reset removes them together, so a row's number does not change
 * while it is listed. Address flags depend on the whole list and the adapter, so an append or a
 * new adapter recomputes them all and then announces the listed rows that changed. The proxy reads
 * the model directly, also for rows it hides.
 */
#include "gui/parts/device_list_model.h"

#include "core/formats.h"
#include "core/text_codec.h"
#include "platform/string_table.h"

namespace orv {

CDeviceListModel::CDeviceListModel(const CTextCodec& codec, QIcon warningIcon, QObject* parent)
    : QAbstractTableModel(parent), m_codec(codec), m_warningIcon(std::move(warningIcon)) {}

// A valid parent means a question about a cell's children, and a flat table has none, so the
// answer there must be 0.
int CDeviceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CDeviceListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : LIST_COLUMNS;
}

const std::array<QString, LIST_COLUMNS>& CDeviceListModel::Cells(const Row& row, int index) const {
    // The texts are built when first asked for, so unseen rows cost little. They are not refreshed
    // afterwards, which holds because a row's record and index stay fixed until Reset drops the
    // row.
    if (!row.cells) {
        const RowCells cells = ListRowCells(m_family, row.record, static_cast<std::uint32_t>(index), m_codec);
        row.cells = std::make_unique<std::array<QString, LIST_COLUMNS>>();
        for (std::size_t c = 0; c < cells.size(); ++c)
            (*row.cells)[c] = QString::fromStdString(cells[c]);
    }
    return *row.cells;
}

QVariant CDeviceListModel::data(const QModelIndex& index, int role) const {
    // An index that is out of range, from another model or with a parent gives an empty value, so
    // the row access below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Cells(row, index.row())[static_cast<std::size_t>(index.column())];
    case Qt::DecorationRole:
        if (index.column() != 0)
            return {};
        // The warning icon wins when a row has a compare note as well; the tooltip still gives
        // both reasons.
        if (!row.note.isEmpty() || row.addressFlags)
            return QVariant(m_warningIcon);
        return row.compareNote.isEmpty() ? QVariant() : QVariant(m_compareIcon);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        const QString warnings = Warnings(row);
        return warnings.isEmpty() ? QVariant() : QVariant(warnings);
    }
    default:
        return {};
    }
}

QVariant CDeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= LIST_COLUMNS)
        return {};
    const ListColumn& c = LIST_COLUMN_SPEC[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(c.title);
    // Screen readers tell the station columns from the unit's own by these.
    if (role == Qt::AccessibleTextRole && c.spokenTitle)
        return QString::fromLatin1(c.spokenTitle);
    return {};
}

Qt::ItemFlags CDeviceListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QString CDeviceListModel::Warnings(const Row& row) const {
    QStringList lines;
    if (!row.note.isEmpty())
        lines << row.note;
    if (!row.compareNote.isEmpty())
        lines << row.compareNote;
    const QString ip = QString::fromStdString(Ipv4Text(row.address.ip));
    // The flags are bits and can be set together: a unit that shares its address and lies outside
    // the subnet gets two lines.
    if (row.addressFlags & ADDRESS_SHARED)
        lines << LoadString(MSG_ADDRESS_SHARED).arg(ip);
    if (row.addressFlags & ADDRESS_IS_PC)
        lines << LoadString(MSG_ADDRESS_IS_PC).arg(ip);
    if (row.addressFlags & ADDRESS_OUTSIDE_SUBNET)
        lines << LoadString(MSG_ADDRESS_OUTSIDE_SUBNET)
                     .arg(ip, QString::fromStdString(Ipv4Text(m_adapterIp)),
                          QString::fromStdString(Ipv4Text(m_adapterMask)));
    return lines.join(QLatin1Char('\n'));
}

bool CDeviceListModel::Flagged(int row) const {
    const Row& r = m_rows.at(static_cast<std::size_t>(row));
    return !r.note.isEmpty() || !r.compareNote.isEmpty() || r.addressFlags != 0;
}

void CDeviceListModel::SetCompareNotes(const std::vector<QString>& notes, const QIcon& icon) {
    m_compareIcon = icon;
    // Rows past the end of the notes lose theirs: 3 notes for 5 rows clear rows 3 and 4, and an
    // empty list clears them all.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].compareNote = i < notes.size() ? notes[i] : QString();
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, LIST_COLUMNS - 1),
                         {Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

QString CDeviceListModel::CompareNote(int row) const {
    return m_rows.at(static_cast<std::size_t>(row)).compareNote;
}

void CDeviceListModel::SetAdapter(std::uint32_t ip, std::uint32_t mask) {
    if (ip == m_adapterIp && mask == m_adapterMask)
        return;
    m_adapterIp = ip;
    m_adapterMask = mask;
    RefreshAddressFlags();
}

void CDeviceListModel::RefreshAddressFlags() {
    // No row lies at or past the size, so none is quiet and every changed flag falls within the
    // announced span.
    EmitFlagsChanged(UpdateAddressFlags(m_rows.size()));
}

// Recomputes the whole list, since one address can affect rows anywhere in it, and returns the
// first and last changed row below quietFrom. If rows 2 and 7 change, the result is {2, 7},
// unchanged rows between them included; if none does, {-1, -1}. Emitting is left to the caller,
// who may be in the middle of an insertion.
std::pair<int, int> CDeviceListModel::UpdateAddressFlags(std::size_t quietFrom) {
    std::vector<ListedAddress> addresses;
    addresses.reserve(m_rows.size());
    for (const Row& r : m_rows)
        addresses.push_back(r.address);
    const std::vector<std::uint8_t> flags = AddressFlags(addresses, m_adapterIp, m_adapterMask);
    m_addressFlagged = 0;
    std::pair<int, int> changed{-1, -1};
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // Counted before the early exits, so that unchanged and quiet rows are in the total too.
        m_addressFlagged += flags[i] != 0 ? 1 : 0;
        if (m_rows[i].addressFlags == flags[i])
            continue;
        m_rows[i].addressFlags = flags[i];
        if (i >= quietFrom)
            continue;
        const int row = static_cast<int>(i);
        changed = {changed.first < 0 ? row : changed.first, row};
    }
    return changed;
}

void CDeviceListModel::EmitFlagsChanged(std::pair<int, int> rows) {
    // One signal for the span: the proxy and the view take a span at once, where a signal
    // per row of a long list held the UI thread for tens of milliseconds.
    if (rows.first >= 0)
        emit dataChanged(index(rows.first, 0), index(rows.second, LIST_COLUMNS - 1),
                         {Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

void CDeviceListModel::Reset(Family family) {
    beginResetModel();
    m_rows.clear();
    // The family is set before endResetModel, because the view and the proxy may read the model
    // again on that signal.
    m_family = family;
    m_addressFlagged = 0;
    endResetModel();
}

void CDeviceListModel::Append(const std::vector<std::span<const std::uint8_t>>& records) {
    if (records.empty())
        return;
    const int first = rowCount();
    // The last row is inclusive: 2 records added to 3 rows announce 3 to 4. This must come before
    // m_rows grows.
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    const std::size_t oldCount = m_rows.size();
    for (const auto& record : records)
        m_rows.push_back(Row{Bytes(record.begin(), record.end()),
                             {},
                             {},
                             false,
                             ListedAddressOf(m_family, record),
                             0,
                             nullptr});
    // The new rows come with their flags (the flagged-only filter takes them as they are);
    // a listed row a new one shares its address with changes afterwards.
    const std::pair<int, int> changed = UpdateAddressFlags(oldCount);
    endInsertRows();
    // Held back until the insertion is closed, as dataChanged must not be sent between its begin
    // and end.
    EmitFlagsChanged(changed);
}

std::span<const std::uint8_t> CDeviceListModel::Record(int row) const {
    // The span points into the row's own bytes, so it must not be kept past a Reset.
    return m_rows.at(static_cast<std::size_t>(row)).record;
}

QString CDeviceListModel::Cell(int row, int column) const {
    return Cells(m_rows.at(static_cast<std::size_t>(row)), row).at(static_cast<std::size_t>(column));
}

void CDeviceListModel::AddWarning(int row, const QString& note) {
    Row& r = m_rows.at(static_cast<std::size_t>(row));
    // A unit may be marked for both reasons: the screen reader and the tooltip say both.
    r.note = r.note.isEmpty() ? note : r.note + QLatin1Char('\n') + note;
    emit dataChanged(index(row, 0), index(row, LIST_COLUMNS - 1),
                     {Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

bool CDeviceListModel::ConflictMarked(int row) const {
    return m_rows.at(static_cast<std::size_t>(row)).conflictMarked;
}

void CDeviceListModel::SetConflictMarked(int row) {
    m_rows.at(static_cast<std::size_t>(row)).conflictMarked = true;
}

CDeviceListProxy::CDeviceListProxy(const CDeviceListModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), m_model(model) {
    // Equal cells keep arrival order in either direction, as lessThan breaks ties by it.
    setDynamicSortFilter(true);
}

bool CDeviceListProxy::Matches(int sourceRow, const QString& text) const {
    const QString filter = text.trimmed();
    if (filter.isEmpty())
        return true;
    // MACs match with or without separators, in either case.
    auto bare = [](QString s) { return s.remove(QLatin1Char(':')).remove(QLatin1Char('-')); };
    const QString bareFilter = bare(filter);
    for (int column : {1, 2, 3, 7, 8}) {
        const QString cell = m_model.Cell(sourceRow, column);
        if (cell.contains(filter, Qt::CaseInsensitive))
            return true;
        // A filter "a1-b2" becomes "a1b2" and finds "00:A1:B2:0C:0D:0E". One made of separators
        // alone becomes empty, and as every text contains the empty string, it would match all
        // rows if it were not kept out here.
        if ((column == 2 || column == 7) && !bareFilter.isEmpty() &&
            bare(cell).contains(bareFilter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void CDeviceListProxy::SetFilterText(const QString& text) {
    m_filter = text.trimmed();
    invalidateRowsFilter();
}

void CDeviceListProxy::SetFlaggedOnly(bool on) {
    m_flaggedOnly = on;
    invalidateRowsFilter();
}

bool CDeviceListProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    // The flag test comes first because it is cheap, whereas Matches may have to build the row's
    // texts.
    return !sourceParent.isValid() && (!m_flaggedOnly || m_model.Flagged(sourceRow)) &&
           Matches(sourceRow, m_filter);
}

bool CDeviceListProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const int column = left.column();
    const int a = left.row(), b = right.row();
    const auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    // No value from CompareCells counts as 0. A 0 in a column after the first is passed on to a
    // locale-aware comparison of the texts.
    int order =
        CompareCells(m_model.RowFamily(), column, m_model.Record(a), ua, m_model.Record(b), ub).value_or(0);
    if (order == 0 && column > 0 && column < LIST_COLUMNS)
        order = m_model.Cell(a, column).localeAwareCompare(m_model.Cell(b, column));
    // The source row settles what is still equal, so two different rows do not tie: of units 4 and
    // 9 with the same name, 4 is the lesser.
    return order != 0 ? order < 0 : a < b;
}

} // namespace orv
