// The engine without a window, over real UDP in the test's own network namespace: what a
// search, a send and a shutdown put on the wire and in which order, the waits between the
// steps, what the engine reports, what its tables hold after the units answered, and the
// receivers it starts and replaces.
#include "../support/wire.h"
#include "engine/commission_job.h"
#include "engine/engine.h"
#include "engine/hand_off_queue.h"
#include "engine/receiver.h"
#include "engine/save_job.h"
#include "platform/arp_flush.h"
#include "platform/sleep.h"
#include "platform/udp_socket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <memory>

using namespace orv;
using namespace orvtest;

Q_DECLARE_METATYPE(orv::Family)
Q_DECLARE_METATYPE(orv::SendKind)
Q_DECLARE_METATYPE(orv::SaveLogResult)
Q_DECLARE_METATYPE(orv::SaveConfirmation::Outcome)

namespace {

const char* const ADDRESS = "127.0.0.1";

// `word` at the start of a zeroed record of `size` bytes.
Bytes Word(const char* word, std::size_t size) {
    Bytes b(size, 0);
    std::copy_n(word, std::strlen(word), b.begin());
    return b;
}

// What tells the families apart on the wire.
struct FamilyWire {
    Family family;
    const char* name;
    Bytes search;
    Bytes quit;
};

const std::array<FamilyWire, 4>& Wires() {
    static const std::array<FamilyWire, 4> wires = {{
        {Family::Relay, "relay", {0x02, 'G', 0x03}, {0x02, 'Q', 0x03}},
        {Family::Ub, "UB", Word("FIND", 128), Word("QUIT", 128)},
        {Family::Ub2, "UB2", Word("FIND", 188), Word("QUIT", 188)},
        {Family::Ub3, "UB3", Word("FIND", 334), Word("QUIT", 334)},
    }};
    return wires;
}

const FamilyWire& WireOf(Family f) {
    return Wires()[Index(f)];
}

QString Name(Family f) {
    return QString::fromLatin1(WireOf(f).name);
}

// What a receiver works with when tested on its own: the family's socket bound on the
// test address, its table and the hand-off queue.
struct CReceiverRig {
    explicit CReceiverRig(Family f) : family(f), table(f) {}
    bool Bind() { return sock.Open() && sock.Bind(ADDRESS, Info(family).port); }
    Family family;
    CUdpSocket sock;
    CDeviceTable table;
    CHandOffQueue queue;
};

void AddFamilyRows() {
    QTest::addColumn<Family>("family");
    for (const FamilyWire& w : Wires())
        QTest::newRow(w.name) << w.family;
}

// "quit to 127.0.0.1:4714", "search to broadcast:2057"; other payloads in hex.
QString Describe(const WireDatagram& d) {
    QString what = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(d.payload.data()), static_cast<qsizetype>(d.payload.size()))
            .toHex(' '));
    for (const FamilyWire& w : Wires())
        if (Info(w.family).port == d.port) {
            if (d.payload == w.search)
                what = QStringLiteral("search");
            else if (d.payload == w.quit)
                what = QStringLiteral("quit");
        }
    const QString to = d.to == LOOPBACK_ADDRESS    ? QStringLiteral("127.0.0.1")
                       : d.to == BROADCAST_ADDRESS ? QStringLiteral("broadcast")
                                                   : QString::number(d.to, 16);
    return QStringLiteral("%1 to %2:%3").arg(what, to).arg(d.port);
}

QStringList Described(const std::vector<WireDatagram>& datagrams) {
    QStringList out;
    for (const WireDatagram& d : datagrams)
        out << Describe(d);
    return out;
}

QString QuitTo(Family f) {
    return QStringLiteral("quit to 127.0.0.1:%1").arg(Info(f).port);
}
QString SearchTo(Family f) {
    return QStringLiteral("search to broadcast:%1").arg(Info(f).port);
}

std::string ExitLine(Family f) {
    return std::string("HHHHH ") + Info(f).receiverName + " exit..............";
}

Bytes RecordOf(const CEngine& engine, Family f, std::uint32_t i) {
    const auto r = engine.Table(f).Record(i);
    return Bytes(r.begin(), r.end());
}

// A save that renames UB unit 7 from "old-name" to "new-name": its stored answer, the
// answer once it took the save, and the SETT record the plan sends.
struct CRenameSave {
    explicit CRenameSave(std::uint8_t macTail = 7)
        : before(UnitReply(Family::Ub, macTail, "old-name")),
          after(UnitReply(Family::Ub, macTail, "new-name")) {
        Bytes sett = after;
        std::copy_n("SETT", 4, sett.begin());
        std::swap(sett[62], sett[63]); // a set record carries the port least significant byte first
        plan.family = Family::Ub;
        plan.kind = SendKind::DeviceSet;
        plan.before = before;
        plan.sent = sett;
    }
    Bytes before;
    Bytes after;
    SaveJobPlan plan;
};

// A relay server's acknowledgement of a set request ('S') or a DHCP request ('D').
Bytes RelayAck(char letter) {
    Bytes b(21, 0);
    b[0] = 0x02;
    b[1] = static_cast<std::uint8_t>(letter);
    b[20] = 0x03;
    return b;
}

// Plays a unit that answers each search with `reply` (none when empty; `answeredOne`: the
// search already taken off the wire counts as one) until `done` or 10 s.
template <typename Done>
void AnswerEverySearch(CUnitPeer& peer, const Bytes& reply, bool answeredOne, Done done) {
    if (answeredOne && !reply.empty())
        peer.Reply(reply);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        const auto b = peer.NextBroadcast(20);
        if (b && b->size() >= 4 && std::equal(b->begin(), b->begin() + 4, "FIND") && !reply.empty())
            peer.Reply(reply);
    }
}

// Plays several units: every search is answered with what `replies` holds then (a unit
// whose entry is empty stays silent), until `done` or 10 s. The other broadcasts seen
// are written to `seen`.
template <typename Done>
void AnswerAsUnits(CUnitPeer& peer, const std::vector<Bytes>& replies, std::vector<Bytes>& seen, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        const auto b = peer.NextBroadcast(20);
        if (!b)
            continue;
        if (b->size() >= 4 && std::equal(b->begin(), b->begin() + 4, "FIND")) {
            for (const Bytes& r : replies)
                if (!r.empty())
                    peer.Reply(r);
        } else {
            seen.push_back(*b);
        }
    }
}

// Binds a family's port on the test address, as another program would.
bool HoldPort(CUdpSocket& sock, Family f, const char* address = ADDRESS, int* error = nullptr) {
    return sock.Open() && sock.Bind(address, Info(f).port, error);
}

// Waits, without running the event loop, until `done` holds (at most 3 s). The hand-offs
// and the timers of the engine stay where they are meanwhile.
template <typename Done> bool WaitWithoutEvents(Done done) {
    for (int i = 0; i < 300 && !done(); ++i)
        QThread::msleep(10);
    return done();
}

// An engine bound to loopback, with what it reports and the waits it takes written down.
class CEngineFixture {
public:
    explicit CEngineFixture(bool open = true) : m_owned(std::make_unique<CEngine>()), engine(*m_owned) {
        SetSleepObserver([this](int ms) { waits.push_back(ms); });
        auto note = [this](const char* what) {
            return [this, what](Family f) { events << QStringLiteral("%1 %2").arg(what, Name(f)); };
        };
        QObject::connect(&engine, &CEngine::searchStarted, note("searchStarted"));
        QObject::connect(&engine, &CEngine::tableCleared, note("tableCleared"));
        QObject::connect(&engine, &CEngine::searchDone, note("searchDone"));
        QObject::connect(&engine, &CEngine::unitStored, note("unitStored"));
        QObject::connect(&engine, &CEngine::answerConflict, note("answerConflict"));
        QObject::connect(&engine, &CEngine::relayAcknowledged, [this] { events << "relayAcknowledged"; });
        QObject::connect(&engine, &CEngine::bindFinished, [this](const BindErrors& errors) {
            events << "bindFinished";
            bindErrors = errors;
        });
        QObject::connect(&engine, &CEngine::sent, [this](Family f, SendKind kind) {
            static const char* const KINDS[] = {"relay set", "device set", "password"};
            events << QStringLiteral("sent %1 %2").arg(KINDS[int(kind)], Name(f));
        });
        if (open) {
            opened = engine.OpenSockets();
            engine.Bind(ADDRESS);
            events.clear();
        }
    }
    ~CEngineFixture() {
        m_owned.reset();
        SetSleepObserver({});
    }
    CEngineFixture(const CEngineFixture&) = delete;
    CEngineFixture& operator=(const CEngineFixture&) = delete;

    // A search of the family run to its end, its reports and waits taken off the record.
    bool SearchToEnd(Family f) {
        const bool done = engine.Search(f) && WaitUntil([&] { return !engine.SearchPending(f); });
        events.clear();
        waits.clear();
        return done;
    }
    QStringList Take() { return std::exchange(events, {}); }
    // Waits until `n` reports are written down (processing events), then takes them.
    QStringList Take(qsizetype n) {
        WaitUntil([&] { return events.size() >= n; });
        return Take();
    }
    // Destroys the engine as its owner would.
    void Destroy() { m_owned.reset(); }

private:
    std::unique_ptr<CEngine> m_owned;

public:
    CLineRecorder rec;
    CEngine& engine;
    bool opened = false;
    QStringList events;
    std::vector<int> waits;
    BindErrors bindErrors{-1, -1, -1, -1};
};

} // namespace

class EngineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetSleepScale(0.1); }
    void cleanup() { SetSocketOpenFailureHook({}); }

    void loadsNoGuiLibrary() {
        CEngineFixture fx;
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt6Core"));
        QVERIFY(!mapped.contains("libQt6Gui"));
        QVERIFY(!mapped.contains("libQt6Widgets"));
        QVERIFY(!mapped.contains("libQt6Network")); // the sockets are platform's own
    }

    // ---- the search sequence ----

    void firstSearchBroadcastsAfterThePauseOnly_data() { AddFamilyRows(); }
    void firstSearchBroadcastsAfterThePauseOnly() {
        QFETCH(Family, family);
        CUnitPeer peer(family);
        QVERIFY(peer.Bound());
        CWireTap tap;
        QVERIFY(tap.Open());
        CEngineFixture fx;
        QVERIFY(fx.opened);
        QVERIFY(fx.engine.Search(family));
        // At once: the search has started and is pending; its steps run on timers.
        QCOMPARE(fx.Take(), QStringList{"searchStarted " + Name(family)});
        QVERIFY(fx.engine.SearchPending(family));
        QVERIFY(fx.engine.AnySearchPending());
        // No receiver to ask: nothing to 127.0.0.1, only the search datagram.
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 1)), QStringList{SearchTo(family)});
        QVERIFY(WaitUntil([&] { return !fx.engine.SearchPending(family); }));
        QCOMPARE(fx.Take(), (QStringList{"tableCleared " + Name(family), "searchDone " + Name(family)}));
        QCOMPARE(fx.waits, std::vector<int>{300});
        QCOMPARE(peer.NextBroadcast(), std::optional(WireOf(family).search));
        QVERIFY(fx.engine.ReceiverRunning(family));
        for (Family f : ALL_FAMILIES)
            QCOMPARE(fx.engine.ReceiverRunning(f), f == family);
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 0, 200)), QStringList{});
        QVERIFY(!fx.engine.AnySearchPending());
    }

    void searchAsksTheRunningReceiverToQuitFirst_data() { AddFamilyRows(); }
    void searchAsksTheRunningReceiverToQuitFirst() {
        QFETCH(Family, family);
        CUnitPeer peer(family);
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(family));
        QVERIFY(peer.NextBroadcast());
        CWireTap tap;
        QVERIFY(tap.Open());
        QVERIFY(fx.engine.Search(family));
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 2)),
                 (QStringList{QuitTo(family), SearchTo(family)}));
        QVERIFY(WaitUntil([&] { return !fx.engine.SearchPending(family); }));
        // The grace for the old receiver, then the pause before the new one.
        QCOMPARE(fx.waits, (std::vector<int>{200, 300}));
        QCOMPARE(fx.Take(), (QStringList{"searchStarted " + Name(family), "tableCleared " + Name(family),
                                         "searchDone " + Name(family)}));
        // The old receiver took its quit and ended by itself; a new one runs.
        QCOMPARE(fx.rec.Count(ExitLine(family)), 1);
        QVERIFY(fx.engine.ReceiverRunning(family));
        QCOMPARE(peer.NextBroadcast(), std::optional(WireOf(family).search));
    }

    void searchAsksOnlyARunningReceiverToQuit_data() { AddFamilyRows(); }
    void searchAsksOnlyARunningReceiverToQuit() {
        QFETCH(Family, family);
        CUnitPeer peer(family);
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(family));
        QVERIFY(peer.NextBroadcast());
        // The receiver ends by itself on a socket error. A forged quit does not end it, so
        // bring it one: connected to a UDP port nobody holds, its socket gets the refusal.
        const int fd = fx.engine.Socket(family).Fd();
        sockaddr_in dead{};
        dead.sin_family = AF_INET;
        dead.sin_port = htons(9); // discard: nothing listens in this namespace
        dead.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&dead), sizeof dead), 0);
        QCOMPARE(::send(fd, "x", 1, 0), ssize_t(1));
        QVERIFY(WaitUntil([&] { return !fx.engine.ReceiverRunning(family); }));
        sockaddr unconnect{};
        unconnect.sa_family = AF_UNSPEC;
        QCOMPARE(::connect(fd, &unconnect, sizeof unconnect), 0);

        CWireTap tap;
        QVERIFY(tap.Open());
        QVERIFY(fx.engine.Search(family));
        // No quit to a receiver that is gone, and no 200 ms for it to take it.
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, Info(family).port, 1)),
                 QStringList{SearchTo(family)});
        QVERIFY(WaitUntil([&] { return !fx.engine.SearchPending(family); }));
        QCOMPARE(fx.waits, std::vector<int>{300});
        QCOMPARE(fx.rec.Count(ExitLine(family)), 1);
        QVERIFY(fx.engine.ReceiverRunning(family));
        QCOMPARE(peer.NextBroadcast(), std::optional(WireOf(family).search));

        // A running one is asked, and given its 200 ms.
        fx.waits.clear();
        QVERIFY(fx.engine.Search(family));
        QVERIFY(WaitUntil([&] { return !fx.engine.SearchPending(family); }));
        QCOMPARE(fx.waits, (std::vector<int>{200, 300}));
    }

    void searchAskedForWhilePendingFollowsIt_data() { AddFamilyRows(); }
    void searchAskedForWhilePendingFollowsIt() {
        QFETCH(Family, family);
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(family));
        CWireTap tap;
        QVERIFY(tap.Open());
        QVERIFY(fx.engine.Search(family));
        QVERIFY(fx.engine.Search(family));
        QCOMPARE(fx.Take(), QStringList{"searchStarted " + Name(family)});
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 4)),
                 (QStringList{QuitTo(family), SearchTo(family), QuitTo(family), SearchTo(family)}));
        QVERIFY(WaitUntil([&] { return !fx.engine.SearchPending(family); }));
        QCOMPARE(fx.waits, (std::vector<int>{200, 300, 200, 300}));
        QCOMPARE(fx.Take(), (QStringList{"tableCleared " + Name(family), "searchDone " + Name(family),
                                         "searchStarted " + Name(family), "tableCleared " + Name(family),
                                         "searchDone " + Name(family)}));
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 0, 200)), QStringList{});
    }

    void searchesOfOtherFamiliesRunSideBySide() {
        CEngineFixture fx;
        CWireTap tap;
        QVERIFY(tap.Open());
        for (Family f : ALL_FAMILIES)
            QVERIFY(fx.engine.Search(f));
        for (Family f : ALL_FAMILIES)
            QVERIFY(fx.engine.SearchPending(f));
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 4)),
                 (QStringList{SearchTo(Family::Relay), SearchTo(Family::Ub), SearchTo(Family::Ub2),
                              SearchTo(Family::Ub3)}));
        QVERIFY(WaitUntil([&] { return !fx.engine.AnySearchPending(); }));
        for (Family f : ALL_FAMILIES)
            QVERIFY(fx.engine.ReceiverRunning(f));
    }

    // ---- replies ----

    void repliesFillTheTableUntilTheNextSearch_data() { AddFamilyRows(); }
    void repliesFillTheTableUntilTheNextSearch() {
        QFETCH(Family, family);
        CUnitPeer peer(family);
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(family));
        const Bytes first = UnitReply(family, 1, "first");
        const Bytes second = UnitReply(family, 2, "second");
        peer.Reply(first);
        QCOMPARE(fx.Take(1), QStringList{"unitStored " + Name(family)});
        peer.Reply(first); // the same answer again: nothing new
        peer.Reply(second);
        QCOMPARE(fx.Take(1), QStringList{"unitStored " + Name(family)});
        peer.Reply(UnitReply(family, 1, "changed"));
        QCOMPARE(fx.Take(1), QStringList{"answerConflict " + Name(family)});
        // Exactly as they arrived, in arrival order; the first answer for a MAC stays.
        const CDeviceTable& table = fx.engine.Table(family);
        QCOMPARE(table.Count(), 2u);
        QCOMPARE(RecordOf(fx.engine, family, 0), first);
        QCOMPARE(RecordOf(fx.engine, family, 1), second);
        QVERIFY(table.Conflicted(0));
        QVERIFY(!table.Conflicted(1));
        QCOMPARE(fx.Take(), QStringList{});
        // Other families' tables are not touched.
        for (Family f : ALL_FAMILIES)
            if (f != family)
                QCOMPARE(fx.engine.Table(f).Count(), 0u);

        // The next search says it starts while the table still holds the old units, and
        // empties it before its broadcast.
        std::vector<std::uint32_t> counts;
        const QObject watching;
        const auto count = [&](Family f) { counts.push_back(fx.engine.Table(f).Count()); };
        QObject::connect(&fx.engine, &CEngine::searchStarted, &watching, count);
        QObject::connect(&fx.engine, &CEngine::tableCleared, &watching, count);
        QVERIFY(fx.SearchToEnd(family));
        QCOMPARE(counts, (std::vector<std::uint32_t>{2, 0}));
        QCOMPARE(table.Count(), 0u);
        peer.Reply(second);
        QCOMPARE(fx.Take(1), QStringList{"unitStored " + Name(family)});
        QCOMPARE(table.Count(), 1u);
        QCOMPARE(RecordOf(fx.engine, family, 0), second);
    }

    // A retry of the search: the same datagram again, the table kept, a unit that answers
    // both stored once, one that missed the first broadcast added.
    void rebroadcastKeepsTheTable_data() { AddFamilyRows(); }
    void rebroadcastKeepsTheTable() {
        QFETCH(Family, family);
        CUnitPeer peer(family);
        CEngineFixture fx;
        // Before any search no receiver runs: nothing is sent.
        CWireTap tap;
        QVERIFY(tap.Open());
        QVERIFY(!fx.engine.Rebroadcast(family));
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 0, 100)), QStringList{});

        QVERIFY(fx.SearchToEnd(family));
        QCOMPARE(peer.NextBroadcast(), std::optional(WireOf(family).search));
        const Bytes early = UnitReply(family, 1, "early");
        peer.Reply(early);
        QCOMPARE(fx.Take(1), QStringList{"unitStored " + Name(family)});

        QVERIFY(fx.engine.Rebroadcast(family));
        QCOMPARE(peer.NextBroadcast(), std::optional(WireOf(family).search));
        peer.Reply(early); // answers the retry as well
        const Bytes late = UnitReply(family, 2, "late");
        peer.Reply(late);
        QCOMPARE(fx.Take(1), QStringList{"unitStored " + Name(family)});
        QCOMPARE(fx.engine.Table(family).Count(), 2u);
        QCOMPARE(RecordOf(fx.engine, family, 0), early);
        QCOMPARE(RecordOf(fx.engine, family, 1), late);
        QVERIFY(!fx.engine.Table(family).Conflicted(0));
        QCOMPARE(fx.Take(), QStringList{}); // no tableCleared, no search started

        // While a search is pending the retry is its own business: nothing extra goes out.
        QVERIFY(fx.engine.Search(family));
        QVERIFY(!fx.engine.Rebroadcast(family));
        QVERIFY(WaitUntil([&] { return !fx.engine.SearchPending(family); }));
        QCOMPARE(peer.CountBroadcasts(300), 1);
    }

    void lateHandOffOfAReplacedReceiverIsDropped_data() { AddFamilyRows(); }
    void lateHandOffOfAReplacedReceiverIsDropped() {
        QFETCH(Family, family);
        CUnitPeer peer(family);
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(family));
        // Stored by the receiver, whose hand-off waits for the event loop while a new
        // search is asked for: what it reports belongs to the old search.
        peer.Reply(UnitReply(family, 3, "late"));
        QVERIFY(WaitWithoutEvents([&] { return fx.engine.Table(family).Count() == 1; }));
        QVERIFY(fx.engine.Search(family));
        QVERIFY(WaitUntil([&] { return !fx.engine.SearchPending(family); }));
        QCOMPARE(fx.Take(), (QStringList{"searchStarted " + Name(family), "tableCleared " + Name(family),
                                         "searchDone " + Name(family)}));
        QCOMPARE(fx.engine.Table(family).Count(), 0u);
        // The new receiver's are reported.
        peer.Reply(UnitReply(family, 4, "new"));
        QCOMPARE(fx.Take(1), QStringList{"unitStored " + Name(family)});
        QCOMPARE(RecordOf(fx.engine, family, 0), UnitReply(family, 4, "new"));
    }

    void strayDatagramsAreIgnoredAndTheReceiverKeepsRunning_data() {
        QTest::addColumn<QByteArray>("datagram");
        auto bytes = [](Bytes b) {
            return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
        };
        Bytes oversized = RelayInfo(0x77, {10, 7, 7, 7}, "too-long");
        oversized.push_back(0x03);
        Bytes shortG = RelayInfo(0x77, {10, 7, 7, 7}, "short");
        shortG.pop_back();
        Bytes badAck(21, 0);
        badAck[0] = 0x02;
        badAck[1] = 'S';
        QTest::newRow("38 bytes starting 02 G") << bytes(oversized);
        QTest::newRow("36 bytes starting 02 G") << bytes(shortG);
        QTest::newRow("empty datagram") << QByteArray();
        QTest::newRow("ack without end byte") << bytes(badAck);
        QTest::newRow("own get request") << bytes({0x02, 'G', 0x03});
        QTest::newRow("quit from another sender") << bytes({0x02, 'Q', 0x03});
        QTest::newRow("huge datagram") << QByteArray(4000, 'x');
    }
    void strayDatagramsAreIgnoredAndTheReceiverKeepsRunning() {
        QFETCH(QByteArray, datagram);
        CUnitPeer peer(Family::Relay);
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(Family::Relay));
        fx.engine.ExpectRelayAck(true); // not even an awaited acknowledgement is taken from it
        peer.Reply(Bytes(datagram.begin(), datagram.end()));
        const Bytes genuine = RelayInfo(0x01, {10, 0, 0, 1}, "genuine");
        peer.Reply(genuine);
        QCOMPARE(fx.Take(1), QStringList{"unitStored relay"});
        QCOMPARE(fx.engine.Table(Family::Relay).Count(), 1u);
        QCOMPARE(RecordOf(fx.engine, Family::Relay, 0), genuine);
        QVERIFY(fx.engine.ReceiverRunning(Family::Relay));
        QCOMPARE(fx.rec.Count(ExitLine(Family::Relay)), 0);
        QCOMPARE(fx.engine.IgnoredAcks(), 0);
        QVERIFY(fx.engine.RelayAckExpected());
    }

    void forgedQuitFromLoopbackDoesNotStopTheReceiver_data() { AddFamilyRows(); }
    void forgedQuitFromLoopbackDoesNotStopTheReceiver() {
        QFETCH(Family, family);
        // Another local process: it sends from 127.0.0.1, as the engine's own quit does.
        CUnitPeer peer(family, "127.0.0.1");
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(family));
        QVERIFY(peer.NextBroadcast());

        peer.Reply(WireOf(family).quit);
        peer.Reply(UnitReply(family, 1, "genuine"));
        // Taken in order: the quit was seen before the unit was stored.
        QCOMPARE(fx.Take(1), QStringList{"unitStored " + Name(family)});
        QVERIFY(fx.engine.ReceiverRunning(family));
        QCOMPARE(fx.rec.Count(ExitLine(family)), 0);

        // The engine's own stop still sends its quit datagram on the wire, and replaces the
        // receiver with a new one that stores the next answer.
        CWireTap tap;
        QVERIFY(tap.Open());
        QVERIFY(fx.engine.Search(family));
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, Info(family).port, 2)),
                 (QStringList{QuitTo(family), SearchTo(family)}));
        QVERIFY(WaitUntil([&] { return !fx.engine.SearchPending(family); }));
        QVERIFY(fx.engine.ReceiverRunning(family));
        fx.Take();
        peer.Reply(UnitReply(family, 2, "next"));
        QCOMPARE(fx.Take(1), QStringList{"unitStored " + Name(family)});
        QCOMPARE(RecordOf(fx.engine, family, 0), UnitReply(family, 2, "next"));
    }

    // ---- the receiver on its own ----

    void loopbackQuitEndsAReceiverOnlyOnceAStopIsUnderWay_data() { AddFamilyRows(); }
    void loopbackQuitEndsAReceiverOnlyOnceAStopIsUnderWay() {
        QFETCH(Family, family);
        CReceiverRig rig(family);
        QVERIFY(rig.Bind());
        CDeviceTable& table = rig.table;
        CReceiver receiver(family, rig.sock, table, rig.queue, [](HandOffEvent) {});
        QVERIFY(receiver.Start());
        CUnitPeer peer(family, "127.0.0.1");
        peer.Reply(WireOf(family).quit);
        peer.Reply(UnitReply(family, 1, "after the quit"));
        // The unit behind the quit is stored: the quit did not end the receiver.
        QTRY_COMPARE(table.Count(), 1u);
        QVERIFY(receiver.Running());

        receiver.ExpectQuit();
        peer.Reply(WireOf(family).quit);
        QTRY_VERIFY(!receiver.Running());
        receiver.Stop();
    }

    void stoppedReceiverNeverDeliversItsPendingHandOff_data() { AddFamilyRows(); }
    void stoppedReceiverNeverDeliversItsPendingHandOff() {
        QFETCH(Family, family);
        CReceiverRig rig(family);
        QVERIFY(rig.Bind());
        CDeviceTable& table = rig.table;
        int delivered = 0;
        CReceiver receiver(family, rig.sock, table, rig.queue, [&](HandOffEvent) { ++delivered; });
        QVERIFY(receiver.Start());
        CUnitPeer peer(family);
        peer.Reply(UnitReply(family, 1, "pending"));
        // The record is stored before the hand-off is posted; wait without running the loop.
        QVERIFY(WaitWithoutEvents([&] { return table.Count() == 1; }));
        receiver.Stop();
        rig.queue.RunPending();
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
        QVERIFY(!receiver.Running());
    }

    // While the UI thread is busy (here: not running its loop at all), the receiver goes
    // on taking answers off the socket and storing them; the events come later, one per
    // stored unit, in order, and each handler sees every record of its hand-off.
    void receiverStoresWhileTheUiIsBusy_data() { AddFamilyRows(); }
    void receiverStoresWhileTheUiIsBusy() {
        QFETCH(Family, family);
        CReceiverRig rig(family);
        QVERIFY(rig.Bind());
        CDeviceTable& table = rig.table;
        std::vector<std::uint32_t> countAtEvent;
        CReceiver receiver(family, rig.sock, table, rig.queue, [&](HandOffEvent event) {
            QCOMPARE(event, HandOffEvent::Stored);
            countAtEvent.push_back(table.Count());
        });
        QVERIFY(receiver.Start());
        CUnitPeer peer(family);
        for (std::uint8_t i = 1; i <= 5; ++i)
            peer.Reply(UnitReply(family, i));
        QVERIFY(WaitWithoutEvents([&] { return table.Count() == 5; }));
        QCOMPARE(countAtEvent.size(), std::size_t{0});
        QTRY_COMPARE(countAtEvent.size(), std::size_t{5});
        QCOMPARE(countAtEvent, std::vector<std::uint32_t>(5, 5));
        for (std::uint8_t i = 1; i <= 5; ++i)
            QCOMPARE(Bytes(table.Record(i - 1).begin(), table.Record(i - 1).end()), UnitReply(family, i));
        receiver.Stop();
    }

    // A stop from inside an event handler: the rest of that hand-off and everything taken
    // after it are never handled.
    void receiverStoppedByAHandlerDeliversNothingMore() {
        const Family family = Family::Ub;
        CReceiverRig rig(family);
        QVERIFY(rig.Bind());
        CDeviceTable& table = rig.table;
        int delivered = 0;
        std::unique_ptr<CReceiver> receiver;
        receiver = std::make_unique<CReceiver>(family, rig.sock, table, rig.queue, [&](HandOffEvent) {
            ++delivered;
            receiver->Stop();
        });
        QVERIFY(receiver->Start());
        CUnitPeer peer(family);
        for (std::uint8_t i = 1; i <= 3; ++i)
            peer.Reply(UnitReply(family, i));
        QVERIFY(WaitWithoutEvents([&] { return table.Count() == 3; }));
        QTRY_COMPARE(delivered, 1);
        peer.Reply(UnitReply(family, 4));
        QTest::qWait(100);
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 1);
        QVERIFY(!receiver->Running());
    }

    // Two units, then a second, different answer from each: one Conflict event tells the
    // window of both, and the table has marked both.
    void secondAnswersOfAHandOffComeAsOneConflict() {
        const Family family = Family::Ub2;
        CReceiverRig rig(family);
        QVERIFY(rig.Bind());
        CDeviceTable& table = rig.table;
        std::vector<HandOffEvent> events;
        CReceiver receiver(family, rig.sock, table, rig.queue,
                           [&](HandOffEvent event) { events.push_back(event); });
        QVERIFY(receiver.Start());
        CUnitPeer peer(family);
        peer.Reply(UnitReply(family, 1, "first"));
        peer.Reply(UnitReply(family, 2, "first"));
        peer.Reply(UnitReply(family, 1, "second"));
        peer.Reply(UnitReply(family, 2, "second"));
        QVERIFY(WaitWithoutEvents([&] { return table.Conflicted(1); }));
        QTRY_COMPARE(events.size(), std::size_t{3});
        QCOMPARE(events, (std::vector<HandOffEvent>{HandOffEvent::Stored, HandOffEvent::Stored,
                                                    HandOffEvent::Conflict}));
        QCOMPARE(table.Count(), 2u);
        QVERIFY(table.Conflicted(0));
        receiver.Stop();
    }

    // ---- binding ----

    void portTakenByAnotherSocketFailsOnlyItsFamily_data() { AddFamilyRows(); }
    void portTakenByAnotherSocketFailsOnlyItsFamily() {
        QFETCH(Family, family);
        CUdpSocket holder;
        QVERIFY(HoldPort(holder, family));
        CEngineFixture fx(false);
        QVERIFY(fx.engine.OpenSockets());
        fx.engine.Bind(ADDRESS);
        QCOMPARE(fx.Take(), QStringList{"bindFinished"});
        BindErrors expected{};
        expected[Index(family)] = EADDRINUSE;
        QCOMPARE(fx.bindErrors, expected);
        QCOMPARE(fx.engine.BoundAddress(), std::string(ADDRESS));
        // The other families' ports are the engine's.
        for (Family f : ALL_FAMILIES) {
            if (f == family)
                continue;
            CUdpSocket probe;
            int error = 0;
            QVERIFY(!HoldPort(probe, f, ADDRESS, &error));
            QCOMPARE(error, EADDRINUSE);
        }
    }

    void noAddressFailsEveryFamily_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        QTest::newRow("shorter than an address") << QStringLiteral("1.2");
        QTest::newRow("no IPv4 address") << QStringLiteral("not.an.address");
    }
    void noAddressFailsEveryFamily() {
        QFETCH(QString, address);
        CEngineFixture fx(false);
        QVERIFY(fx.engine.OpenSockets());
        fx.engine.Bind(address.toStdString());
        QCOMPARE(fx.Take(), QStringList{"bindFinished"});
        QCOMPARE(fx.bindErrors, (BindErrors{EINVAL, EINVAL, EINVAL, EINVAL}));
    }

    void socketThatCouldNotBeMadeIsNamedAndNothingIsSentWithIt_data() { AddFamilyRows(); }
    void socketThatCouldNotBeMadeIsNamedAndNothingIsSentWithIt() {
        QFETCH(Family, family);
        int calls = 0;
        SetSocketOpenFailureHook([&] { return calls++ == int(Index(family)); });
        CEngineFixture fx(false);
        Family failed = family == Family::Relay ? Family::Ub : Family::Relay;
        QVERIFY(!fx.engine.OpenSockets(&failed));
        SetSocketOpenFailureHook({});
        QCOMPARE(int(failed), int(family));
        // The families before it have their sockets; it and those after it have none.
        for (Family f : ALL_FAMILIES)
            QCOMPARE(fx.engine.SocketOpen(f), Index(f) < Index(family));
        fx.engine.Bind(ADDRESS);
        for (Family f : ALL_FAMILIES)
            QCOMPARE(fx.bindErrors[Index(f)], Index(f) < Index(family) ? 0 : EBADF);
        fx.Take();

        CWireTap tap;
        QVERIFY(tap.Open());
        QVERIFY(!fx.engine.Search(family));
        QVERIFY(!fx.engine.SearchPending(family));
        QVERIFY(!fx.engine.Send(family, SendKind::DeviceSet, Bytes(Info(family).recordSize, 0x11)));
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 0, 300)), QStringList{});
        QCOMPARE(fx.Take(), QStringList{});
        QCOMPARE(fx.waits, std::vector<int>{});
    }

    void rebindMovesEverySocketAndEndsThePendingSearch() {
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(Family::Relay));
        CWireTap tap;
        QVERIFY(tap.Open());
        QVERIFY(fx.engine.Search(Family::Relay));
        fx.engine.Rebind("127.0.0.2");
        QCOMPARE(fx.Take(), (QStringList{"searchStarted relay", "bindFinished"}));
        QCOMPARE(fx.bindErrors, (BindErrors{0, 0, 0, 0}));
        QCOMPARE(fx.engine.BoundAddress(), std::string("127.0.0.2"));
        QVERIFY(!fx.engine.AnySearchPending());
        for (Family f : ALL_FAMILIES)
            QVERIFY(!fx.engine.ReceiverRunning(f));
        // The old search ends with its quit: no broadcast from the old address or the new.
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 0, 500)), QStringList{QuitTo(Family::Relay)});
        QCOMPARE(Described(tap.SentFrom(0x7F000002, 0, 0, 100)), QStringList{});
        QCOMPARE(fx.Take(), QStringList{});
        for (Family f : ALL_FAMILIES) {
            CUdpSocket old, taken;
            QVERIFY(HoldPort(old, f, "127.0.0.1"));
            QVERIFY(!HoldPort(taken, f, "127.0.0.2"));
        }
        CUnitPeer peer(Family::Relay);
        QVERIFY(fx.SearchToEnd(Family::Relay));
        QCOMPARE(peer.NextBroadcast(), std::optional(WireOf(Family::Relay).search));
    }

    // ---- sending ----

    void sendPutsTheExactBytesOnTheFamilyPort_data() {
        QTest::addColumn<Family>("family");
        QTest::addColumn<SendKind>("kind");
        QTest::newRow("relay set request") << Family::Relay << SendKind::RelaySet;
        for (Family f : {Family::Ub, Family::Ub2, Family::Ub3}) {
            QTest::addRow("%s set record", WireOf(f).name) << f << SendKind::DeviceSet;
            QTest::addRow("%s password record", WireOf(f).name) << f << SendKind::Password;
        }
    }
    void sendPutsTheExactBytesOnTheFamilyPort() {
        QFETCH(Family, family);
        QFETCH(SendKind, kind);
        CUnitPeer peer(family);
        CEngineFixture fx;
        CWireTap tap;
        QVERIFY(tap.Open());
        Bytes record(Info(family).recordSize);
        for (std::size_t i = 0; i < record.size(); ++i)
            record[i] = static_cast<std::uint8_t>(i * 7 + 1);
        QVERIFY(fx.engine.Send(family, kind, record));
        QCOMPARE(fx.events.size(), qsizetype(1));
        QVERIFY(fx.Take()[0].endsWith(" " + Name(family)));
        const auto wire = tap.SentFrom(LOOPBACK_ADDRESS, 0, 1);
        QCOMPARE(wire.size(), std::size_t(1));
        QCOMPARE(wire[0].to, BROADCAST_ADDRESS);
        QCOMPARE(wire[0].port, Info(family).port);
        QCOMPARE(wire[0].payload, record);
        QCOMPARE(peer.NextBroadcast(), std::optional(record));
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 0, 200)), QStringList{});
        // Only a relay set request waits for an acknowledgement.
        QCOMPARE(fx.engine.RelayAckExpected(), kind == SendKind::RelaySet);
        QCOMPARE(fx.waits, std::vector<int>{});
    }

    void sentNamesWhatWasSent() {
        CEngineFixture fx;
        QVERIFY(fx.engine.Send(Family::Relay, SendKind::RelaySet, Bytes(RELAY_INFO_SIZE, 0)));
        QVERIFY(fx.engine.Send(Family::Ub2, SendKind::DeviceSet, Bytes(UB2_RECORD_SIZE, 0)));
        QVERIFY(fx.engine.Send(Family::Ub3, SendKind::Password, Bytes(UB3_RECORD_SIZE, 0)));
        QCOMPARE(fx.Take(),
                 (QStringList{"sent relay set relay", "sent device set UB2", "sent password UB3"}));
    }

    // ---- relay acknowledgements ----

    void relayAckIsReportedOnlyWhenAwaited() {
        CUnitPeer peer(Family::Relay);
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(Family::Relay));
        QVERIFY(peer.NextBroadcast());

        // Nobody waits for one: acknowledgements from any host are counted, not reported.
        for (char letter : {'S', 'D', 'S'})
            peer.Reply(RelayAck(letter));
        QVERIFY(WaitUntil([&] { return fx.engine.IgnoredAcks() == 3; }));
        QCOMPARE(fx.Take(), QStringList{});

        // A set request waits for one: it is reported once, the rest are counted.
        QVERIFY(fx.engine.Send(Family::Relay, SendKind::RelaySet, RelayInfo(0x01, {10, 0, 0, 9}, "unit")));
        QVERIFY(fx.engine.RelayAckExpected());
        QVERIFY(peer.NextBroadcast());
        peer.Reply(RelayAck('D'));
        peer.Reply(RelayAck('S'));
        QVERIFY(WaitUntil([&] { return fx.engine.IgnoredAcks() == 4; }));
        QCOMPARE(fx.Take(), (QStringList{"sent relay set relay", "relayAcknowledged"}));
        QVERIFY(!fx.engine.RelayAckExpected());

        // A wait that was given up takes none.
        fx.engine.ExpectRelayAck(true);
        fx.engine.ExpectRelayAck(false);
        peer.Reply(RelayAck('S'));
        QVERIFY(WaitUntil([&] { return fx.engine.IgnoredAcks() == 5; }));
        QCOMPARE(fx.Take(), QStringList{});

        // An awaited one that comes on a device family's port is none.
        CUnitPeer ub(Family::Ub);
        QVERIFY(fx.SearchToEnd(Family::Ub));
        fx.engine.ExpectRelayAck(true);
        Bytes ack(UB_RECORD_SIZE, 0);
        std::copy_n(RelayAck('S').begin(), 21, ack.begin());
        ub.Reply(RelayAck('S'));
        ub.Reply(ack);
        ub.Reply(UnitReply(Family::Ub, 1));
        QCOMPARE(fx.Take(1), QStringList{"unitStored UB"});
        QVERIFY(fx.engine.RelayAckExpected());
        QCOMPARE(fx.engine.IgnoredAcks(), 5);

        // The awaited one on the relay port is taken.
        peer.Reply(RelayAck('S'));
        QCOMPARE(fx.Take(1), QStringList{"relayAcknowledged"});
        QCOMPARE(fx.engine.IgnoredAcks(), 5);
    }

    // ---- shutting down ----

    void shutdownDuringAPendingSearchSendsNothingFurther_data() {
        QTest::addColumn<Family>("family");
        QTest::addColumn<bool>("receiverRunning");
        for (const FamilyWire& w : Wires()) {
            QTest::addRow("%s, first search", w.name) << w.family << false;
            QTest::addRow("%s, replacing a receiver", w.name) << w.family << true;
        }
    }
    void shutdownDuringAPendingSearchSendsNothingFurther() {
        QFETCH(Family, family);
        QFETCH(bool, receiverRunning);
        CUnitPeer peer(family);
        CEngineFixture fx;
        if (receiverRunning) {
            QVERIFY(fx.SearchToEnd(family));
            QVERIFY(peer.NextBroadcast());
        }
        CWireTap tap;
        QVERIFY(tap.Open());
        QVERIFY(fx.engine.Search(family));
        // The old receiver takes its quit; the event loop does not run, so the search is
        // still in its grace when the engine is shut down.
        QVERIFY(WaitWithoutEvents([&] { return !fx.engine.ReceiverRunning(family); }));
        fx.engine.Shutdown(0);
        QVERIFY(!fx.engine.SearchPending(family));
        QVERIFY(!fx.engine.AnySearchPending());
        for (Family f : ALL_FAMILIES) {
            QVERIFY(!fx.engine.SocketOpen(f));
            QVERIFY(!fx.engine.Socket(f).IsOpen());
            QVERIFY(!fx.engine.ReceiverRunning(f));
        }
        // The rest of the sequence never comes: no broadcast, no report.
        const QStringList quit = receiverRunning ? QStringList{QuitTo(family)} : QStringList{};
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 0, 500)), quit);
        QVERIFY(!peer.NextBroadcast(100));
        QCOMPARE(fx.Take(), QStringList{"searchStarted " + Name(family)});
        // The family ports are free again.
        for (Family f : ALL_FAMILIES) {
            CUdpSocket again;
            QVERIFY(HoldPort(again, f));
        }
    }

    void shutdownQuitsEveryRunningReceiverAndClosesEverySocket() {
        CEngineFixture fx;
        for (Family f : ALL_FAMILIES)
            QVERIFY(fx.SearchToEnd(f));
        CWireTap tap;
        QVERIFY(tap.Open());
        fx.engine.Shutdown(50);
        // Per family: the quit and its 100 ms, then the wait before the socket closes.
        QCOMPARE(fx.waits, (std::vector<int>{100, 50, 100, 50, 100, 50, 100, 50}));
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 4)),
                 (QStringList{QuitTo(Family::Relay), QuitTo(Family::Ub), QuitTo(Family::Ub2),
                              QuitTo(Family::Ub3)}));
        for (Family f : ALL_FAMILIES) {
            QVERIFY(!fx.engine.SocketOpen(f));
            QVERIFY(!fx.engine.ReceiverRunning(f));
            CUdpSocket again;
            QVERIFY(HoldPort(again, f));
        }
        // Shut down once: its owner letting it go does it no second time.
        fx.waits.clear();
        fx.Destroy();
        QCOMPARE(fx.waits, std::vector<int>{});
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 0, 200)), QStringList{});
        QCOMPARE(fx.Take(), QStringList{});
    }

    // A save as one job: the record after the ARP flush, then searches until the unit
    // reports what was sent (early), or the verdict on the last answer once the wait is over.
    void saveJobJudgesTheUnitsAnswer_data() {
        QTest::addColumn<int>("answer"); // 0 none, 1 as before, 2 as sent
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("differing");
        QTest::newRow("took the settings") << 2 << int(SaveConfirmation::Outcome::Confirmed) << QStringList{};
        QTest::newRow("kept the old ones")
            << 1 << int(SaveConfirmation::Outcome::Differs) << QStringList{"name"};
        QTest::newRow("silent") << 0 << int(SaveConfirmation::Outcome::NotFound) << QStringList{};
    }
    void saveJobJudgesTheUnitsAnswer() {
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QFETCH(QStringList, differing);
        CUnitPeer peer(Family::Ub);
        CEngineFixture fx;
        CRenameSave save;
        const Bytes& before = save.before;
        const Bytes& after = save.after;
        const Bytes& sett = save.plan.sent;
        SaveJobPlan plan = save.plan;
        CSaveJob job(fx.engine, plan);
        std::optional<SaveJobResult> result;
        QObject::connect(&job, &CSaveJob::finished, [&](const SaveJobResult& r) { result = r; });
        job.Start();
        QCOMPARE(job.Stage(), SaveStage::Flushing);
        // The unit gets exactly the record, then the family's search.
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(sett));
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(Word("FIND", Info(Family::Ub).recordSize)));
        // As a unit does, it answers every search (one may restart before an answer is taken).
        AnswerEverySearch(peer,
                          answer == 0   ? Bytes()
                          : answer == 2 ? after
                                        : before,
                          true, [&] { return result.has_value(); });
        QVERIFY(result.has_value());
        QVERIFY(result->sent);
        QVERIFY(!result->cancelled);
        QCOMPARE(int(result->confirmation.outcome), outcome);
        QStringList names;
        for (const std::string& n : result->confirmation.differing)
            names << QString::fromStdString(n);
        QCOMPARE(names, differing);
        QCOMPARE(job.Stage(), SaveStage::Done);
    }

    void cancelledSaveJobSendsNothing() {
        CUnitPeer peer(Family::Ub3);
        CEngineFixture fx;
        SaveJobPlan plan;
        plan.family = Family::Ub3;
        plan.before = UnitReply(Family::Ub3, 3);
        plan.sent = Word("SETT", Info(Family::Ub3).recordSize);
        CSaveJob job(fx.engine, plan);
        std::optional<SaveJobResult> result;
        QObject::connect(&job, &CSaveJob::finished, [&](const SaveJobResult& r) { result = r; });
        job.Start();
        job.Cancel();
        QVERIFY(result && result->cancelled && !result->sent);
        QCOMPARE(peer.NextBroadcast(500), std::optional<Bytes>());
    }

    void saveJobOfAPasswordJudgesThePassword() {
        CUnitPeer peer(Family::Ub2);
        CEngineFixture fx;
        const Bytes before = UnitReply(Family::Ub2, 9);
        Bytes pass = Word("PASS", Info(Family::Ub2).recordSize);
        std::copy_n("n3w", 3, pass.begin() + 96);
        Bytes after = before;
        std::copy_n("n3w", 4, after.begin() + 96);
        SaveJobPlan plan;
        plan.family = Family::Ub2;
        plan.kind = SendKind::Password;
        plan.before = before;
        plan.sent = pass;
        CSaveJob job(fx.engine, plan);
        std::optional<SaveJobResult> result;
        QObject::connect(&job, &CSaveJob::finished, [&](const SaveJobResult& r) { result = r; });
        job.Start();
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(pass));
        AnswerEverySearch(peer, after, false, [&] { return result.has_value(); });
        QVERIFY(result.has_value());
        QCOMPARE(result->confirmation.outcome, SaveConfirmation::Outcome::Confirmed);
    }

    // The window's shape of the job: one look, made by the caller's own search when it
    // calls Look(); its searches before do not count, the job searches nothing itself, and
    // the verdict comes once that one search's answers had `answerWaitMs` (earlier when
    // the unit reports what was sent).
    void saveJobWithOneCallerLookJudgesThatSearchOnly_data() {
        QTest::addColumn<int>("answer"); // 0 none, 1 as before, 2 as sent
        QTest::addColumn<SaveConfirmation::Outcome>("outcome");
        QTest::addColumn<SaveLogResult>("logged");
        QTest::addColumn<bool>("early");
        QTest::newRow("took the settings")
            << 2 << SaveConfirmation::Outcome::Confirmed << SaveLogResult::Confirmed << true;
        QTest::newRow("kept the old ones")
            << 1 << SaveConfirmation::Outcome::Differs << SaveLogResult::NotTaken << false;
        QTest::newRow("silent") << 0 << SaveConfirmation::Outcome::NotFound << SaveLogResult::NoAnswer
                                << false;
    }
    void saveJobWithOneCallerLookJudgesThatSearchOnly() {
        QFETCH(int, answer);
        QFETCH(SaveConfirmation::Outcome, outcome);
        QFETCH(SaveLogResult, logged);
        QFETCH(bool, early);
        CUnitPeer peer(Family::Ub);
        CEngineFixture fx;
        CRenameSave save;
        const Bytes& before = save.before;
        const Bytes& after = save.after;
        const Bytes& sett = save.plan.sent;
        SaveJobPlan plan = save.plan;
        plan.firstLookMs = 2000;
        plan.lookEveryMs = 0;
        plan.answerWaitMs = 3000;
        plan.callerLooks = true;
        plan.arpFlushStarted = QElapsedTimer(); // no flush to wait for: sent at once
        CSaveJob job(fx.engine, plan);
        int looksWanted = 0;
        QObject::connect(&job, &CSaveJob::lookWanted, [&] {
            ++looksWanted;
            fx.engine.Search(Family::Ub);
        });
        std::optional<SaveJobResult> result;
        QElapsedTimer sinceSearchDone;
        QObject::connect(&fx.engine, &CEngine::searchDone, [&] { sinceSearchDone.start(); });
        QObject::connect(&job, &CSaveJob::finished, [&](const SaveJobResult& r) { result = r; });
        job.Start();
        QCOMPARE(job.Stage(), SaveStage::Waiting);
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(sett));
        QVERIFY(job.MillisecondsLeft() <= ScaledMilliseconds(2000));
        const Bytes reply = answer == 0 ? Bytes() : answer == 2 ? after : before;
        // A search of the caller's own before the look, answered as the unit would: not the job's.
        QVERIFY(fx.engine.Search(Family::Ub));
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(Word("FIND", Info(Family::Ub).recordSize)));
        if (!reply.empty())
            peer.Reply(reply);
        // Past the look's time and that search's answer wait: no search of the job's, no verdict.
        QVERIFY(!WaitUntil([&] { return result.has_value(); }, ScaledMilliseconds(4000)));
        QCOMPARE(peer.NextBroadcast(100), std::optional<Bytes>());
        QCOMPARE(job.MillisecondsLeft(), 0);
        QCOMPARE(looksWanted, 0);

        job.Look();
        QCOMPARE(looksWanted, 1);
        QCOMPARE(job.Stage(), SaveStage::Searching);
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(Word("FIND", Info(Family::Ub).recordSize)));
        AnswerEverySearch(peer, reply, true, [&] { return result.has_value(); });
        QVERIFY(result.has_value());
        QVERIFY(result->sent && !result->cancelled);
        QCOMPARE(result->confirmation.outcome, outcome);
        QCOMPARE(result->logResult, logged);
        QCOMPARE(result->unitIndex, answer == 0 ? -1 : 0);
        // Not before the answer wait (a coarse timer may fire up to 5 % early).
        if (!early)
            QVERIFY2(sinceSearchDone.elapsed() >= ScaledMilliseconds(3000) * 9 / 10,
                     qPrintable(QString::number(sinceSearchDone.elapsed())));
        QCOMPARE(looksWanted, 1); // one look only
    }

    // The caller's look that cannot search (no socket, or another family searched) ends the
    // job unfound at once.
    void saveJobWhoseCallerLookFindsNoSearchEndsUnfound() {
        CEngineFixture fx;
        SaveJobPlan plan;
        plan.family = Family::Ub2;
        plan.before = UnitReply(Family::Ub2, 5);
        plan.sent = Word("SETT", Info(Family::Ub2).recordSize);
        plan.lookEveryMs = 0;
        plan.callerLooks = true;
        plan.arpFlushStarted = QElapsedTimer();
        CSaveJob job(fx.engine, plan);
        QObject::connect(&job, &CSaveJob::lookWanted, [&] { fx.engine.Search(Family::Ub); });
        std::optional<SaveJobResult> result;
        QObject::connect(&job, &CSaveJob::finished, [&](const SaveJobResult& r) { result = r; });
        job.Start();
        job.Look();
        QVERIFY(result.has_value());
        QVERIFY(result->sent);
        QCOMPARE(result->confirmation.outcome, SaveConfirmation::Outcome::NotFound);
        QCOMPARE(result->logResult, SaveLogResult::NoAnswer);
    }

    // Who flushes the ARP cache, and when the record goes out after it: the job's own flush
    // and one the caller started just now make it wait the pause; one the caller started
    // long enough ago, or none at all, lets it go out within Start().
    void saveJobSendsAfterWhateverFlushStartedIt_data() {
        QTest::addColumn<int>(
            "flush"); // 0 the job's, 1 the caller's just now, 2 the caller's long ago, 3 none
        QTest::addColumn<int>("flushes");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("the job flushes") << 0 << 1 << false;
        QTest::newRow("the caller flushed just now") << 1 << 0 << false;
        QTest::newRow("the caller flushed long ago") << 2 << 0 << true;
        QTest::newRow("no flush") << 3 << 0 << true;
    }
    void saveJobSendsAfterWhateverFlushStartedIt() {
        QFETCH(int, flush);
        QFETCH(int, flushes);
        QFETCH(bool, atOnce);
        CUnitPeer peer(Family::Ub3);
        CEngineFixture fx;
        SetSleepScale(1.0); // the 30 ms pause as it is
        int flushed = 0;
        std::chrono::steady_clock::time_point flushedAt = std::chrono::steady_clock::now();
        SetArpFlushHook([&] {
            ++flushed;
            flushedAt = std::chrono::steady_clock::now();
        });
        SaveJobPlan plan;
        plan.family = Family::Ub3;
        plan.before = UnitReply(Family::Ub3, 3);
        plan.sent = Word("SETT", Info(Family::Ub3).recordSize);
        if (flush != 0) {
            QElapsedTimer started;
            if (flush != 3)
                started.start();
            plan.arpFlushStarted = started;
            if (flush == 2)
                QThread::msleep(40);
        }
        CSaveJob job(fx.engine, plan);
        job.Start();
        const SaveStage stage = job.Stage();
        const auto sent = peer.NextBroadcast();
        const auto waited = std::chrono::steady_clock::now() - flushedAt;
        job.Cancel();
        SetArpFlushHook({});
        SetSleepScale(0.1);
        QCOMPARE(flushed, flushes);
        QCOMPARE(stage, atOnce ? SaveStage::Waiting : SaveStage::Flushing);
        QCOMPARE(sent, std::optional<Bytes>(plan.sent));
        if (flush == 0)
            QVERIFY(waited >= std::chrono::milliseconds(CSaveJob::ARP_FLUSH_PAUSE_MS));
    }

    // A cancelled job says why in its result, for the save log: before the send nothing
    // goes out; after it, no search follows.
    void cancelledSaveJobKeepsItsReason_data() {
        QTest::addColumn<SaveLogResult>("why");
        QTest::addColumn<bool>("afterSend");
        for (const auto& [name, why] : {std::pair{"another family", SaveLogResult::FamilyChanged},
                                        std::pair{"window closed", SaveLogResult::WindowClosed},
                                        std::pair{"another save", SaveLogResult::AnotherSave}}) {
            QTest::addRow("%s, while flushing", name) << why << false;
            QTest::addRow("%s, while waiting", name) << why << true;
        }
    }
    void cancelledSaveJobKeepsItsReason() {
        QFETCH(SaveLogResult, why);
        QFETCH(bool, afterSend);
        CUnitPeer peer(Family::Ub);
        CEngineFixture fx;
        SaveJobPlan plan;
        plan.family = Family::Ub;
        plan.before = UnitReply(Family::Ub, 4);
        plan.sent = Word("SETT", Info(Family::Ub).recordSize);
        plan.firstLookMs = 5000;
        CSaveJob job(fx.engine, plan);
        std::optional<SaveJobResult> result;
        QObject::connect(&job, &CSaveJob::finished, [&](const SaveJobResult& r) { result = r; });
        job.Start();
        if (afterSend) {
            QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(plan.sent));
            QVERIFY(WaitUntil([&] { return job.Stage() == SaveStage::Waiting; }));
        }
        job.Cancel(why);
        QVERIFY(result.has_value());
        QVERIFY(result->cancelled);
        QCOMPARE(result->sent, afterSend);
        QCOMPARE(result->logResult, why);
        QCOMPARE(job.Stage(), SaveStage::Done);
        QCOMPARE(peer.NextBroadcast(300), std::optional<Bytes>());
    }

    // A batch: the units to send get exactly their records, one after another, the others
    // nothing; each sent unit gets the single save's verdict from the shared searches.
    void commissionJobSendsInTurnAndJudgesEachUnit() {
        CUnitPeer peer(Family::Ub);
        CEngineFixture fx;
        fx.engine.SetImmediateSearch(true);
        const CRenameSave takes(1);
        const CRenameSave unchanged(2);
        const CRenameSave keepsOld(3);
        const CRenameSave silent(4);
        CommissionPlan plan;
        plan.family = Family::Ub;
        plan.items = {{takes.before, takes.plan.sent},
                      {unchanged.before, {}, CommissionState::Unchanged},
                      {keepsOld.before, keepsOld.plan.sent},
                      {silent.before, silent.plan.sent}};
        CCommissionJob job(fx.engine, plan);
        QStringList changes;
        QObject::connect(&job, &CCommissionJob::stateChanged, [&](std::size_t i, CommissionState s) {
            changes << QStringLiteral("%1 %2").arg(i).arg(QString::fromLatin1(CommissionStateName(s)));
        });
        int finished = 0;
        QObject::connect(&job, &CCommissionJob::finished, [&] { ++finished; });
        job.Start();
        // The records in turn before any search; never one for the unit that has the values.
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(takes.plan.sent));
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(keepsOld.plan.sent));
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(silent.plan.sent));
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(Word("FIND", Info(Family::Ub).recordSize)));
        std::vector<Bytes> seen;
        peer.Reply(takes.after);
        peer.Reply(keepsOld.before);
        AnswerAsUnits(peer, {takes.after, unchanged.before, keepsOld.before, {}}, seen,
                      [&] { return finished > 0; });
        QCOMPARE(finished, 1);
        QCOMPARE(seen, std::vector<Bytes>{});
        QCOMPARE(job.State(0), CommissionState::Confirmed);
        QCOMPARE(job.State(1), CommissionState::Unchanged);
        QCOMPARE(job.State(2), CommissionState::NotConfirmed);
        QCOMPARE(job.State(3), CommissionState::NotConfirmed);
        QCOMPARE(job.Result(2).logResult, SaveLogResult::NotTaken);
        QCOMPARE(job.Result(2).confirmation.differing, std::vector<std::string>{"name"});
        QCOMPARE(job.Result(3).logResult, SaveLogResult::NoAnswer);
        QCOMPARE(job.SentCount(), std::size_t{3});
        QCOMPARE(changes.mid(0, 3), (QStringList{"0 sent", "2 sent", "3 sent"}));
        QVERIFY(changes.contains("0 confirmed"));
        QCOMPARE(changes.size(), 6);
    }

    // Cancel stops before the next send; the unit already sent still gets its verdict. An
    // abort ends that wait too, with its reason.
    void commissionJobCancelStopsBeforeTheNextSend_data() {
        QTest::addColumn<bool>("abort");
        QTest::newRow("cancel") << false;
        QTest::newRow("abort, window closed") << true;
    }
    void commissionJobCancelStopsBeforeTheNextSend() {
        QFETCH(bool, abort);
        CUnitPeer peer(Family::Ub);
        CEngineFixture fx;
        fx.engine.SetImmediateSearch(true);
        const CRenameSave first(1);
        const CRenameSave second(2);
        CommissionPlan plan;
        plan.family = Family::Ub;
        plan.sendEveryMs = 2000; // room to cancel between the sends
        plan.items = {{first.before, first.plan.sent}, {second.before, second.plan.sent}};
        CCommissionJob job(fx.engine, plan);
        bool finished = false;
        QObject::connect(&job, &CCommissionJob::finished, [&] { finished = true; });
        job.Start();
        QCOMPARE(peer.NextBroadcast(), std::optional<Bytes>(first.plan.sent));
        QVERIFY(WaitUntil([&] { return job.State(0) == CommissionState::Sent; }));
        if (abort)
            job.Abort(SaveLogResult::WindowClosed);
        else
            job.Cancel();
        QCOMPARE(job.State(1), CommissionState::NotSent);
        QCOMPARE(job.Result(1).logResult, SaveLogResult::Cancelled);
        QVERIFY(job.Cancelled());
        std::vector<Bytes> seen;
        AnswerAsUnits(peer, {first.after, second.before}, seen, [&] { return finished; });
        QVERIFY(finished);
        QCOMPARE(seen, std::vector<Bytes>{}); // the second record never went out
        QCOMPARE(job.State(0), abort ? CommissionState::NotConfirmed : CommissionState::Confirmed);
        QCOMPARE(job.Result(0).logResult, abort ? SaveLogResult::WindowClosed : SaveLogResult::Confirmed);
    }

    // A face that only collects answers (the command line): the search goes out on the
    // next turn of the event loop, with no quit, grace or pause, also when a receiver runs;
    // and StopNow() ends every receiver and socket without a datagram or a wait.
    void immediateSearchAndStopNowSkipTheWindowsWaits() {
        CUnitPeer peer(Family::Ub);
        CEngineFixture fx;
        fx.engine.SetImmediateSearch(true);
        for (int round = 0; round < 2; ++round) {
            CWireTap tap;
            QVERIFY(tap.Open());
            QVERIFY(fx.engine.Search(Family::Ub));
            QVERIFY(fx.engine.SearchPending(Family::Ub));
            QVERIFY(WaitUntil([&] { return !fx.engine.SearchPending(Family::Ub); }));
            QCOMPARE(fx.Take(), (QStringList{"searchStarted UB", "tableCleared UB", "searchDone UB"}));
            QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 1)), QStringList{SearchTo(Family::Ub)});
            QCOMPARE(peer.NextBroadcast(), std::optional(WireOf(Family::Ub).search));
            QCOMPARE(fx.waits, std::vector<int>{});
            QVERIFY(fx.engine.ReceiverRunning(Family::Ub));
        }
        peer.Reply(UnitReply(Family::Ub, 1));
        QCOMPARE(fx.Take(1), QStringList{"unitStored UB"});
        QVERIFY(fx.SearchToEnd(Family::Relay));
        CWireTap tap;
        QVERIFY(tap.Open());
        fx.engine.StopNow();
        QCOMPARE(fx.waits, std::vector<int>{});
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 0, 200)), QStringList{});
        for (Family f : ALL_FAMILIES) {
            QVERIFY(!fx.engine.SocketOpen(f));
            QVERIFY(!fx.engine.ReceiverRunning(f));
            CUdpSocket again;
            QVERIFY(HoldPort(again, f));
        }
        QCOMPARE(fx.Take(), QStringList{});
    }

    // Datagrams the kernel dropped on a full socket are reported: every answer sent is
    // either one the engine told of or one it counts as lost. The receiver is made to fall
    // behind for sure: it stops taking once a hand-off the UI has not run and 1024 events
    // wait, and the socket holds only a few datagrams meanwhile.
    void answersTheKernelDroppedAreReportedAsLost() {
        const Family family = Family::Ub;
        CUnitPeer peer(family);
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(family));
        unsigned lost = 0;
        int lostReports = 0;
        QObject::connect(&fx.engine, &CEngine::repliesLost, [&](Family f, unsigned count) {
            QCOMPARE(f, family);
            QVERIFY(count > lost);
            lost = count;
            ++lostReports;
        });
        const int smallest = 1;
        QCOMPARE(
            ::setsockopt(fx.engine.Socket(family).Fd(), SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest),
            0);
        constexpr int SENT = 1200; // distinct MACs: each one taken is an event (the table keeps 511)
        for (int i = 0; i < SENT; ++i)
            peer.Reply(DeviceFind(family, static_cast<std::uint16_t>(i + 1), {10, 0, 0, 1}, "unit"));
        const auto told = [&] { return static_cast<int>(fx.events.count("unitStored UB")); };
        QTRY_COMPARE(told() + static_cast<int>(lost), SENT);
        QVERIFY(lost >= SENT - 1025 - 10);
        QVERIFY(lostReports >= 1);
        QVERIFY(fx.engine.Table(family).Count() <= 511u);

        // The next search starts from nothing lost (with a buffer that holds its answer).
        const int usual = 212992;
        QCOMPARE(::setsockopt(fx.engine.Socket(family).Fd(), SOL_SOCKET, SO_RCVBUF, &usual, sizeof usual), 0);
        lost = 0;
        QVERIFY(fx.SearchToEnd(family));
        peer.Reply(UnitReply(family, 1));
        QTRY_COMPARE(fx.engine.Table(family).Count(), 1u);
        QCOMPARE(lost, 0u);
    }

    void destroyingTheEngineShutsItDown() {
        CEngineFixture fx;
        QVERIFY(fx.SearchToEnd(Family::Ub2));
        CWireTap tap;
        QVERIFY(tap.Open());
        fx.Destroy();
        QCOMPARE(Described(tap.SentFrom(LOOPBACK_ADDRESS, 0, 1)), QStringList{QuitTo(Family::Ub2)});
        for (Family f : ALL_FAMILIES) {
            CUdpSocket again;
            QVERIFY(HoldPort(again, f));
        }
    }
};

QTEST_GUILESS_MAIN(EngineTest)
#include "engine_tests.moc"
