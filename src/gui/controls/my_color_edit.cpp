/*
 * Keeps a line edit's colours by writing them into its palette, and completes bare host names in
 * address entry. In mode 0, focus and enable changes choose a background that goes through
 * ChangeBackground to ApplyColours. A mode above 0 skips those changes and has keyPressEvent look
 * at each typed dot.
 */
#include "gui/controls/my_color_edit.h"

#include "core/host_names.h"
#include "platform/settings.h"

#include <QKeyEvent>
#include <QPalette>

namespace orv {

// The disabled background is the button colour found at construction; a later palette change does
// not alter it.
CMyColorEdit::CMyColorEdit(QWidget* parent)
    : QLineEdit(parent), m_crDisabledBk(palette().color(QPalette::Active, QPalette::Button)) {
    m_brBk = QBrush(m_crBk);
    ApplyColours();
}

void CMyColorEdit::SetTextColor(const QColor& color) {
    m_crText = color;
    ApplyColours();
}

void CMyColorEdit::ChangeBackground(const QColor& color) {
    m_crBk = color;
    m_brBk = QBrush(m_crBk);
    ApplyColours();
}

void CMyColorEdit::ApplyColours() {
    QPalette pal = palette();
    // Every colour group, so a disabled or inactive control shows the same colours.
    pal.setBrush(QPalette::Base, m_brBk);
    pal.setColor(QPalette::Text, m_crText);
    setPalette(pal);
    repaint();
}

void CMyColorEdit::keyPressEvent(QKeyEvent* event) {
    if (m_nMode > 0 && event->text() == QLatin1String(".")) {
        const QString typed = text();
        // The typed dot is not inserted, so the configured suffix must begin with its own, as the
        // default does. For any other text the dot is typed as usual.
        if (IsBareHostName(typed.toStdString())) {
            setText(typed +
                    ReadSetting("Controls/DomainSuffix", QStringLiteral(".halvery.co.kr")).toString());
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CMyColorEdit::focusInEvent(QFocusEvent* event) {
    if (m_nMode == 0 && !isReadOnly())
        ChangeBackground(m_crFocusBk);
    QLineEdit::focusInEvent(event);
    emit FocusGained();
}

void CMyColorEdit::focusOutEvent(QFocusEvent* event) {
    if (m_nMode == 0 && !isReadOnly())
        ChangeBackground(m_crNormalBk);
    QLineEdit::focusOutEvent(event);
}

void CMyColorEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && m_nMode == 0)
        ChangeBackground(isEnabled() ? m_crEnabledBk : m_crDisabledBk);
    QLineEdit::changeEvent(event);
}

} // namespace orv
