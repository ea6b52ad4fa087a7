#pragma once
// The device list 1001: its columns, and one row per record of the family on screen in
// arrival order. Rows are only appended while the same family's table grows, so the
// highlight and the addressed unit stay when replies come in.
#include "core/families.h"

#include <QObject>
#include <QString>

class QTreeWidget;

namespace orv {

class CEngine;
class CTextCodec;

class CDeviceList : public QObject {
    Q_OBJECT
public:
    CDeviceList(QTreeWidget* list, const CEngine& engine, const CTextCodec& codec, QObject* parent);

    void InitColumns();
    // Empties the list without telling anyone of a selection change: emptying it is no
    // choice of the user's.
    void Clear();
    // Shows the family's table: new rows appended, or all rows when the list showed
    // another family or more rows than the table now holds; true in that case, when the
    // list was emptied first.
    bool Rebuild(Family family);
    // Rows from `fromRow` on whose MAC got two different answers carry a warning; their
    // texts stay the first answer's.
    void MarkConflicted(Family family, int fromRow = 0);
    // The row that the panel, Save Setting and Change Password address: the current row
    // when it is selected, else the only selected row, else none (-1).
    int AddressedRow() const;
    QTreeWidget* Widget() const { return m_list; }

signals:
    void tableFull();
    // A row was marked; `mac` as the list shows it.
    void conflictMarked(const QString& mac);

private:
    void AppendRows(Family family);

    QTreeWidget* m_list;
    const CEngine& m_engine;
    const CTextCodec& m_codec;
    // Which family's rows the list holds and how many.
    int m_listFamily = -1;
    int m_listRows = 0;
};

} // namespace orv
