// The "Save log..." command: the viewer of the save log, from the window's context menu or
// Ctrl+L; and what the window says when a save could not be logged.
#include "gui/activity_status.h"
#include "gui/main_window.h"
#include "gui/save_log_dlg.h"
#include "platform/string_table.h"

#include <QAction>

namespace orv {

void CZRDetectorDlg::CreateSaveLogCommand() {
    m_saveLogAction = new QAction(LoadString(STR_SAVE_LOG_MENU), this);
    m_saveLogAction->setObjectName(QStringLiteral("saveLogAction"));
    m_saveLogAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_saveLogAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_saveLogAction);
    connect(m_saveLogAction, &QAction::triggered, this, [this] { OnSaveLog(); });
    // The save has gone out whatever happens to its line; the user learns that it was not
    // recorded and what to do about it.
    connect(m_activity, &CActivityStatus::saveLogFailed, this,
            [this](const QString& notice) { ShowStatus(notice); });
}

void CZRDetectorDlg::OnSaveLog() {
    CSaveLogDlg dlg(this);
    dlg.exec();
}

} // namespace orv
