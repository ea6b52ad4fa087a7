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

// The most events one hand-off carries, and the most datagrams taken off the socket in
// one go: a steady stream of datagrams cannot hold back the hand-off of the first ones,
// and while the window is busy the events waiting for it stay bounded (the kernel's
// receive buffer holds what comes meanwhile).
constexpr std::size_t HAND_OFF_EVENTS = 1024;
constexpr std::size_t TAKEN_AT_ONCE = 1024;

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
    // What the kernel dropped before this receiver is not its search's loss.
    m_dropBase = m_dropSeen = m_socket.DropCount().value_or(0);
    m_lost.store(0, std::memory_order_release);
    m_handled = std::make_shared<CWakeFd>();
    if (!m_wake.Valid() || !m_handled->Valid())
        return false;
    m_running.store(true, std::memory_order_release);
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CReceiver::AwaitBurst() {
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(CBurstWindow::Clock::now().time_since_epoch())
            .count();
    // Any value other than the last one opens the window; 0 is the value of none.
    m_burstAsked.store(now != 0 ? now : 1, std::memory_order_release);
    m_wake.Raise();
}

void CReceiver::RequestStop() {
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
}

void CReceiver::Stop() {
    if (!m_thread.joinable())
        return;
    RequestStop();
    // Bounded: the thread blocks only in poll() with the wake-up eventfd among its
    // descriptors, and spins only for a bounded window that checks the stop flag.
    m_thread.join();
    m_running.store(false, std::memory_order_release);
}

std::shared_ptr<CReceiver::HandOff> CReceiver::Post(std::vector<HandOffEvent> events) {
    auto handOff = std::make_shared<HandOff>();
    handOff->events = std::move(events);
    {
        std::lock_guard lock(m_mutex);
        if (m_stop.load(std::memory_order_acquire))
            return nullptr;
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
    return handOff;
}

bool CReceiver::TakeWaiting(std::span<std::uint8_t> buffer, Batch& batch) {
    for (std::size_t taken = 0; taken < TAKEN_AT_ONCE && batch.events.size() < HAND_OFF_EVENTS; ++taken) {
        if (m_stop.load(std::memory_order_acquire))
            return true;
        const CUdpSocket::Received r = m_socket.ReceiveNow(buffer);
        if (r.status == CUdpSocket::Received::Status::Nothing)
            return true;
        if (r.status != CUdpSocket::Received::Status::Datagram)
            return false;
        const std::size_t kept = std::min(r.length, buffer.size());
        if (r.dropCount != 0)
            NoteDrops(r.dropCount, batch);
        const Classified c =
            ClassifyDatagram(m_family, buffer.first(kept), r.length, r.senderAddress == LOOPBACK_ADDRESS);
        switch (c.kind) {
        case DatagramKind::Quit:
            // Only the program's own, once it stops this receiver; it stops its receivers
            // itself anyway.
            if (m_quitExpected.load(std::memory_order_acquire)) {
                LogEvent(m_family, c);
                return false;
            }
            break;
        case DatagramKind::DeviceAck:
            LogEvent(m_family, c);
            break;
        case DatagramKind::RelayAck:
            LogEvent(m_family, c);
            batch.events.push_back(HandOffEvent::RelayAck);
            break;
        case DatagramKind::Reply: {
            LogEvent(m_family, c);
            const auto stored = m_table.Store(buffer, r.senderAddress);
            if (stored == CDeviceTable::StoreResult::Conflict) {
                // The table marks each such unit before the hand-off goes: one event tells the
                // window to look at all of them.
                if (!std::exchange(batch.conflict, true))
                    batch.events.push_back(HandOffEvent::Conflict);
            } else if (stored != CDeviceTable::StoreResult::Duplicate) {
                batch.events.push_back(HandOffEvent::Stored);
            }
            break;
        }
        case DatagramKind::Ignored:
            break;
        }
    }
    return true;
}

void CReceiver::NoteDrops(std::uint32_t cumulative, Batch& batch) {
    // The kernel's counter only grows (and may wrap): compare distances from the base.
    if (cumulative - m_dropBase <= m_dropSeen - m_dropBase)
        return;
    m_dropSeen = cumulative;
    m_lost.store(cumulative - m_dropBase, std::memory_order_release);
    if (!std::exchange(batch.lost, true))
        batch.events.push_back(HandOffEvent::Lost);
}

bool CReceiver::Poll(bool spinning, bool take, const std::shared_ptr<HandOff>& posted,
                     std::span<std::uint8_t> buffer, Batch& batch, bool& tookAny) {
    pollfd fds[3] = {{m_wake.Fd(), POLLIN, 0},
                     {posted ? m_handled->Fd() : -1, POLLIN, 0},
                     {take ? m_socket.Fd() : -1, POLLIN, 0}};
    if (::poll(fds, 3, spinning ? 0 : -1) < 0)
        return errno == EINTR;
    if (m_stop.load(std::memory_order_acquire))
        return true;
    if (fds[0].revents & POLLIN)
        m_wake.Drain(); // a burst to await (a stop ends the loop instead)
    if (fds[1].revents & POLLIN)
        m_handled->Drain();
    if (fds[2].revents & (POLLERR | POLLNVAL))
        return false;
    if (!(fds[2].revents & POLLIN))
        return true;
    tookAny = true;
    // A datagram that ends the receiver (its own quit, a failed read).
    if (!TakeWaiting(buffer, batch))
        return false;
    // Read once the queue is empty: drops at the end of a burst come with no later
    // datagram to carry the count.
    if (const auto count = m_socket.DropCount())
        NoteDrops(*count, batch);
    return true;
}

// The receive loop is the one function allowed past the complexity limit: waiting, taking,
// storing and handing off are one tight loop whose steps share the batch being built.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void CReceiver::Run() {
    // Sized for the largest family; only the family's size is offered to the kernel.
    std::uint8_t bytes[UB3_RECORD_SIZE] = {};
    const std::span<std::uint8_t> buffer(bytes, Info(m_family).recordSize);
    Batch batch;
    // The hand-off the UI thread has not finished yet.
    std::shared_ptr<HandOff> posted;
    // A quit datagram or a socket error: nothing more is taken; what came before it is
    // still handed over, then the receiver ends.
    bool ending = false;
    bool endedByItself = false;
    CBurstWindow burst;
    std::int64_t burstOpened = 0;

    while (!m_stop.load(std::memory_order_acquire)) {
        if (posted) {
            bool finished = false;
            {
                std::lock_guard lock(posted->mutex);
                if (posted->abandoned)
                    break;
                finished = posted->finished;
            }
            if (finished) {
                std::lock_guard lock(m_mutex);
                m_pending.reset();
                posted.reset();
            }
        }
        if (!posted && !batch.events.empty()) {
            posted = Post(std::exchange(batch, {}).events);
            if (!posted)
                break;
        }
        if (!posted && ending) {
            endedByItself = true;
            break;
        }
        const auto now = CBurstWindow::Clock::now();
        if (const std::int64_t asked = m_burstAsked.load(std::memory_order_acquire); asked != burstOpened) {
            burstOpened = asked;
            burst.Open(now);
        }
        const bool take = !ending && batch.events.size() < HAND_OFF_EVENTS;
        bool tookAny = false;
        if (!Poll(!ending && burst.Spinning(now), take, posted, buffer, batch, tookAny))
            ending = true;
        if (tookAny)
            burst.Taken(CBurstWindow::Clock::now());
    }
    if (endedByItself) {
        DebugOutput(Prefix(m_family) + " exit..............");
        m_running.store(false, std::memory_order_release);
    }
}

} // namespace orv
