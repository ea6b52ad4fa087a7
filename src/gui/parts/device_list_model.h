#pragma once
// The device list's data: CDeviceListModel holds one row per unit of the family on screen,
// in arrival order (the row is the unit's index in the engine's table), and
// CDeviceListProxy orders and filters them for the view. A row keeps a copy of its record,
// so a search that empties the engine's table cannot leave the view reading a record that
// is gone, and makes its texts when they are first asked for (usually when it is painted).
#include "core/address_hints.h"
#include "core/datagrams.h"
#include "core/families.h"
#include "core/list_cells.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace orv {

class CTextCodec;

class CDeviceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CDeviceListModel(const CTextCodec& codec, QIcon warningIcon, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Empties the model; `family` is the one whose rows come next.
    void Reset(Family family);
    // Appends the records as the next rows, their addresses flagged against all rows.
    void Append(const std::vector<std::span<const std::uint8_t>>& records);
    Family RowFamily() const { return m_family; }
    std::span<const std::uint8_t> Record(int row) const;
    QString Cell(int row, int column) const;
    // The warning icon, and `note` added to the row's tooltip and accessible description.
    void AddWarning(int row, const QString& note);
    // Whether the row was marked for two different answers (each row is marked once).
    bool ConflictMarked(int row) const;
    void SetConflictMarked(int row);
    // The adapter searched on, against which the units' addresses are flagged (0: unknown).
    void SetAdapter(std::uint32_t ip, std::uint32_t mask);
    // Flags the rows' addresses afresh (shared, this PC's, outside its subnet): a unit
    // listed later can flag one listed before.
    void RefreshAddressFlags();
    int AddressFlaggedCount() const { return m_addressFlagged; }
    // Whether the row carries any warning or comparison mark.
    bool Flagged(int row) const;
    // Marks rows against a saved list: `notes[row]` (empty: no mark) in the row's tooltip and
    // accessible description, `icon` where the row has no warning icon. Rows beyond the
    // notes, and every row after the next Reset, are unmarked.
    void SetCompareNotes(const std::vector<QString>& notes, const QIcon& icon);
    QString CompareNote(int row) const;

private:
    struct Row {
        Bytes record;
        QString note;
        QString compareNote;
        bool conflictMarked = false;
        ListedAddress address;
        std::uint8_t addressFlags = 0;
        mutable std::unique_ptr<std::array<QString, LIST_COLUMNS>> cells;
    };
    const std::array<QString, LIST_COLUMNS>& Cells(const Row& row, int index) const;
    // Sets every row's address flags; the first and last row before `quietFrom` whose
    // flags changed (-1, -1: none), for one dataChanged.
    std::pair<int, int> UpdateAddressFlags(std::size_t quietFrom);
    void EmitFlagsChanged(std::pair<int, int> rows);
    // The row's warnings, one per line: its notes, then what its address is flagged for.
    QString Warnings(const Row& row) const;

    const CTextCodec& m_codec;
    QIcon m_warningIcon;
    QIcon m_compareIcon;
    Family m_family = Family::Relay;
    std::vector<Row> m_rows;
    std::uint32_t m_adapterIp = 0;
    std::uint32_t m_adapterMask = 0;
    int m_addressFlagged = 0;
};

// Sorts by a column (values by value as core compares them, names as people read them;
// equal cells keep arrival order; column 0 is arrival order) and shows only the rows whose
// name, MAC or IP address (also the station's) contains the filter text.
class CDeviceListProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    CDeviceListProxy(const CDeviceListModel& model, QObject* parent);

    void SetFilterText(const QString& text);
    // Leaves out the rows without a warning.
    void SetFlaggedOnly(bool on);
    bool FlaggedOnly() const { return m_flaggedOnly; }
    // Whether the model's row passes `text` (trimmed) as a filter.
    bool Matches(int sourceRow, const QString& text) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const CDeviceListModel& m_model;
    QString m_filter;
    bool m_flaggedOnly = false;
};

} // namespace orv
