// The status line at the bottom of the main window: one line of text that the program
// replaces whenever it has something to say that needs no answer. It sits below the
// template's controls, so none of them moves; the window grows by its height.
#include "gui/main_window.h"
#include "platform/string_table.h"

#include <QLabel>
#include <QStatusBar>

namespace orv {

void CZRDetectorDlg::CreateStatusLine() {
    const QSize templateSize = size();
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusLine"));
    m_statusBar->setSizeGripEnabled(false); // the window has a fixed size
    m_statusBar->setAccessibleName(LoadString(STR_STATUS_LINE));

    // A label rather than the bar's own message: its text is exposed to assistive
    // technology, and a change of it is announced.
    m_statusLabel = new QLabel(m_statusBar);
    m_statusLabel->setObjectName(QStringLiteral("statusText"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long text is cut at the window's edge rather than widening the window; the tooltip
    // still holds all of it.
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusLabel->setMinimumWidth(0);
    m_statusBar->addWidget(m_statusLabel, 1);

    const int height = m_statusBar->sizeHint().height();
    m_statusBar->setGeometry(0, templateSize.height(), templateSize.width(), height);
    setFixedSize(templateSize.width(), templateSize.height() + height);
}

void CZRDetectorDlg::ShowStatus(const QString& text) {
    m_statusLabel->setText(text);
    m_statusLabel->setToolTip(text);
    m_statusLabel->setAccessibleName(text);
}

QString CZRDetectorDlg::StatusText() const {
    return m_statusLabel->text();
}

} // namespace orv
