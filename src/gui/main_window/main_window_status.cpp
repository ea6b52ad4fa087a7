// The main window's status line.
//
// The status line at the bottom of the main window: one line of text that the program
// replaces whenever it has something to say that needs no answer. It sits below the
// template's controls, so none of them moves; the window grows by its height.
#include "gui/controls/status_text.h"
#include "gui/main_window/main_window.h"
#include "gui/parts/activity_status.h"
#include "platform/string_table.h"

#include <QLayout>
#include <QStatusBar>

namespace orv {

void CZRDetectorDlg::CreateStatusLine() {
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusLine"));
    m_statusBar->setSizeGripEnabled(false); // the window's edges resize it
    m_statusBar->setAccessibleName(LoadString(STR_STATUS_LINE));

    // Left: what the window is doing (searching, units found, a save's fate); right:
    // notices that stay until replaced (ports not bound, two answers for a MAC, ...).
    // A text longer than its part of the line ends in "…"; its tooltip and what screen
    // readers are told hold all of it.
    m_activityLabel = new CStatusText(LoadString(STR_ACTIVITY), m_statusBar);
    m_activityLabel->setObjectName(QStringLiteral("activityText"));
    m_statusBar->addWidget(m_activityLabel, 1);

    // A label rather than the bar's own message: its text is exposed to assistive
    // technology, and a change of it is announced.
    m_statusLabel = new CStatusText(QString(), m_statusBar);
    m_statusLabel->setObjectName(QStringLiteral("statusText"));
    m_statusBar->addWidget(m_statusLabel, 1);
    // Until there is a notice, the activity has the whole line.
    m_statusLabel->hide();

    layout()->addWidget(m_statusBar);
    resize(TemplateSize().width(), TemplateSize().height() + m_statusBar->sizeHint().height());
}

void CZRDetectorDlg::ShowStatus(const QString& text) {
    m_statusLabel->setVisible(!text.isEmpty());
    m_statusLabel->SetText(text);
}

QString CZRDetectorDlg::StatusText() const {
    return m_statusLabel->text();
}

QString CZRDetectorDlg::ActivityText() const {
    return m_activityLabel->text();
}

void CZRDetectorDlg::FamilyShown(Family family) {
    m_activity->FamilyChanged(family);
}

} // namespace orv
