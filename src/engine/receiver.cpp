#include "engine/receiver.h"

#include "core/datagrams.h"
#include "platform/debug_output.h"

#include "engine/hand_off_queue.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <string>
#include <utility>
#include <vector>

namespace orv {

namespace {

// A full segment answers a search with up to 511 units back to back; the backlog takes
// them off the kernel's receive buffer, which an unprivileged process cannot make large
// enough for a burst of the largest records.
constexpr std::size_t BACKLOG_SLOTS = 1024;
// At most this many datagrams go into one hand-off, so a steady stream of them cannot
// keep the rows of the first ones from the window.
constexpr std::size_t HAND_OFF_DATAGRAMS = BACKLOG_SLOTS;

std::string Prefix(Family family) {
    return std::string("HHHHH ") + Info(family).receiverName;
}

// The UB2 receiver has always been quiet apart from its exit line.
bool LogsEvents(Family family) {
    return family != Family::Ub2;
}

void LogEvent(Family family, const Classified& c) {
    if (!LogsEvents(family))
        return;
    const bool quit = c.kind == DatagramKind::Quit;
    DebugOutput(Prefix(family) + " recv " + c.word.data() +
                (quit ? " message exit.............." : " message .............."));
}

} // namespace

CReceiver::CReceiver(Family family, const CUdpSocket& socket, CDeviceTable& table, CHandOffQueue& uiQueue,
                     Handler handler)
    : m_family(family), m_socket(socket), m_table(table), m_uiQueue(uiQueue), m_handler(std::move(handler)) {}

CReceiver::~CReceiver() {
    Stop();
}

bool CReceiver::Start() {
    if (m_thread.joinable())
        return false;
    m_table.Clear();
    m_handled = std::make_shared<CWakeFd>();
    if (!m_wake.Valid() || !m_handled->Valid())
        return false;
    m_backlog.resize(BACKLOG_SLOTS);
    m_running.store(true, std::memory_order_release);
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CReceiver::Stop() {
    if (!m_thread.joinable())
        return;
    m_stop.store(true, std::memory_order_release);
    {
        std::lock_guard lock(m_mutex);
        if (m_pending) {
            std::lock_guard handOffLock(m_pending->mutex);
            m_pending->abandoned = true;
        }
    }
    m_wake.Raise();
    // Bounded: the thread blocks only in poll() with the wake-up eventfd among its descriptors.
    m_thread.join();
    m_running.store(false, std::memory_order_release);
}

bool CReceiver::Deliver(std::vector<HandOffEvent> events) {
    auto handOff = std::make_shared<HandOff>();
    handOff->events = std::move(events);
    {
        std::lock_guard lock(m_mutex);
        if (m_stop.load(std::memory_order_acquire))
            return false;
        m_pending = handOff;
    }
    // The handler is copied into the call: the UI may destroy this receiver while the
    // handler runs (a search inside the handler replaces it), and what is left of the
    // events is then abandoned.
    m_uiQueue.Post([handOff, handled = m_handled, handler = m_handler] {
        for (const HandOffEvent event : handOff->events) {
            {
                std::lock_guard lock(handOff->mutex);
                if (handOff->abandoned)
                    return;
            }
            handler(event);
        }
        {
            std::lock_guard lock(handOff->mutex);
            if (handOff->abandoned)
                return;
            handOff->finished = true;
        }
        handled->Raise();
    });
    bool delivered;
    for (;;) {
        {
            std::lock_guard lock(handOff->mutex);
            if (handOff->finished || handOff->abandoned) {
                delivered = handOff->finished && !handOff->abandoned;
                break;
            }
        }
        const bool backlogFull = m_backlogSize == m_backlog.size();
        pollfd fds[3] = {{m_handled->Fd(), POLLIN, 0},
                         {m_wake.Fd(), POLLIN, 0},
                         {m_socket.Fd(), backlogFull ? short(0) : short(POLLIN), 0}};
        if (::poll(fds, 3, -1) < 0 && errno != EINTR)
            return false;
        if (fds[0].revents & POLLIN)
            m_handled->Drain();
        if (fds[2].revents & POLLIN)
            TakeIntoBacklog();
    }
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    return delivered && !m_stop.load(std::memory_order_acquire);
}

void CReceiver::TakeIntoBacklog() {
    Backlogged& slot = m_backlog[(m_backlogHead + m_backlogSize) % m_backlog.size()];
    const auto r = m_socket.ReceiveNow({slot.bytes.data(), Info(m_family).recordSize});
    if (r.status != CUdpSocket::Received::Status::Datagram)
        return;
    slot.length = r.length;
    slot.sender = r.senderAddress;
    ++m_backlogSize;
}

CUdpSocket::Received CReceiver::Take(std::span<std::uint8_t> buffer, bool wait) {
    if (m_backlogSize == 0)
        return wait ? m_socket.Receive(buffer, m_wake.Fd()) : m_socket.ReceiveNow(buffer);
    const Backlogged& next = m_backlog[m_backlogHead];
    std::copy_n(next.bytes.begin(), buffer.size(), buffer.begin());
    CUdpSocket::Received r;
    r.status = CUdpSocket::Received::Status::Datagram;
    r.length = next.length;
    r.senderAddress = next.sender;
    m_backlogHead = (m_backlogHead + 1) % m_backlog.size();
    --m_backlogSize;
    return r;
}

void CReceiver::Run() {
    const FamilyInfo& info = Info(m_family);
    // Sized for the largest family; only the family's size is offered to the kernel.
    std::uint8_t buffer[UB3_RECORD_SIZE] = {};
    const std::span<std::uint8_t> window(buffer, info.recordSize);
    bool endedByItself = false;
    // The events of the datagrams taken since the last hand-off, in arrival order.
    std::vector<HandOffEvent> events;
    std::size_t taken = 0;

    while (!m_stop.load(std::memory_order_acquire)) {
        // Only the first datagram of a hand-off is waited for; the others are those
        // already there.
        const CUdpSocket::Received r = Take(window, taken == 0);
        if (m_stop.load(std::memory_order_acquire))
            break;
        bool end = false;
        if (r.status == CUdpSocket::Received::Status::Nothing) {
            if (taken == 0)
                continue;
        } else if (r.status != CUdpSocket::Received::Status::Datagram) {
            end = true;
        } else {
            ++taken;
            const std::size_t kept = std::min(r.length, info.recordSize);
            const Classified c =
                ClassifyDatagram(m_family, window.first(kept), r.length, r.senderAddress == LOOPBACK_ADDRESS);
            if (c.kind == DatagramKind::Quit) {
                if (m_quitExpected.load(std::memory_order_acquire)) {
                    LogEvent(m_family, c);
                    end = true;
                } // else not the program's own: the program stops its receivers itself
            } else if (c.kind == DatagramKind::DeviceAck) {
                LogEvent(m_family, c);
            } else if (c.kind == DatagramKind::RelayAck) {
                LogEvent(m_family, c);
                events.push_back(HandOffEvent::RelayAck);
            } else if (c.kind == DatagramKind::Reply) {
                LogEvent(m_family, c);
                const auto stored = m_table.Store(window, r.senderAddress);
                if (stored != CDeviceTable::StoreResult::Duplicate)
                    events.push_back(stored == CDeviceTable::StoreResult::Conflict ? HandOffEvent::Conflict
                                                                                   : HandOffEvent::Stored);
            }
            if (!end && taken < HAND_OFF_DATAGRAMS)
                continue;
        }
        // Nothing more is waiting (or the hand-off is full, or the receiver ends): what
        // came so far is handed over before anything else is stored.
        taken = 0;
        if (!events.empty() && !Deliver(std::exchange(events, {})))
            break;
        if (end) {
            endedByItself = true;
            break;
        }
    }
    if (endedByItself) {
        DebugOutput(Prefix(m_family) + " exit..............");
        m_running.store(false, std::memory_order_release);
    }
}

} // namespace orv
