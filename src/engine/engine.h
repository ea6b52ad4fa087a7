#pragma once
// CEngine: everything that runs behind a face. It owns the four family sockets bound to
// one adapter address, their receive threads and the hand-off that brings their events
// to the thread that created the engine, the unit tables, the search sequence and the
// sending of records to units. It reports by signals and shows nothing: the window and
// the command-line tool turn what it says into what their users see.
//
// A search never blocks the caller: the waits between its steps (the old receiver's
// grace after its quit datagram, the pause before the new one starts) run on timers.
#include "core/device_table.h"
#include "core/families.h"
#include "engine/hand_off_queue.h"
#include "engine/receiver.h"
#include "platform/udp_socket.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace orv {

// errno per family of the last bind, 0 for a bound port.
using BindErrors = std::array<int, 4>;

// What was sent to the units of a family.
enum class SendKind { RelaySet, DeviceSet, Password };

class CEngine : public QObject {
    Q_OBJECT
public:
    explicit CEngine(QObject* parent = nullptr);
    // Stops everything as Shutdown() does, if that has not happened yet.
    ~CEngine() override;

    // Creates the four sockets; false, with the family that failed, when one could not be made.
    bool OpenSockets(Family* failed = nullptr);
    // Binds every open socket to `address` (dotted IPv4; shorter than 5 characters: no
    // address) and the family's port; bindFinished() tells the outcome.
    void Bind(const std::string& address);
    // Another adapter: stops the receivers, makes new sockets and binds them.
    void Rebind(const std::string& address);
    const std::string& BoundAddress() const { return m_address; }

    // Starts a search of one family's units: its old receiver is asked to quit (200 ms
    // grace) and stopped, then after 300 ms a new receiver starts and the search datagram
    // is broadcast. searchStarted() comes at once, searchDone() after the broadcast.
    // A search asked for while one of the same family is pending follows it.
    // False when the family's socket is not open (nothing happens then).
    bool Search(Family f);
    bool SearchPending(Family f) const { return m_searches[Index(f)].pending; }
    // Searches without the window's waits: no quit datagram and grace for a running
    // receiver (it is stopped at once) and no pause before the new one starts; the search
    // datagram goes out on the next turn of the event loop. For a face that starts fresh
    // and only collects answers (the command line); the window keeps its timing.
    void SetImmediateSearch(bool on) { m_immediateSearch = on; }
    // Sends the family's search datagram once more while the receiver of its last search
    // runs, without emptying the table: a unit that missed the first broadcast (a busy or
    // wireless link drops some) answers this one, and one that answers twice is stored once.
    // False, sending nothing, while a search is pending or when no receiver runs.
    bool Rebroadcast(Family f);
    bool AnySearchPending() const;

    // Sends a record built for the family's units, as a broadcast on the family's port.
    bool Send(Family f, SendKind kind, std::span<const std::uint8_t> record);
    // A relay set request was sent (or the wait for its acknowledgement ends): only an
    // awaited acknowledgement is reported, once.
    void ExpectRelayAck(bool expect) { m_relayAckExpected = expect; }
    bool RelayAckExpected() const { return m_relayAckExpected; }
    // Relay acknowledgements that came while none was awaited.
    int IgnoredAcks() const { return m_ignoredAcks; }

    // Ends pending searches, stops every receiver (each asked to quit first, 100 ms) and
    // closes the sockets, waiting `waitBeforeCloseMs` before each close. Blocks.
    void Shutdown(int waitBeforeCloseMs);
    // Ends pending searches, stops every receiver at once, all of them side by side (no
    // quit datagram, no grace), and closes the sockets. For a face that is done with the
    // engine; the window's close keeps Shutdown().
    void StopNow();

    const CDeviceTable& Table(Family f) const { return *m_tables[Index(f)]; }
    // Stand in for a receiver (tests, tools): a reply stored as if it had come in from
    // `sender`. Only while no receiver runs for the family.
    CDeviceTable::StoreResult StoreReply(Family f, std::span<const std::uint8_t> record,
                                         std::uint32_t sender = 0) {
        return m_tables[Index(f)]->Store(record, sender);
    }
    void ClearTable(Family f) { m_tables[Index(f)]->Clear(); }
    const CUdpSocket& Socket(Family f) const { return m_sockets[Index(f)]; }
    bool ReceiverRunning(Family f) const;
    bool SocketOpen(Family f) const { return m_sockets[Index(f)].IsOpen(); }
    // Runs the hand-offs that are waiting now, without an event loop (tests, tools).
    void DeliverPending() { m_handOffQueue.RunPending(); }

signals:
    void searchStarted(orv::Family family); // the family's table is about to be emptied
    void searchDone(orv::Family family);    // the search datagram went out
    void tableCleared(orv::Family family);
    // A receiver stored a reply (or found the table full). The table may already hold
    // more records than the events reported so far; each record gets its event.
    void unitStored(orv::Family family);
    // Second, different answers came for one or more stored MACs; the table marks each.
    void answerConflict(orv::Family family);
    // The awaited acknowledgement of a relay set request.
    void relayAcknowledged();
    // The kernel dropped `count` datagrams on the family's socket since its search went
    // out (its receive buffer was full): that search's list may lack units. Comes again
    // with a higher count when more are dropped.
    void repliesLost(orv::Family family, unsigned count);
    void bindFinished(const orv::BindErrors& errors);
    void sent(orv::Family family, orv::SendKind kind);

private:
    struct PendingSearch {
        bool pending = false;
        bool again = false;
        QTimer timer;
        std::function<void()> next;
    };

    bool OpenSocket(Family f);
    void StopReceiver(Family f);
    // Tells the running receiver a quit is coming and sends it to 127.0.0.1.
    void AskToQuit(Family f);
    // Ends every pending search before its next step.
    void CancelSearches();
    // The quit datagram to 127.0.0.1, a blocking grace period, then the stop.
    void QuitReceiver(Family f, int graceMs);
    // The next step of a pending search after `ms` (scaled like every fixed wait).
    void After(Family f, int ms, std::function<void()> step);
    void StartReceiverAndBroadcast(Family f);
    void OnHandOff(Family f, HandOffEvent event);

    CDeviceTable m_relayTable{Family::Relay};
    CDeviceTable m_ubTable{Family::Ub};
    CDeviceTable m_ub2Table{Family::Ub2};
    CDeviceTable m_ub3Table{Family::Ub3};
    std::array<CDeviceTable*, 4> m_tables{&m_relayTable, &m_ubTable, &m_ub2Table, &m_ub3Table};

    // Receivers hand their events over through it; it outlives them.
    CHandOffQueue m_handOffQueue;
    std::array<CUdpSocket, 4> m_sockets;
    std::array<std::unique_ptr<CReceiver>, 4> m_receivers;
    std::array<PendingSearch, 4> m_searches;
    std::string m_address;
    bool m_relayAckExpected = false;
    std::array<unsigned, 4> m_lostTold{}; // the lost answers told per family, this search
    int m_ignoredAcks = 0;
    bool m_shutDown = false;
    bool m_immediateSearch = false;
};

} // namespace orv
