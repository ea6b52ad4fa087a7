/*
 * Paints list cells with grid lines and gives drop-down items a fixed height. The grid delegate
 * lets its base class draw the cell, then adds the lines on top. The height delegate wraps the one
 * a combo box already has and forwards painting to it; SetDropListItemHeight installs the wrapper
 * on the first call and only changes its height later.
 */
#include "gui/controls/item_delegates.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QPointer>

namespace orv {

namespace {

// Keeps the item look of the list's own delegate and changes only the height.
class CFixedHeightDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    CFixedHeightDelegate(QAbstractItemDelegate* painter, int height, QObject* parent)
        : QAbstractItemDelegate(parent), m_painter(painter), m_height(height) {}

    void SetHeight(int height) { m_height = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (m_painter)
            m_painter->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize natural = m_painter ? m_painter->sizeHint(option, index) : QSize();
        return {natural.width(), m_height};
    }

private:
    // Not owned. If the wrapped delegate is destroyed first, this turns null and paint draws
    // nothing.
    QPointer<QAbstractItemDelegate> m_painter;
    int m_height;
};

} // namespace

void CGridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const QWidget* view = option.widget;
    const QStyle* style = view ? view->style() : nullptr;
    const int hint = style ? style->styleHint(QStyle::SH_Table_GridLineColor, &option, view) : -1;
    const QColor grid =
        hint != -1 ? QColor::fromRgba(static_cast<QRgb>(hint)) : option.palette.color(QPalette::Mid);
    painter->save();
    painter->setPen(grid);
    const QRect& r = option.rect;
    // Only the right and bottom edges are drawn; the left and top lines come from the neighbouring
    // cells, so no line is doubled.
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

void SetDropListItemHeight(QComboBox* combo, int pixels) {
    // Wrapping again at each call would make a chain of wrappers, one longer every time.
    if (auto* fixed = qobject_cast<CFixedHeightDelegate*>(combo->itemDelegate())) {
        fixed->SetHeight(pixels);
        return;
    }
    combo->setItemDelegate(new CFixedHeightDelegate(combo->itemDelegate(), pixels, combo));
}

} // namespace orv

#include "item_delegates.moc"
