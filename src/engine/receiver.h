#pragma once
// One family's receive thread. It is the only reader of the family socket while it runs:
// it takes every datagram off the socket as it comes, classifies it and stores new units
// in the family table, and hands the events to the UI thread. A hand-off carries the
// events of every datagram taken since the one before, in arrival order, and the thread
// posts the next one only once the UI has handled each event of this one. Meanwhile it
// goes on taking datagrams off the socket and storing them, so a burst of answers
// neither overflows the kernel's buffer nor waits for one round trip to the UI thread per
// answer, and the window may list a unit before its event comes.
//
// Right after its search goes out the thread stays awake for a short, bounded window: it
// spins on the socket without blocking until the answers stop coming, so a burst is taken
// as it arrives and not only once the scheduler wakes the thread (on a virtual machine
// that takes 1-2 ms, while 511 answers arrive within about 1 ms and a stock receive
// buffer holds about 330 of the largest). Datagrams the kernel dropped all the same are
// counted (its drop counter, read with each datagram and once the socket is empty) and
// reported as one event.
//
// Stopping is cooperative and prompt: the thread only ever blocks in poll() with a
// wake-up eventfd among its descriptors; Stop() abandons a hand-off that is still queued
// or half handled (what is left of it is then never delivered), wakes the thread and
// joins. Once stopped, the thread touches neither the socket nor the table again.
#include "core/device_table.h"
#include "core/families.h"
#include "engine/wake_fd.h"
#include "platform/udp_socket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace orv {

class CHandOffQueue;

// What a receiver's hand-off tells the UI thread.
enum class HandOffEvent {
    Stored,   // a reply stored, or one that found the table full
    RelayAck, // a relay server acknowledged a set request
    Conflict, // a second, different answer came for a stored MAC (one or more)
    Lost,     // the kernel dropped datagrams on the socket since the receiver started: Lost()
};

// When a receiver spins on its socket instead of waiting in poll(): from a search's
// broadcast until the answers stop coming (a quiet time after the last datagram, a longer
// one for the first), never longer than a fixed bound. Only the receive thread uses it.
class CBurstWindow {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::microseconds FIRST_ANSWER{3000};
    static constexpr std::chrono::microseconds QUIET{1000};
    static constexpr std::chrono::microseconds LONGEST{25000};

    void Open(Clock::time_point now) {
        m_opened = m_last = now;
        m_open = true;
        m_seen = false;
    }
    void Taken(Clock::time_point now) {
        m_last = now;
        m_seen = true;
    }
    // Whether to spin now; closes the window once its time is up.
    bool Spinning(Clock::time_point now) {
        if (m_open && (now - m_opened > LONGEST || now - m_last > (m_seen ? QUIET : FIRST_ANSWER)))
            m_open = false;
        return m_open;
    }

private:
    Clock::time_point m_opened;
    Clock::time_point m_last;
    bool m_open = false;
    bool m_seen = false;
};

class CReceiver {
public:
    // Runs on the UI thread, once per event, in arrival order; the table holds every
    // record of the hand-off when the first of its events is handled. Second answers are
    // told by one Conflict event per hand-off: the table has marked each of their units.
    using Handler = std::function<void(HandOffEvent event)>;

    // `uiQueue` must outlive the receiver.
    CReceiver(Family family, const CUdpSocket& socket, CDeviceTable& table, CHandOffQueue& uiQueue,
              Handler handler);
    ~CReceiver();
    CReceiver(const CReceiver&) = delete;
    CReceiver& operator=(const CReceiver&) = delete;

    // Empties the family table and starts the thread. Called on the UI thread, so the
    // table is never cleared while the UI reads it.
    bool Start();
    // Safe to call from inside this receiver's own hand-off handler.
    void Stop();
    // Says that the program is about to stop this receiver and sends its quit datagram:
    // only from now on does a quit datagram from 127.0.0.1 end it. Before, any local
    // process could send one, so it is ignored.
    void ExpectQuit() { m_quitExpected.store(true, std::memory_order_release); }
    // False once the thread has ended by itself (quit datagram or socket error).
    bool Running() const { return m_running.load(std::memory_order_acquire); }
    // The search datagram went out: spin on the socket while its answers come (CBurstWindow).
    void AwaitBurst();
    // Datagrams the kernel dropped on the socket since Start() (a full receive buffer), as
    // far as the receiver has seen; a Lost event follows each rise.
    std::uint32_t Lost() const { return m_lost.load(std::memory_order_acquire); }
    // Marks the stop and wakes the thread without waiting for it: several receivers stopped
    // together end side by side. Stop() then joins.
    void RequestStop();

private:
    struct HandOff {
        std::mutex mutex;
        bool finished = false;
        bool abandoned = false;
        // Filled before the hand-off is posted; only the UI thread reads it afterwards.
        std::vector<HandOffEvent> events;
    };

    // The events of the datagrams taken since the last hand-off was posted.
    struct Batch {
        std::vector<HandOffEvent> events;
        bool conflict = false; // it holds a Conflict event
        bool lost = false;     // it holds a Lost event
    };

    void Run();
    // Takes the datagrams waiting on the socket (a bounded number), logs them, stores the
    // replies and notes their events; false once a quit datagram of the program's own or
    // a socket error ends the receiver.
    bool TakeWaiting(std::span<std::uint8_t> buffer, Batch& batch);
    // Takes the kernel's drop count (cumulative on the socket) into Lost(), with an event
    // in the batch when it rose.
    void NoteDrops(std::uint32_t cumulative, Batch& batch);
    // The pass's poll() and what it found; false once the receiver is to end.
    bool Poll(bool spinning, bool take, const std::shared_ptr<HandOff>& posted,
              std::span<std::uint8_t> buffer, Batch& batch, bool& tookAny);
    // Posts a hand-off of these events; nullptr when the receiver is being stopped.
    std::shared_ptr<HandOff> Post(std::vector<HandOffEvent> events);

    Family m_family;
    const CUdpSocket& m_socket;
    CDeviceTable& m_table;
    CHandOffQueue& m_uiQueue;
    Handler m_handler;

    CWakeFd m_wake;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_quitExpected{false};
    // AwaitBurst's time (steady clock, ns), read by the thread to open its burst window.
    std::atomic<std::int64_t> m_burstAsked{0};
    std::uint32_t m_dropBase = 0; // the socket's drop count at Start()
    std::uint32_t m_dropSeen = 0; // the highest seen since (receive thread only)
    std::atomic<std::uint32_t> m_lost{0};
    std::mutex m_mutex; // guards m_pending
    std::shared_ptr<HandOff> m_pending;
    // Raised by the UI thread once it has handled a hand-off; shared with the queued work,
    // which may outlive the receiver.
    std::shared_ptr<CWakeFd> m_handled;
};

} // namespace orv
