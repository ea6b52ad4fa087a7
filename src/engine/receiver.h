#pragma once
// One family's receive thread. It is the only reader of the family socket while it runs:
// it classifies every datagram and stores new units in the family table. It takes every
// datagram that is already waiting, then hands the events of all of them to the UI thread
// in one hand-off, synchronously: it waits until the UI has handled each of them, in
// arrival order, before it stores more. While it waits it keeps taking datagrams off the
// socket into a backlog, taken first afterwards, so a burst of answers neither overflows
// the kernel's buffer nor waits for one round trip to the UI thread per answer.
//
// Stopping is cooperative and prompt: the thread only ever blocks in poll() with a
// wake-up eventfd among its descriptors; Stop() abandons a hand-off that is still queued
// or half handled (what is left of it is then never delivered), wakes the thread and
// joins. Once stopped, the thread touches neither the socket nor the table again.
#include "core/device_table.h"
#include "core/families.h"
#include "engine/wake_fd.h"
#include "platform/udp_socket.h"

#include <array>
#include <atomic>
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
    Conflict, // a second, different answer came for a stored MAC
};

class CReceiver {
public:
    // Runs on the UI thread, once per event, in arrival order; the table holds every
    // record of the hand-off when the first of its events is handled.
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

private:
    struct HandOff {
        std::mutex mutex;
        bool finished = false;
        bool abandoned = false;
        // Filled before the hand-off is posted; only the UI thread reads it afterwards.
        std::vector<HandOffEvent> events;
    };
    // A datagram taken from the socket while the window was busy with a hand-off.
    struct Backlogged {
        std::array<std::uint8_t, UB3_RECORD_SIZE> bytes{};
        std::size_t length = 0;
        std::uint32_t sender = 0;
    };

    void Run();
    // The next datagram: the backlog's oldest, else one from the socket; waits for one
    // (or the wake-up) only when `wait`, else says Nothing when none is there.
    CUdpSocket::Received Take(std::span<std::uint8_t> buffer, bool wait);
    // Hands the events over and waits until the UI has handled them all; returns false
    // when the receiver was stopped meanwhile.
    bool Deliver(std::vector<HandOffEvent> events);
    // While a hand-off waits: keep the socket drained into the backlog.
    void TakeIntoBacklog();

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
    std::mutex m_mutex; // guards m_pending
    std::shared_ptr<HandOff> m_pending;
    // Raised by the UI thread once it has handled a hand-off; shared with the queued work,
    // which may outlive the receiver.
    std::shared_ptr<CWakeFd> m_handled;
    // Datagrams in arrival order, taken after the hand-off in progress; fixed capacity,
    // allocated at start. Only the receive thread touches it.
    std::vector<Backlogged> m_backlog;
    std::size_t m_backlogHead = 0;
    std::size_t m_backlogSize = 0;
};

} // namespace orv
