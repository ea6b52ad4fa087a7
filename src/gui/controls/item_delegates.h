#pragma once
// Item painting for the report-style lists and the drop-down lists.
#include <QStyledItemDelegate>

class QComboBox;

namespace orv {

// Draws grid lines between the cells of a report-style list, as list views with grid lines do.
class CGridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Gives every item of the drop-down list `combo` the height `pixels`, painted as before.
void SetDropListItemHeight(QComboBox* combo, int pixels);

} // namespace orv
