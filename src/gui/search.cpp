// The Search command, the binding of the family sockets and the receivers' hand-off
// handlers of the main window.
#include "core/control_ids.h"
#include "gui/main_window.h"
#include "core/datagrams.h"
#include "platform/debug_output.h"
#include "platform/sleep.h"

#include <QTreeWidget>

#include <cerrno>

namespace orv {

namespace {
constexpr int RECEIVE_BUFFER_BYTES = 4 * 1024 * 1024;
}

bool CZRDetectorDlg::OpenFamilySocket(Family f) {
    if (!Socket(f).Open())
        return false;
    // A full segment answers a search with up to 511 replies back to back while each one
    // waits for the window; room for all of them, as far as the kernel lets a normal
    // process have it.
    Socket(f).SetReceiveBuffer(RECEIVE_BUFFER_BYTES);
    return true;
}

void CZRDetectorDlg::BindSockets() {
    const std::string address = m_strAdapterIP.toStdString();
    std::array<int, 4> errors{}; // errno per family, 0 when bound
    for (Family f : ALL_FAMILIES) {
        int& error = errors[Index(f)];
        error = EBADF; // stays so for a socket that could not be created
        const bool bound = Socket(f).IsOpen() && Socket(f).Bind(address, Info(f).port, &error);
        if (f == Family::Relay)
            DebugOutput((bound ? "HHHHHHHHHHHHH Bind Success............. "
                               : "HHHHHHHHHHHHH Bind Error............. ") +
                        address);
    }
    ReportBindResults(errors);
}

void CZRDetectorDlg::RecreateSockets() {
    // A receiver must be gone before its socket is closed: on Linux closing a socket
    // does not wake a thread waiting on it, and the descriptor number may be reused.
    for (Family f : ALL_FAMILIES) {
        StopReceiver(f);
        Socket(f).Close();
    }
    for (Family f : ALL_FAMILIES)
        OpenFamilySocket(f);
    BindSockets();
}

void CZRDetectorDlg::OnBnClickedSearch() {
    ClearPanel();
    for (Family f : ALL_FAMILIES) {
        if (!FamilyChecked(f))
            continue;
        CUdpSocket& sock = Socket(f);
        if (!sock.IsOpen())
            return;
        ClearList();
        QuitReceiver(f, 200);
        PlatformSleep(300);
        // What is still queued belongs to the previous search, including a quit datagram
        // that a receiver stopped inside its hand-off never read: left there it would end
        // the new receiver at once.
        sock.DiscardPending();
        auto receiver = std::make_unique<CReceiver>(f, sock, Table(f), m_handOffQueue,
                                                    [this, f](int param) { OnDetect(f, param); });
        if (receiver->Start())
            m_receivers[Index(f)] = std::move(receiver);
        sock.SetBroadcast(true);
        if (f == Family::Relay)
            DebugOutput("HHHHHHHHHHHHH Send G command.............");
        sock.SendTo(BuildSearchDatagram(f), BROADCAST_ADDRESS, Info(f).port);
        if (f == Family::Relay)
            DebugOutput("HHHHHHHHHHHHH Send G command.............2");
        return; // exactly one family button is checked
    }
}

void CZRDetectorDlg::OnDetect(Family family, int param) {
    static constexpr std::array<const char*, 4> REPLY_TEXT = {
        "HHHHHHHH From server message G reply .",
        "HHHHHHHH From UB server message find reply.",
        "HHHHHHHH From UB2 server message find reply.",
        "HHHHHHHH From UB3 server message find reply.",
    };
    // Every family's replies are kept, but the list and the panel belong to the family on
    // screen: a late reply of another family must not put its rows under them.
    switch (param) {
    case HANDOFF_STORED:
        if (FamilyChecked(family))
            RebuildList(family);
        DebugOutput(REPLY_TEXT[Index(family)]);
        break;
    case HANDOFF_CONFLICT:
        if (FamilyChecked(family))
            MarkConflictedRows(family);
        break;
    case HANDOFF_RELAY_ACK:
        if (family == Family::Relay)
            OnRelayAcknowledged();
        break;
    default:
        break;
    }
}

void CZRDetectorDlg::OnRelayAcknowledged() {
    if (!m_relayAckExpected) {
        // Nothing of ours waits for it: a stray or forged one must not make us search.
        ++m_ignoredAcks;
        return;
    }
    m_relayAckExpected = false;
    // A relay server took new settings: look again at once, and once more a second later
    // when the first look found nothing yet.
    m_relayRefreshSearches = 0;
    m_relayRefreshTimer.start(ScaledMilliseconds(30));
}

void CZRDetectorDlg::OnRelayRefreshTimer() {
    // The user may have turned to another family meanwhile; that one is not searched for us.
    const bool search = FamilyChecked(Family::Relay);
    if (search)
        OnBnClickedSearch();
    if (search && ++m_relayRefreshSearches == 1 && List()->topLevelItemCount() == 0) {
        m_relayRefreshTimer.start(ScaledMilliseconds(1000));
        return;
    }
    DebugOutput("HHHHHHHH From server message S or D reply.");
    // The after-send search is still to come and will empty the list and the panel: Save
    // and the list stay off until it has run, so nothing the user starts typing is lost.
    if (m_searchTimer.isActive())
        return;
    EnableControl(IDC_SAVE_SETTING, true);
    EnableControl(IDC_LIST, true);
}

} // namespace orv
