#include "gui/controls/status_text.h"

#include <QPainter>
#include <QStyle>

namespace orv {

CStatusText::CStatusText(const QString& nameWhenEmpty, QWidget* parent)
    : QLabel(parent), m_nameWhenEmpty(nameWhenEmpty) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The window's width decides the room; a long text does not widen the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
    setAccessibleName(nameWhenEmpty);
}

void CStatusText::SetText(const QString& text) {
    setText(text);
    setToolTip(text);
    setAccessibleName(text.isEmpty() ? m_nameWhenEmpty : text);
    setAccessibleDescription(text);
}

QString CStatusText::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void CStatusText::paintEvent(QPaintEvent* event) {
    const QString shown = ShownText();
    if (shown == text()) {
        QLabel::paintEvent(event); // whole: with the selection the mouse may have made
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}

} // namespace orv
