#pragma once
// The device list as the user sees it: rows as shown (sorted and filtered), read through
// the view's model.
#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QRect>
#include <QString>
#include <QTreeView>
#include <QVariant>

namespace orvtest {

inline int Rows(const QTreeView* list) {
    return list->model()->rowCount();
}

inline QVariant CellData(const QTreeView* list, int row, int column, int role = Qt::DisplayRole) {
    return list->model()->index(row, column).data(role);
}

inline QString Cell(const QTreeView* list, int row, int column) {
    return CellData(list, row, column).toString();
}

inline QString CurrentCell(const QTreeView* list, int column) {
    return Cell(list, list->currentIndex().row(), column);
}

// The whole row's rectangle in the viewport.
inline QRect RowRect(const QTreeView* list, int row) {
    QRect rect;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        rect = rect.united(list->visualRect(list->model()->index(row, c)));
    return rect;
}

// As a click on the row does: it becomes the current and only selected row.
inline void SetCurrentRow(QTreeView* list, int row) {
    list->setCurrentIndex(list->model()->index(row, 0));
}

inline bool RowSelected(const QTreeView* list, int row) {
    return list->selectionModel()->isRowSelected(row, {});
}

inline int SelectedRowCount(const QTreeView* list) {
    return static_cast<int>(list->selectionModel()->selectedRows().size());
}

} // namespace orvtest
