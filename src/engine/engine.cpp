#include "engine/engine.h"

#include "core/datagrams.h"
#include "platform/debug_output.h"
#include "platform/sleep.h"

#include <algorithm>
#include <cerrno>

namespace orv {

namespace {
// A full segment answers a search with up to 511 replies back to back while each one
// waits for its hand-off; room for all of them, as far as the kernel lets a normal
// process have it.
constexpr int RECEIVE_BUFFER_BYTES = 4 * 1024 * 1024;
constexpr int QUIT_GRACE_MS = 200;
constexpr int RESTART_PAUSE_MS = 300;
} // namespace

CEngine::CEngine(QObject* parent) : QObject(parent) {
    for (PendingSearch& s : m_searches) {
        s.timer.setSingleShot(true);
        connect(&s.timer, &QTimer::timeout, this, [&s] {
            auto step = std::move(s.next);
            s.next = nullptr;
            if (step)
                step();
        });
    }
}

CEngine::~CEngine() {
    if (!m_shutDown)
        Shutdown(200);
}

bool CEngine::OpenSocket(Family f) {
    CUdpSocket& sock = m_sockets[Index(f)];
    if (!sock.Open())
        return false;
    sock.SetReceiveBuffer(RECEIVE_BUFFER_BYTES);
    // So that a search whose answers the kernel dropped never looks complete.
    sock.EnableDropCounter();
    return true;
}

bool CEngine::OpenSockets(Family* failed) {
    m_shutDown = false;
    for (Family f : ALL_FAMILIES)
        if (!OpenSocket(f)) {
            if (failed)
                *failed = f;
            return false;
        }
    return true;
}

void CEngine::Bind(const std::string& address) {
    m_address = address;
    BindErrors errors{};
    for (Family f : ALL_FAMILIES) {
        CUdpSocket& sock = m_sockets[Index(f)];
        int& error = errors[Index(f)];
        error = EBADF; // stays so for a socket that could not be created
        const bool bound = sock.IsOpen() && sock.Bind(address, Info(f).port, &error);
        if (f == Family::Relay)
            DebugOutput((bound ? "HHHHHHHHHHHHH Bind Success............. "
                               : "HHHHHHHHHHHHH Bind Error............. ") +
                        address);
    }
    emit bindFinished(errors);
}

void CEngine::Rebind(const std::string& address) {
    // A receiver must be gone before its socket is closed: on Linux closing a socket
    // does not wake a thread waiting on it, and the descriptor number may be reused.
    CancelSearches();
    for (Family f : ALL_FAMILIES) {
        StopReceiver(f);
        m_sockets[Index(f)].Close();
    }
    for (Family f : ALL_FAMILIES)
        OpenSocket(f);
    Bind(address);
}

bool CEngine::AnySearchPending() const {
    return std::any_of(m_searches.begin(), m_searches.end(),
                       [](const PendingSearch& s) { return s.pending; });
}

bool CEngine::ReceiverRunning(Family f) const {
    const auto& receiver = m_receivers[Index(f)];
    return receiver && receiver->Running();
}

void CEngine::After(Family f, int ms, std::function<void()> step) {
    PendingSearch& s = m_searches[Index(f)];
    if (ms > 0)
        NoteWait(ms);
    s.next = std::move(step);
    s.timer.start(ScaledMilliseconds(ms));
}

bool CEngine::Search(Family f) {
    CUdpSocket& sock = m_sockets[Index(f)];
    if (!sock.IsOpen())
        return false;
    PendingSearch& s = m_searches[Index(f)];
    if (s.pending) {
        s.again = true;
        return true;
    }
    s.pending = true;
    emit searchStarted(f);
    auto& receiver = m_receivers[Index(f)];
    if (m_immediateSearch) {
        StopReceiver(f);
        After(f, 0, [this, f] { StartReceiverAndBroadcast(f); });
    } else if (receiver && receiver->Running()) {
        // Ask it to end by itself first; whatever it is doing after the grace, it is
        // stopped (through its wake-up descriptor).
        AskToQuit(f);
        After(f, QUIT_GRACE_MS, [this, f] {
            StopReceiver(f);
            After(f, RESTART_PAUSE_MS, [this, f] { StartReceiverAndBroadcast(f); });
        });
    } else {
        // It ended by itself, or there was none: nobody to ask and nothing to wait for.
        StopReceiver(f);
        After(f, RESTART_PAUSE_MS, [this, f] { StartReceiverAndBroadcast(f); });
    }
    return true;
}

void CEngine::StartReceiverAndBroadcast(Family f) {
    CUdpSocket& sock = m_sockets[Index(f)];
    PendingSearch& s = m_searches[Index(f)];
    // What is still queued belongs to the previous search, including a quit datagram
    // that a receiver stopped inside its hand-off never read: left there it would end
    // the new receiver at once.
    sock.DiscardPending();
    auto receiver = std::make_unique<CReceiver>(f, sock, *m_tables[Index(f)], m_handOffQueue,
                                                [this, f](HandOffEvent e) { OnHandOff(f, e); });
    if (receiver->Start())
        m_receivers[Index(f)] = std::move(receiver);
    m_lostTold[Index(f)] = 0; // the new receiver counts from its start
    emit tableCleared(f);
    sock.SetBroadcast(true);
    if (f == Family::Relay)
        DebugOutput("HHHHHHHHHHHHH Send G command.............");
    sock.SendTo(BuildSearchDatagram(f), BROADCAST_ADDRESS, Info(f).port);
    if (m_receivers[Index(f)])
        m_receivers[Index(f)]->AwaitBurst();
    if (f == Family::Relay)
        DebugOutput("HHHHHHHHHHHHH Send G command.............2");
    s.pending = false;
    emit searchDone(f);
    if (std::exchange(s.again, false))
        Search(f);
}

bool CEngine::Rebroadcast(Family f) {
    CUdpSocket& sock = m_sockets[Index(f)];
    if (!sock.IsOpen() || m_searches[Index(f)].pending || !ReceiverRunning(f))
        return false;
    sock.SetBroadcast(true);
    sock.SendTo(BuildSearchDatagram(f), BROADCAST_ADDRESS, Info(f).port);
    m_receivers[Index(f)]->AwaitBurst();
    return true;
}

void CEngine::OnHandOff(Family f, HandOffEvent event) {
    // Late events of a receiver that a pending search is replacing belong to the old
    // search; the table they refer to is about to be emptied.
    if (m_searches[Index(f)].pending)
        return;
    switch (event) {
    case HandOffEvent::Stored:
        emit unitStored(f);
        break;
    case HandOffEvent::Conflict:
        emit answerConflict(f);
        break;
    case HandOffEvent::Lost:
        // The receiver that posted it is the family's current one: a replaced receiver's
        // hand-offs are abandoned.
        // Two hand-offs may both carry the event while the count moved once: each count is
        // told once.
        if (const auto& receiver = m_receivers[Index(f)]) {
            const unsigned lost = receiver->Lost();
            if (lost > m_lostTold[Index(f)]) {
                m_lostTold[Index(f)] = lost;
                emit repliesLost(f, lost);
            }
        }
        break;
    case HandOffEvent::RelayAck:
        if (f != Family::Relay)
            break;
        if (!m_relayAckExpected) {
            // Nothing of ours waits for it: a stray or forged one must not make us search.
            ++m_ignoredAcks;
            break;
        }
        m_relayAckExpected = false;
        emit relayAcknowledged();
        break;
    }
}

bool CEngine::Send(Family f, SendKind kind, std::span<const std::uint8_t> record) {
    CUdpSocket& sock = m_sockets[Index(f)];
    if (!sock.IsOpen())
        return false;
    sock.SetBroadcast(true);
    sock.SendTo(record, BROADCAST_ADDRESS, Info(f).port);
    if (kind == SendKind::RelaySet)
        m_relayAckExpected = true;
    emit sent(f, kind);
    return true;
}

void CEngine::StopReceiver(Family f) {
    auto& receiver = m_receivers[Index(f)];
    if (receiver) {
        receiver->Stop();
        receiver.reset();
    }
}

void CEngine::QuitReceiver(Family f, int graceMs) {
    if (!m_receivers[Index(f)])
        return;
    if (!m_receivers[Index(f)]->Running()) {
        StopReceiver(f);
        return;
    }
    AskToQuit(f);
    PlatformSleep(graceMs);
    StopReceiver(f);
}

void CEngine::AskToQuit(Family f) {
    // Only from now on does a quit datagram from 127.0.0.1 end the receiver.
    m_receivers[Index(f)]->ExpectQuit();
    CUdpSocket& sock = m_sockets[Index(f)];
    sock.SetBroadcast(false);
    sock.SendTo(BuildQuitDatagram(f), LOOPBACK_ADDRESS, Info(f).port);
}

void CEngine::CancelSearches() {
    for (PendingSearch& s : m_searches) {
        s.timer.stop();
        s.next = nullptr;
        s.pending = s.again = false;
    }
}

void CEngine::StopNow() {
    CancelSearches();
    for (const auto& receiver : m_receivers)
        if (receiver)
            receiver->RequestStop();
    for (Family f : ALL_FAMILIES) {
        StopReceiver(f);
        m_sockets[Index(f)].Close();
    }
    m_shutDown = true;
}

void CEngine::Shutdown(int waitBeforeCloseMs) {
    CancelSearches();
    for (Family f : ALL_FAMILIES) {
        CUdpSocket& sock = m_sockets[Index(f)];
        if (!sock.IsOpen()) {
            StopReceiver(f);
            continue;
        }
        QuitReceiver(f, 100);
        PlatformSleep(waitBeforeCloseMs);
        sock.Close();
    }
    m_shutDown = true;
}

} // namespace orv
