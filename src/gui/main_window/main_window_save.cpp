// The main window's saves: Save Setting, Change Password and the save log viewer. Each
// save or password change runs as the engine's save job; the status line follows it.
//
// Save Setting (1002): writes the panel back to the selected unit. Relay servers take a
// set request without a password; the device families ask for the unit's password first.
// What to send, or which message to show, is decided by the core's checks.
#include "core/family_profile.h"
#include "core/save_checks.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/dialogs/changepass_dlg.h"
#include "gui/dialogs/pass_dlg.h"
#include "gui/dialogs/save_log_dlg.h"
#include "gui/main_window/main_window.h"
#include "gui/parts/activity_status.h"
#include "gui/parts/panel_reader.h"
#include "platform/arp_flush.h"
#include "platform/sleep.h"
#include "platform/string_table.h"

#include <QAction>
#include <QTreeView>
#include <utility>

namespace orv {

void CZRDetectorDlg::SendAndWait(Family f, SendKind kind, std::span<const std::uint8_t> unit,
                                 std::span<const std::uint8_t> record) {
    SaveJobPlan plan;
    plan.family = f;
    plan.kind = kind;
    plan.before.assign(unit.begin(), unit.end());
    plan.sent.assign(record.begin(), record.end());
    // The window's shape of the save: one look, its own search 5 s after the send (with
    // the search's usual restart pause), judged once its answers had their time.
    plan.firstLookMs = SAVE_LOOK_MS;
    plan.lookEveryMs = 0;
    plan.answerWaitMs = CActivityStatus::ANSWER_WAIT_MS;
    plan.callerLooks = true;
    // The flush started when Save was clicked; a password change made none.
    plan.arpFlushStarted = std::exchange(m_arpFlushClock, QElapsedTimer());
    auto* job = new CSaveJob(m_engine, std::move(plan), this);
    m_sendingJob = job;
    connect(job, &CSaveJob::lookWanted, this, [this] { OnBnClickedSearch(); });
    connect(job, &CSaveJob::progress, this, [this, job](SaveStage stage) {
        if (stage != SaveStage::Waiting)
            return;
        m_sendingJob = nullptr;
        m_searchTimer.start(ScaledMilliseconds(SAVE_LOOK_MS));
        m_activity->Follow(*job);
        UpdateCommandStates();
    });
    connect(job, &CSaveJob::finished, this, [this, job] {
        if (m_sendingJob == job) {
            // Nothing went out (the family's socket is closed, or the window closed).
            m_sendingJob = nullptr;
            UpdateCommandStates();
        }
        job->deleteLater();
    });
    // The window goes on answering while the record waits for the flush's pause, with
    // Save and the list off as while the unit takes the record.
    job->Start();
    if (m_sendingJob == job)
        UpdateCommandStates();
}

void CZRDetectorDlg::OnSaveSetting() {
    if (m_sendingJob)
        return;
    // A unit whose address changes must be reached afresh, not through a stale ARP entry;
    // what the save sends waits for it (SendAndWait).
    StartArpFlush();
    m_arpFlushClock.start();
    // Said once: every later save meets the same limit.
    if (!m_arpFlushNoticeShown && !ArpFlushPermitted()) {
        m_arpFlushNoticeShown = true;
        ShowStatus(LoadString(MSG_ARP_FLUSH_NOT_PERMITTED));
    }
    if (m_selectedRow < 0) {
        ShowMessage(MSG_SERVER_NOT_SELECTED, this);
        return;
    }
    for (Family f : ALL_FAMILIES)
        if (FamilyChecked(f) && !ConfirmConflictedTarget(f))
            return;
    for (Family f : ALL_FAMILIES) {
        if (!FamilyChecked(f))
            continue;
        if (Profile(f).hasPassword)
            SaveDevice(f);
        else
            SaveRelayServer();
        return;
    }
}

void CZRDetectorDlg::SaveRelayServer() {
    const PanelValues panel = ReadPanel(*this);
    const ShownValues shown{m_shownIp, m_shownNetmask, m_shownGateway, m_shownDhcp == 1};
    if (const auto unchanged = CheckChanged(Family::Relay, panel, shown)) {
        ShowCheckMessage(*this, *unchanged);
        return;
    }
    if (!m_engine.SocketOpen(Family::Relay))
        return;
    const std::uint8_t* target = SelectedRecord(Family::Relay);
    if (!target) {
        // The selected row is not a relay server of the current table (the list shows
        // another family, or a search emptied the table): there is no MAC to address.
        ShowMessage(MSG_SERVER_NOT_SELECTED, this);
        return;
    }
    // As for devices: the record addressed is the one the checks saw, even if a search
    // refills the table while the question is open.
    const Bytes unit(target, target + RELAY_INFO_SIZE);
    if (const auto refused = CheckStaticAddresses(Family::Relay, unit, panel)) {
        ShowCheckMessage(*this, *refused);
        return;
    }
    if (const auto question = GatewayQuestion(Family::Relay, unit, panel)) {
        if (!AskCheckQuestion(*this, *question))
            return;
        if (!SelectedRecord(Family::Relay)) {
            ShowMessage(MSG_SERVER_NOT_SELECTED, this);
            return;
        }
    }
    const Bytes request = BuildRelaySave(unit, panel, m_codec);
    SendAndWait(Family::Relay, SendKind::RelaySet, unit, request);
}

void CZRDetectorDlg::SaveDevice(Family f) {
    // One copy of the selected unit's record serves the password check and the record
    // sent: a search that refills the table while the prompt is open cannot redirect the
    // settings to another unit.
    const std::uint8_t* selected = SelectedRecord(f);
    if (!selected) {
        ShowMessage(MSG_SERVER_NOT_SELECTED, this);
        return;
    }
    const Bytes unit(selected, selected + Info(f).recordSize);

    CPassDlg prompt(this);
    prompt.SetDevicePassword(QString::fromStdString(DevicePassword(unit, m_codec)));
    if (prompt.exec() != QDialog::Accepted)
        return;
    if (!SelectedRecord(f)) {
        // A search emptied the list and the panel while the prompt was open: what the panel
        // holds now belongs to no unit.
        ShowMessage(MSG_SERVER_NOT_SELECTED, this);
        return;
    }

    const PanelValues panel = ReadPanel(*this);
    const CheckOutcome outcome = BuildDeviceSave(f, unit, panel, m_codec);
    if (outcome.message) {
        ShowCheckMessage(*this, *outcome.message);
        return;
    }
    if (const auto question = GatewayQuestion(f, unit, panel);
        question && !AskCheckQuestion(*this, *question))
        return;
    SendAndWait(f, SendKind::DeviceSet, unit, outcome.datagram);
}

// Change Password (1017): sends a unit of the device families its new password.
void CZRDetectorDlg::OnChangePassword() {
    for (Family f : ALL_FAMILIES) {
        if (!FamilyChecked(f))
            continue;
        if (const auto refused = CheckPasswordFamily(f)) {
            ShowCheckMessage(*this, *refused);
            return;
        }
    }
    if (m_selectedRow < 0) {
        ShowMessage(MSG_SERVER_NOT_SELECTED, this);
        return;
    }
    for (Family f : ALL_FAMILIES) {
        if (!FamilyChecked(f) || !Profile(f).hasPassword)
            continue;
        const std::uint8_t* selected = SelectedRecord(f);
        if (!selected) {
            ShowMessage(MSG_SERVER_NOT_SELECTED, this);
            return;
        }
        if (!ConfirmConflictedTarget(f))
            return;
        // The unit whose current password was checked is the unit that gets the new one,
        // even if a search refills the table while the dialog is open.
        const Bytes unit(selected, selected + Info(f).recordSize);
        CChangepassDlg dialog(m_codec, this);
        dialog.SetCurrentPassword(QString::fromStdString(DevicePassword(unit, m_codec)));
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (!SelectedRecord(f)) {
            // The list was emptied by a search meanwhile: the unit is no longer the one on screen.
            ShowMessage(MSG_SERVER_NOT_SELECTED, this);
            return;
        }
        const Bytes record = BuildPasswordChange(f, unit, dialog.NewPassword().toStdString(), m_codec);
        SendAndWait(f, SendKind::Password, unit, record);
        return;
    }
}

// The "Save log..." command: the viewer of the save log, from the window's context menu or
// Ctrl+L; and what the window says when a save could not be logged.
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
