#pragma once
// The device list 1001: a view over CDeviceListModel (one row per record of the family on
// screen, in arrival order) through CDeviceListProxy (its order and filter). Rows are only
// appended while the same family's table grows, so the highlight and the addressed unit
// stay when replies come in. "Row" below is a row as the view shows it.
#include "core/families.h"
#include "core/unit_fields.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QPoint;
class QRect;
class QTreeView;

namespace orv {

class CEngine;
class CTextCodec;
class CDeviceListModel;
class CDeviceListProxy;

class CDeviceList : public QObject {
    Q_OBJECT
public:
    CDeviceList(QTreeView* list, const CEngine& engine, const CTextCodec& codec, QObject* parent);

    void InitColumns();
    // Empties the list without telling anyone of a selection change: emptying it is no
    // choice of the user's.
    void Clear();
    // Shows the family's table: new rows appended, or all rows when the list showed
    // another family or more rows than the table now holds; true in that case, when the
    // list was emptied first.
    bool Rebuild(Family family);
    // Units from table index `fromUnit` on whose MAC got two different answers carry a
    // warning; their texts stay the first answer's.
    void MarkConflicted(Family family, int fromUnit = 0);
    // The unit that the panel, Save Setting and Change Password address, as its index in
    // the family's table: the current row's when it is selected, else the only selected
    // row's, else none (-1).
    int AddressedRow() const;
    // The table index of the unit a row shows (-1 for none), and the reverse.
    int UnitOfRow(int row) const;
    int RowOfUnit(int unit) const;
    // The table indices of the selected rows, in the order the list shows them.
    std::vector<int> SelectedUnits() const;
    // How many units the list holds, shown or filtered out.
    int UnitCount() const;
    // Brings the unit's row into view when it is shown.
    void ScrollToUnit(int unit);
    QTreeView* Widget() const { return m_list; }
    // The height at which the list shows `rows` rows in full, below its titles and above its
    // horizontal scroll bar.
    int HeightForRows(int rows) const;

    // Orders the rows by a column (a click on its title does this too); column 0 ascending
    // is arrival order, the default. The selection stays on its units.
    void SortBy(int column, Qt::SortOrder order);
    int SortColumn() const { return m_sortColumn; }
    // Shows only the rows whose name, MAC or IP address (also the station's) contains
    // `text`; a selected row that it hides is deselected.
    void SetFilter(const QString& text);
    // Shows only the rows with a warning (two answers, an odd MAC, a flagged address);
    // deselects as SetFilter does.
    void SetFlaggedOnly(bool on);
    // The adapter searched on: units with its address, or outside its subnet (mask known,
    // DHCP off), are flagged, as are units sharing an address.
    void SetAdapter(std::uint32_t ip, std::uint32_t mask);
    // How many listed units have a flagged address.
    int AddressConflictCount() const;
    // The selected rows, as shown, tab-separated with a title line; what Ctrl+C copies.
    // Each cell as core's SpreadsheetCopyCell: formulas guarded, tabs and line ends spaces.
    QString SelectedRowsText() const;
    // The units the list shows, in its order, as export rows.
    std::vector<UnitFields> ShownRows() const;
    // More entries for the list's context menu (the window's commands).
    void AddMenuActions(std::function<void(QMenu&)> add);
    // Marks units (by their index in the family's table) against a saved list; see
    // CDeviceListModel::SetCompareNotes.
    void SetCompareNotes(const std::vector<QString>& notesByUnit, const QIcon& icon);

signals:
    void tableFull();
    // A row was marked; `mac` as the list shows it.
    void conflictMarked(const QString& mac);

private:
    void AppendRows(Family family);
    // Rows from table index `fromUnit` on whose MAC no single unit can own (all zeros,
    // broadcast, multicast) carry a warning, as a MAC with two answers does.
    void MarkOddMacs(int fromUnit);
    QString Cell(int row, int column) const;
    // Drops the selection and the current row when `hides` would hide one of them, before
    // the rows go, so that no part of the selection is addressed on its own.
    void DeselectWhatHides(const std::function<bool(int unit)>& hides);
    // The whole row's rectangle in the viewport.
    QRect RowRect(int row) const;
    void CopyRows() const;
    void ShowMenu(const QPoint& at);
    // The columns the family on screen fills, in order.
    std::vector<int> FilledColumns() const;
    static QString ColumnTitle(int column);

    QTreeView* m_list;
    const CEngine& m_engine;
    const CTextCodec& m_codec;
    CDeviceListModel* m_model;
    CDeviceListProxy* m_proxy;
    // Which family's rows the list holds (-1: none yet).
    int m_listFamily = -1;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filter;
    std::vector<std::function<void(QMenu&)>> m_menuExtras;
};

} // namespace orv
