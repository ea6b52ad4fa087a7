// Save Setting (1002): writes the panel back to the selected unit. Relay servers take a
// set request without a password; the device families ask for the unit's password first.
// What to send, or which message to show, is decided by the core's checks.
#include "core/family_profile.h"
#include "core/save_checks.h"
#include "gui/activity_status.h"
#include "gui/control_ids.h"
#include "gui/main_window.h"
#include "gui/message_box.h"
#include "gui/panel_reader.h"
#include "gui/pass_dlg.h"
#include "platform/arp_flush.h"
#include "platform/sleep.h"
#include "platform/string_table.h"

#include <QTreeView>

namespace orv {

void CZRDetectorDlg::SendAndWait(Family f, SendKind kind, std::span<const std::uint8_t> unit,
                                 std::span<const std::uint8_t> record) {
    // The ARP flush a save starts gets 30 ms before anything goes out. The window goes on
    // answering meanwhile, with Save and the list off as while the unit takes the record.
    const int flushLeft = m_arpFlushClock.isValid()
                              ? ScaledMilliseconds(ARP_FLUSH_PAUSE_MS) - int(m_arpFlushClock.elapsed())
                              : 0;
    m_arpFlushClock.invalidate();
    auto send = [this, f, kind, unitCopy = Bytes(unit.begin(), unit.end()),
                 recordCopy = Bytes(record.begin(), record.end())] {
        m_sendPending = false;
        if (!m_engine.Send(f, kind, recordCopy)) {
            UpdateCommandStates();
            return;
        }
        m_searchTimer.start(ScaledMilliseconds(5000));
        m_activity->Sent(f, kind, unitCopy, recordCopy, m_searchTimer.interval());
        UpdateCommandStates();
    };
    if (flushLeft <= 0) {
        send();
        return;
    }
    m_sendPending = true;
    UpdateCommandStates();
    QTimer::singleShot(flushLeft, this, send);
}

void CZRDetectorDlg::OnSaveSetting() {
    if (m_sendPending)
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

} // namespace orv
