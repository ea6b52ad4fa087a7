// The main window from start-up to a filled list, over real UDP on loopback: what goes
// out on the wire, what the list shows, and what the window does while its searches run
// and when it closes. The search sequence and the receivers themselves are tested without
// a window in tests/engine.
#include "core/datagrams.h"
#include "core/relay_records.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QComboBox>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTreeView>

using namespace orv;
using namespace orvtest;

namespace {

// Collects the display text of all columns, so a single comparison covers the whole row and also
// fails if a column is added or lost.
QStringList RowTexts(QTreeView* list, int row) {
    QStringList cells;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        cells << Cell(list, row, c);
    return cells;
}

// OnInitDialog is called by hand because the window is never shown here. It starts the start-up
// search, so a test that wants to see that broadcast must have its relay peer bound first: UDP
// does not keep a datagram for a port opened later.
std::unique_ptr<CZRDetectorDlg> OpenWindow() {
    auto w = std::make_unique<CZRDetectorDlg>();
    w->OnInitDialog();
    return w;
}

// Opens the window (its start-up search goes to relay servers), then searches family f,
// whose broadcast `peer` sees.
std::unique_ptr<CZRDetectorDlg> OpenWindowSearching(Family f, CUnitPeer& peer) {
    // This peer lives only as long as the function. It takes the start-up search's broadcast,
    // which shows that this search has got as far as sending before the family is changed.
    CUnitPeer relay(Family::Relay);
    auto w = OpenWindow();
    // Failure is reported as a null window because QVERIFY leaves its function with a plain
    // return, which a function returning a value cannot do. Callers check the result with
    // QVERIFY(w).
    if (!relay.NextBroadcast())
        return nullptr;
    w->SetCheck(FamilyButton(f), true);
    SearchNow(*w);
    // The move has to be spelled out: inside a conditional expression a local unique_ptr is not
    // moved implicitly.
    return peer.NextBroadcast() ? std::move(w) : nullptr;
}

// The rows of a data-driven test over the three device families.
void AddDeviceFamilyRows() {
    // The family travels as an int, a type Qt Test stores without registration; each test casts it
    // back to Family.
    QTest::addColumn<int>("family");
    QTest::newRow("UB") << int(Family::Ub);
    QTest::newRow("UB2") << int(Family::Ub2);
    QTest::newRow("UB3") << int(Family::Ub3);
}

// The address keeps the traffic on this host. init() installs this adapter as the only one before
// every test.
const AdapterInfo LOOPBACK_ADAPTER{
    "Loopback test adapter", "127.0.0.1", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, init and the _data slots. The
// tests share fixed UDP ports, so each must release its window before the next opens one. Windows
// and peers are locals for that reason, and they also go away when a failed check returns early.
class DiscoveryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.1); }
    // Runs before every test function and every data row. It resets what lives outside the window:
    // the saved adapter address, the adapter list and the hook that makes opening a socket fail.
    void init() {
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());
        UseAdapters({LOOPBACK_ADAPTER});
        SetSocketOpenFailureHook({});
    }

    void startupSearchBroadcastsGetAndListsReplies() {
        CRecorder rec;
        CUnitPeer peer(Family::Relay);
        QVERIFY(peer.Bound());
        auto w = OpenWindow();
        const auto search = peer.NextBroadcast();
        QVERIFY(search.has_value());
        // 0x47 is ASCII 'G', so these are the bytes written as {0x02, 'G', 0x03} further down. The
        // extra parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(*search, (Bytes{0x02, 0x47, 0x03}));
        QCOMPARE(rec.Count("HHHHHHHHHHHHH Bind Success............. 127.0.0.1"), 1);
        // This text is also the beginning of the next one. Both counts can be 1 only because Count
        // compares whole messages; a prefix match would give 2 here.
        QCOMPARE(rec.Count("HHHHHHHHHHHHH Send G command............."), 1);
        QCOMPARE(rec.Count("HHHHHHHHHHHHH Send G command.............2"), 1);

        // The first argument becomes the last byte of the MAC address: 0x5E is listed as
        // 00:1a:2b:3c:4d:5e. Netmask and gateway are left to the helper's defaults and checked in
        // the row below.
        peer.Reply(RelayInfo(0x5E, {192, 168, 0, 10}, "Plant-A", 1));
        peer.Reply(RelayInfo(0x5F, {10, 1, 2, 3}, "Exactly16Chars!!", 0xFF, {10, 1, 2, 254}, {255, 0, 0, 0}));
        QTRY_COMPARE(Rows(w->List()), 2);
        QCOMPARE(RowTexts(w->List(), 0),
                 (QStringList{"1", "Plant-A", "00:1a:2b:3c:4d:5e", "192.168.0.10", "255.255.255.0",
                              "192.168.0.1", "1", "", "", "", "", ""}));
        // The 0xFF sent for this unit is listed as -1, so the relay value is read as a signed byte
        // (255 - 256 = -1). The device families list the same byte as 255.
        QCOMPARE(RowTexts(w->List(), 1),
                 (QStringList{"2", "Exactly16Chars!!", "00:1a:2b:3c:4d:5f", "10.1.2.3", "255.0.0.0",
                              "10.1.2.254", "-1", "", "", "", "", ""}));
        QTRY_COMPARE(rec.Count("HHHHH DetectorRecvThread recv G message .............."), 2);
        QTRY_COMPARE(rec.Count("HHHHHHHH From server message G reply ."), 2);
    }

    // The MAC address alone decides what a duplicate is. The second reply repeats the first one's
    // MAC with another IP and is dropped; the third repeats its IP with another MAC and is listed.
    // Three replies therefore give two rows, and the first row keeps its original name and
    // address.
    void duplicateMacKeepsFirstAnswer() {
        CRecorder rec;
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(peer.NextBroadcast());
        peer.Reply(RelayInfo(0x01, {10, 0, 0, 1}, "first"));
        peer.Reply(RelayInfo(0x01, {10, 0, 0, 99}, "again"));
        peer.Reply(RelayInfo(0x02, {10, 0, 0, 1}, "same-ip"));
        QTRY_COMPARE(Rows(w->List()), 2);
        // Three receipts prove that the duplicate was read and then rejected, rather than lost on
        // the way.
        QTRY_COMPARE(rec.Count("HHHHH DetectorRecvThread recv G message .............."), 3);
        QCOMPARE(Cell(w->List(), 0, 1), QString("first"));
        QCOMPARE(Cell(w->List(), 0, 3), QString("10.0.0.1"));
        QCOMPARE(Cell(w->List(), 1, 1), QString("same-ip"));
        // The duplicate raised no hand-off: two list updates for three replies.
        QCOMPARE(rec.Count("HHHHHHHH From server message G reply ."), 2);
    }

    // Sends 515 different units, four more than the table holds, and checks that the surplus is
    // dropped while the rows already stored stay.
    void tableKeepsAtMost511() {
        CRecorder rec;
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(peer.NextBroadcast());
        int sent = 0;
        for (int batch = 0; sent < 515; ++batch) {
            for (int i = 0; i < 40 && sent < 515; ++i, ++sent) {
                Bytes r = RelayInfo(
                    0, {10, 9, static_cast<std::uint8_t>(sent >> 8), static_cast<std::uint8_t>(sent)},
                    "unit");
                // Duplicates are recognised by MAC, so each unit needs its own. One byte would
                // repeat after 256 units, so the number is split over two: unit 300 gives 0x01 and
                // 0x2C, and the address 10.9.1.44.
                r[6] = static_cast<std::uint8_t>(sent >> 8);
                r[7] = static_cast<std::uint8_t>(sent);
                peer.Reply(r);
            }
            // Each batch of at most 40 must be received before the next is sent. UDP silently
            // drops datagrams when the socket's buffer is full, and a lost one would keep the
            // count from ever reaching 515.
            QTRY_COMPARE(rec.Count("HHHHH DetectorRecvThread recv G message .............."), sent);
        }
        // Replies past the limit are not stored but still update the (same) list.
        QTRY_COMPARE(rec.Count("HHHHHHHH From server message G reply ."), 515);
        QCOMPARE(Rows(w->List()), 511);
        QCOMPARE(w->Table(Family::Relay).Count(), 511u);
        // The first column counts from 1, so row index 510 shows 511.
        QCOMPARE(Cell(w->List(), 510, 0), QString("511"));
        QCOMPARE(w->StatusText(), QString("511 units: the list is full, some units may be missing"));
    }

    void secondSearchQuitsOldReceiverAndEmptiesList() {
        CRecorder rec;
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(peer.NextBroadcast());
        peer.Reply(RelayInfo(0x01, {10, 0, 0, 1}, "old"));
        QTRY_COMPARE(Rows(w->List()), 1);

        // The checks that follow compare once, without polling. They rely on SearchNow returning
        // only after the old receiver has ended and the new one is running.
        SearchNow(*w);
        // The old receiver took its quit datagram (02 'Q' 03 from 127.0.0.1) and ended itself.
        QCOMPARE(rec.Count("HHHHH DetectorRecvThread recv Q message exit.............."), 1);
        QCOMPARE(rec.Count("HHHHH DetectorRecvThread exit.............."), 1);
        QCOMPARE(Rows(w->List()), 0);
        QCOMPARE(w->Table(Family::Relay).Count(), 0u);
        QVERIFY(w->ReceiverRunning(Family::Relay));
        // The start-up broadcast was already taken above, so this one can only come from the
        // second search.
        QCOMPARE(*peer.NextBroadcast(), (Bytes{0x02, 0x47, 0x03}));
        peer.Reply(RelayInfo(0x02, {10, 0, 0, 2}, "new"));
        QTRY_COMPARE(Rows(w->List()), 1);
        QCOMPARE(Cell(w->List(), 0, 1), QString("new"));
    }

    void closingHidesTheWindowBeforeTheReceiversStop_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Close") << false;
        QTest::newRow("Escape") << true;
    }
    void closingHidesTheWindowBeforeTheReceiversStop() {
#if defined(__SANITIZE_THREAD__)
        // Showing a window starts Qt's (uninstrumented) thread pool; see below.
        QSKIP("shows a window");
#endif
        QFETCH(bool, escape);
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(peer.NextBroadcast());
        w->show();
        // The window must really be on screen before it is closed, or finding it hidden later
        // would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        std::vector<bool> visibleDuringWaits;
        // The observer is called at each wait made while closing and notes whether the window is
        // still visible. It refers to locals of this test, so it is removed right after the close.
        SetSleepObserver([&](int) { visibleDuringWaits.push_back(w->isVisible()); });
        if (escape)
            QTest::keyClick(w.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(w->control(IDC_CLOSE), Qt::LeftButton);
        SetSleepObserver({});
        // With no wait recorded, the count of visible ones would be 0 and the next check would
        // pass without having tested anything.
        QVERIFY(!visibleDuringWaits.empty());
        QCOMPARE(std::count(visibleDuringWaits.begin(), visibleDuringWaits.end(), true), 0);
        QVERIFY(!w->ReceiverRunning(Family::Relay));
    }

    void onlyTheAwaitedRelayAckBringsSearches() {
        CRecorder rec;
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(peer.NextBroadcast());
        peer.Reply(RelayInfo(0x01, {10, 0, 0, 1}, "unit"));
        QTRY_COMPARE(Rows(w->List()), 1);
        // An acknowledgement is 21 bytes: 0x02, a command letter, zeros, and 0x03 at index 20. The
        // next test uses 'S' as the letter; the window logs both kinds with the same message.
        Bytes ack(21, 0);
        ack[0] = 0x02;
        ack[1] = 'D';
        ack[20] = 0x03;

        // Nobody asked: acknowledgements from any host bring no search.
        for (int i = 0; i < 10; ++i)
            peer.Reply(ack);
        // Waiting for all ten to be counted comes first: silence on the wire means something only
        // once the window has handled them.
        QTRY_COMPARE(w->IgnoredAcks(), 10);
        QCOMPARE(peer.CountBroadcasts(300), 0);
        QCOMPARE(Rows(w->List()), 1);

        // A save waits for one: it brings the refresh searches; the rest of a burst brings
        // nothing (each is counted, or swept away with the socket's queue by a search).
        SetCurrentRow(w->List(), 0);
        w->SetCheck(IDC_DHCP, true);
        w->OnSaveSetting();
        // The size tells the two kinds of datagram apart: a search is 3 bytes, a set request a
        // whole relay record. The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(peer.NextBroadcast()->size(), std::size_t(RELAY_INFO_SIZE)); // the set request
        QVERIFY(!w->IsControlEnabled(IDC_SAVE_SETTING));
        for (int i = 0; i < 5; ++i)
            peer.Reply(ack);
        // Five acknowledgements arrive but only one is accepted, because accepting it ends the
        // wait that the save began.
        QTRY_COMPARE(rec.Count("HHHHHHHH From server message S or D reply."), 1);
        // Save comes back with the after-send search, the last of the searches a save brings.
        QVERIFY(!w->IsControlEnabled(IDC_SAVE_SETTING));
        QTRY_VERIFY(w->IsControlEnabled(IDC_SAVE_SETTING));
        // With the timer idle no further search is due, so the silence checked below cannot be
        // broken by a late refresh.
        QVERIFY(!w->SearchTimer().isActive());
        peer.CountBroadcasts(300); // take the searches' broadcasts off the peer
        // The total is not fixed at this point. Of the burst's four spare acknowledgements,
        // anything from none to all may have been counted, giving 10 to 14, so the next check
        // works from the value read here.
        const int ignored = w->IgnoredAcks();
        for (int i = 0; i < 3; ++i)
            peer.Reply(ack);
        QTRY_COMPARE(w->IgnoredAcks(), ignored + 3);
        QCOMPARE(peer.CountBroadcasts(300), 0);
        QCOMPARE(rec.Count("HHHHHHHH From server message S or D reply."), 1);
        QVERIFY(w->IsControlEnabled(IDC_SAVE_SETTING));
        QVERIFY(w->IsControlEnabled(IDC_LIST));
        QVERIFY(w->ReceiverRunning(Family::Relay));
        // The refresh searches emptied the list, so this reply makes one row, not two. It also
        // shows that the receiver still works after all the ignored acknowledgements.
        peer.Reply(RelayInfo(0x03, {10, 0, 0, 3}, "after"));
        QTRY_COMPARE(Rows(w->List()), 1);
    }

    void theRefreshSearchesAreTwoASecondApartWithoutHoldingTheWindow() {
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(peer.NextBroadcast());
        peer.Reply(RelayInfo(0x01, {10, 0, 0, 1}, "unit"));
        QTRY_COMPARE(Rows(w->List()), 1);
        SetCurrentRow(w->List(), 0);
        w->SetCheck(IDC_DHCP, true);
        w->OnSaveSetting();
        // Takes the set request off the peer, so that the next two broadcasts read are the refresh
        // searches.
        QVERIFY(peer.NextBroadcast());
        std::vector<int> waits;
        // Records the length of every blocking wait from here on. The expected values are the full
        // 200 and 300.
        SetSleepObserver([&](int ms) { waits.push_back(ms); });
        Bytes ack(21, 0);
        ack[0] = 0x02;
        ack[1] = 'S';
        ack[20] = 0x03;
        peer.Reply(ack);
        QCOMPARE(*peer.NextBroadcast(), (Bytes{0x02, 'G', 0x03}));
        // The second search follows about a second after the first, hence the longer limit.
        QCOMPARE(*peer.NextBroadcast(3000), (Bytes{0x02, 'G', 0x03}));
        SetSleepObserver({});
        // Only each search's own stop-and-start waits; the 30 ms and the second between the
        // searches are timers.
        QCOMPARE(waits, (std::vector<int>{200, 300, 200, 300}));
    }

    void deviceFamiliesBroadcastTheirFindRecord_data() {
        AddDeviceFamilyRows();
    }
    // Searches twice in one family. Each search must send the same record, and the second must end
    // the first one's receiver.
    void deviceFamiliesBroadcastTheirFindRecord() {
        QFETCH(int, family);
        const auto f = static_cast<Family>(family);
        const int button = FamilyButton(f);
        CRecorder rec;
        CUnitPeer relay(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(relay.NextBroadcast());
        CUnitPeer peer(f);
        w->SetCheck(IDC_FAMILY_RELAY, false);
        w->SetCheck(button, true);
        SearchNow(*w);
        // The search datagram is as long as the family's own record, with FIND at the front and
        // zeros in the rest.
        Bytes expected(Info(f).recordSize, 0);
        std::copy_n("FIND", 4, expected.begin());
        QCOMPARE(*peer.NextBroadcast(), expected);
        SearchNow(*w);
        QCOMPARE(*peer.NextBroadcast(), expected);
        // The second search's QUIT reached the first receiver from 127.0.0.1.
        const std::string name = Info(f).receiverName;
        QCOMPARE(rec.Count("HHHHH " + name + " exit.............."), 1);
    }

    void deviceRowsShowTheirFamilysFields_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QStringList>("station");
        // Only UB3 fills the last five columns. The empty strings keep the other rows at full
        // length: 7 common columns + 5 = 12.
        const QStringList none{"", "", "", "", ""};
        QTest::newRow("UB") << int(Family::Ub) << none;
        QTest::newRow("UB2") << int(Family::Ub2) << none;
        QTest::newRow("UB3") << int(Family::Ub3)
                             << QStringList{"00:1a:2b:3c:4d:5e", "172.16.0.9", "255.255.0.0", "172.16.0.1",
                                            "255"};
    }
    void deviceRowsShowTheirFamilysFields() {
        QFETCH(int, family);
        QFETCH(QStringList, station);
        const auto f = static_cast<Family>(family);
        CRecorder rec;
        CUnitPeer peer(f);
        auto w = OpenWindowSearching(f, peer);
        QVERIFY(w);

        // 0x0102 becomes the last two bytes of the MAC, high byte first, so the row ends in 01:02.
        // The 28-character name must appear uncut.
        Bytes find = DeviceFind(f, 0x0102, {10, 20, 30, 40}, std::string(28, 'N'), 0xFF);
        if (f == Family::Ub3) {
            // The station block is 19 bytes in the order of the columns it fills: MAC (6), IP (4),
            // netmask (4), gateway (4) and one value byte. Copied to offset 308 it occupies bytes
            // 308 to 326.
            const std::uint8_t sta[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 172, 16, 0,   9,
                                        255,  255,  0,    0,    172,  16,   0,   1,  0xFF};
            std::copy(std::begin(sta), std::end(sta), find.begin() + 308);
        }
        peer.Reply(find);
        QTRY_COMPARE(Rows(w->List()), 1);
        QStringList expected{
            "1", QString(28, 'N'), "00:1a:2b:3c:01:02", "10.20.30.40", "255.255.255.0", "192.168.0.1", "255"};
        expected += station;
        QCOMPARE(RowTexts(w->List(), 0), expected);
    }

    void everyFamilyKeepsAtMost511_data() {
        AddDeviceFamilyRows();
    }
    // Same limit as in the relay test, passed by nine: 520 units go out and 511 stay.
    void everyFamilyKeepsAtMost511() {
        QFETCH(int, family);
        const auto f = static_cast<Family>(family);
        CRecorder rec;
        CUnitPeer peer(f);
        auto w = OpenWindowSearching(f, peer);
        QVERIFY(w);
        const std::string stored = std::string("HHHHHHHH From ") +
                                   (f == Family::Ub    ? "UB"
                                    : f == Family::Ub2 ? "UB2"
                                                       : "UB3") +
                                   " server message find reply.";
        int sent = 0;
        while (sent < 520) {
            for (int i = 0; i < 40 && sent < 520; ++i, ++sent)
                peer.Reply(DeviceFind(f, static_cast<std::uint16_t>(sent), {10, 1, 0, 1}, "dev"));
            // This message is logged for each reply the window handles, stored or not, so the
            // count keeps pace with sent beyond 511. Waiting after every 40 also keeps the
            // socket's buffer from overflowing.
            QTRY_COMPARE(rec.Count(stored), sent);
        }
        QCOMPARE(Rows(w->List()), 511);
        QCOMPARE(w->Table(f).Count(), 511u);
    }

    void koreanNamesShowFromTheirCodePage() {
        CUnitPeer relay(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(relay.NextBroadcast());
        QCOMPARE(QString::fromStdString(w->Codec().CodePage()), QString("CP1252"));
        // "Café" in CP1252: the é is one byte, 0xE9.
        relay.Reply(RelayInfo(0x01, {10, 0, 0, 1}, "Caf\xE9"));
        QTRY_COMPARE(Rows(w->List()), 1);
        QCOMPARE(Cell(w->List(), 0, 1), QString::fromUtf8("Café"));
        // The first window must go before the second opens, since both use the same relay port.
        w.reset();

        // Under a Korean interface device texts are CP949.
        SetUiLanguage(UiLanguage::Korean);
        auto k = OpenWindow();
        // The language is put back as soon as the window is open. The name below still has to be
        // read as CP949, so the window must keep the code page it chose at start-up.
        SetUiLanguage(UiLanguage::English);
        QVERIFY(relay.NextBroadcast());
        relay.Reply(RelayInfo(0x02, {10, 0, 0, 2}, "\xC1\xA4\xB9\xAE"));
        QTRY_COMPARE(Rows(k->List()), 1);
        QCOMPARE(Cell(k->List(), 0, 1), QString::fromUtf8("정문"));
    }

    // F5 searches from anywhere in the window, as the button does; while a search is under
    // way it starts no second one.
    void f5Searches() {
#if defined(__SANITIZE_THREAD__)
        QSKIP("shows a window");
#endif
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        ShowActive(*w);
        QVERIFY(peer.NextBroadcast());
        peer.Reply(RelayInfo(0x01, {10, 0, 0, 1}, "one"));
        QTRY_COMPARE(Rows(w->List()), 1);
        // The start-up search must be over first, because F5 does nothing while one is under way.
        QTRY_VERIFY(!w->SearchPending());
        SetSleepScale(1.0); // the real pauses: the search stays under way while F5 comes again
        w->List()->setFocus();
        QTest::keyClick(w->List(), Qt::Key_F5);
        QCOMPARE(Rows(w->List()), 0);
        QVERIFY(w->SearchPending());
        // The running search has disabled the list, so the focus may have moved or be nowhere. The
        // key goes to whichever widget has it, or else to the window.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_F5);
        QVERIFY(peer.NextBroadcast());
        SetSleepScale(0.1);
        QTRY_VERIFY(!w->SearchPending());
        QVERIFY(!peer.NextBroadcast(300)); // the second F5 found the button off
        peer.Reply(RelayInfo(0x02, {10, 0, 0, 2}, "two"));
        QTRY_COMPARE(Rows(w->List()), 1);
    }

    void windowAnswersWhileASearchIsPending() {
#if defined(__SANITIZE_THREAD__)
        QSKIP("shows a window");
#endif
        CRecorder rec;
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        ShowActive(*w);
        QVERIFY(peer.NextBroadcast());
        peer.Reply(RelayInfo(0x01, {10, 0, 0, 1}, "one"));
        QTRY_COMPARE(Rows(w->List()), 1);
        SetSleepScale(1.0); // the real 200 ms + 300 ms
        w->control(IDC_SEARCH)->setFocus();
        QTest::keyClick(w->control(IDC_SEARCH), Qt::Key_Space);
        // The list is emptied at once, and what would disturb the search is off until it is done.
        QCOMPARE(Rows(w->List()), 0);
        QVERIFY(w->SearchPending());
        const std::vector<int> busy = {IDC_SEARCH,    IDC_LIST,         IDC_FAMILY_RELAY,
                                       IDC_FAMILY_UB, IDC_FAMILY_UB2,   IDC_FAMILY_UB3,
                                       IDC_ADAPTER,   IDC_SAVE_SETTING, IDC_CHANGE_PASSWORD};
        for (int id : busy)
            QVERIFY2(!w->IsControlEnabled(id), qPrintable(QString::number(id)));
        // Meanwhile the window handles events: a timer of its own fires, a field takes typing.
        bool fired = false;
        QTimer::singleShot(20, w.get(), [&] { fired = true; });
        // The limit of 400 ms is shorter than the search's 500 ms of pauses. A window blocked by
        // them could not run the timer in time, and the next check confirms that the search was
        // still going on.
        QTRY_VERIFY_WITH_TIMEOUT(fired, 400);
        QVERIFY(w->SearchPending());
        QTest::keyClicks(w->control(IDC_NAME), "x"); // disabled for relay servers: nothing happens
        QVERIFY(peer.NextBroadcast(2000));
        SetSleepScale(0.1);
        QTRY_VERIFY(!w->SearchPending());
        for (int id : busy)
            QVERIFY2(w->IsControlEnabled(id), qPrintable(QString::number(id)));
        // The keyboard user finds the focus on Search again.
        QCOMPARE(QApplication::focusWidget(), w->control(IDC_SEARCH));
        peer.Reply(RelayInfo(0x02, {10, 0, 0, 2}, "two"));
        QTRY_COMPARE(Rows(w->List()), 1);
        QCOMPARE(Cell(w->List(), 0, 1), QString("two"));
    }

    void lateReplyOfTheOldSearchIsNotListed() {
        CRecorder rec;
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(peer.NextBroadcast());
        // Stored by the old receiver, whose hand-off waits for the window while the user
        // searches again: the list belongs to the new search.
        peer.Reply(RelayInfo(0x03, {10, 0, 0, 3}, "late"));
        // A plain sleep, not qWait: the receiver's thread gets time to store the reply, while this
        // thread runs no events and the hand-off stays queued.
        QThread::msleep(100);
        w->OnBnClickedSearch();
        // Now events run, and the old hand-off is delivered in the middle of the new search. It
        // must not bring a row back.
        QTest::qWait(10);
        QCOMPARE(Rows(w->List()), 0);
        QVERIFY(WaitUntil([&] { return !w->SearchPending(); }));
        QCOMPARE(Rows(w->List()), 0);
        QCOMPARE(w->Table(Family::Relay).Count(), 0u);
    }

    void closeDuringAPendingSearchEndsIt() {
        CRecorder rec;
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(peer.NextBroadcast());
        // Unlike SearchNow, this returns with the search still pending, which leaves time to close
        // the window in between.
        w->OnBnClickedSearch();
        QVERIFY(w->SearchPending());
        QTest::mouseClick(w->control(IDC_CLOSE), Qt::LeftButton);
        QVERIFY(!w->SearchPending());
        for (Family f : ALL_FAMILIES)
            QVERIFY(!w->Engine().Socket(f).IsOpen());
        // The rest of the sequence never reaches the wire.
        QVERIFY(!peer.NextBroadcast(500));
        // The one message is from the start-up search; the interrupted one never got as far as
        // sending.
        QCOMPARE(rec.Count("HHHHHHHHHHHHH Send G command............."), 1);
    }

    void closeStopsReceiversAndClosesSockets() {
        CRecorder rec;
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        QVERIFY(peer.NextBroadcast());
        QTest::mouseClick(w->control(IDC_CLOSE), Qt::LeftButton);
        // The Close button ends the dialog as accepted, Escape as rejected. The cleanup has to be
        // the same on both ways out.
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(rec.Count("HHHHH DetectorRecvThread recv Q message exit.............."), 1);
        for (Family f : ALL_FAMILIES)
            QVERIFY(!w->Engine().Socket(f).IsOpen());
        QVERIFY(!w->ReceiverRunning(Family::Relay));
        // The family ports are free again.
        CUdpSocket again;
        QVERIFY(again.Open());
        QVERIFY(again.Bind("127.0.0.1", SEARCH_PORT_RELAY));
    }

    void escapeAlsoStopsReceiversAndClosesSockets() {
#if defined(__SANITIZE_THREAD__)
        // Showing a window starts Qt's (uninstrumented) thread pool, whose own races
        // ThreadSanitizer reports; the receivers are covered by the other tests.
        QSKIP("shows a window");
#endif
        CRecorder rec;
        CUnitPeer peer(Family::Relay);
        auto w = OpenWindow();
        w->show();
        QVERIFY(peer.NextBroadcast());
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(w->result(), int(QDialog::Rejected));
        for (Family f : ALL_FAMILIES)
            QVERIFY(!w->Engine().Socket(f).IsOpen());
        QCOMPARE(rec.Count("HHHHH DetectorRecvThread exit.............."), 1);
    }

    void socketCreationFailureShowsItsMessage_data() {
        QTest::addColumn<int>("failing");
        QTest::addColumn<int>("message");
        QTest::newRow("first") << 0 << 109;
        QTest::newRow("second") << 1 << 110;
        QTest::newRow("third") << 2 << 111;
        QTest::newRow("fourth") << 3 << 144;
    }
    // Sockets are opened in the order of the Family values, and the first failure stops the
    // start-up. With failing = 2, sockets 0 and 1 open, the third attempt fails with message 111,
    // and sockets 2 and 3 stay closed. No adapter is listed and no search is scheduled.
    void socketCreationFailureShowsItsMessage() {
        QFETCH(int, failing);
        QFETCH(int, message);
        CRecorder rec;
        int calls = 0;
        // Called at each attempt to open a socket; true makes that attempt fail. The counter
        // starts at 0, so failing is a zero-based position. The hook refers to locals and is
        // removed once the window is open.
        SetSocketOpenFailureHook([&] { return calls++ == failing; });
        auto w = OpenWindow();
        SetSocketOpenFailureHook({});
        QCOMPARE(rec.Messages(), std::vector<int>{message});
        QCOMPARE(w->controlAs<QComboBox>(IDC_ADAPTER)->count(), 0);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w->Engine().Socket(static_cast<Family>(i)).IsOpen(), i < failing);
        QVERIFY(!w->SearchTimer().isActive());
    }
};

// Supplies main(). The class is defined in a .cpp file, so the moc output for its Q_OBJECT has to
// be included below it.
QTEST_MAIN(DiscoveryTest)
#include "discovery_tests.moc"
