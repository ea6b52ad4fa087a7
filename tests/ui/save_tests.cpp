// Save Setting and Change Password over real UDP: the exact bytes a unit receives, the
// messages shown, and that nothing at all is sent when a check fails.
#include "core/ub_records.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/dialogs/pass_template.h"
#include "gui/main_window/main_window.h"
#include "platform/arp_flush.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <poll.h>

using namespace orv;
using namespace orvtest;

namespace {

// Seven characters, so with a closing zero it fills the eight bytes that
// deviceSetRecordCarriesEveryField compares. Device() stores it in the unit's record and the
// prompts are answered with it; both must stay equal, or a save stops at the password check
// instead of at what a test is about.
const char* const PASSWORD = "s3cret!";

Bytes Device(Family f, std::uint16_t macTail, const char* password = PASSWORD) {
    Bytes r = DeviceFind(f, macTail, {192, 168, 0, 10}, "Door");
    r[ub::MODE] = 1;
    r[ub::RELAY_PORT] = 0x1B; // 7000, most significant byte first
    r[ub::RELAY_PORT + 1] = 0x58;
    std::copy_n("10.1.2.3", 8, r.begin() + ub::RELAY1_ADDR);
    std::copy_n(password, std::strlen(password), r.begin() + ub::PASSWORD);
    if (f == Family::Ub2) {
        std::copy_n("relay2.example", 14, r.begin() + ub::RELAY2_ADDR);
        std::copy_n("acme", 4, r.begin() + ub::COMPANY_ID);
    }
    if (f == Family::Ub3) {
        r[ub::WIFI_SUPPORTED] = 1;
        r[ub::STA_ENABLED] = 1;
        r[ub::STA_AUTH] = 0;
        // A value that matches none of the choices; deviceSetRecordCarriesEveryField expects it to
        // go out as 0xFF, while the valid STA_AUTH 0 above goes out as 0.
        r[ub::AP_AUTH] = 7; // no choice shown
        const std::uint8_t sta[] = {0xAA, 0xBB, 0xCC, 0x00, 0x11, 0x22, 172, 16, 0,
                                    9,    255,  255,  0,    0,    172,  16,  0,  1};
        std::copy(std::begin(sta), std::end(sta), r.begin() + ub::STA_MAC);
        std::copy_n("Plant", 5, r.begin() + ub::STA_SSID);
    }
    return r;
}

// Copies bytes offset to offset + size - 1. Nothing checks the range, so the caller must know that
// b is long enough; the tests first make sure that a record arrived.
Bytes Slice(const Bytes& b, std::size_t offset, std::size_t size) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(offset),
                 b.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

using CSaveFixture = CUnitsFixture;

// The first octet sits in the highest byte: 0x0A010203 is 10.1.2.3. The id must belong to an
// address control.
void SetIp(CZRDetectorDlg& w, int id, std::uint32_t v) {
    w.controlAs<CIpAddressCtrl>(id)->SetAddress(v);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the rows for the test of the same name. A test lists units, selects a row, edits the panel,
// prepares answers for the prompt, saves, then looks at messages and datagrams. The edits must
// follow Select, which loads the unit's own values into the panel, and the answers must precede
// Save, which does not return while its prompt is open.
class SaveTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. 0.02 is also the value that
    // theRecordWaitsForTheArpFlushWithoutHoldingTheWindow gives back to SetSleepScale at its end,
    // so change both together.
    void initTestCase() { InitWindowTests(0.02); }

    void relaySaveWithoutSelectionShows112() {
        CSaveFixture fx(Family::Relay);
        fx.List({RelayInfo(1, {10, 0, 0, 1}, "one")});
        fx.Save();
        QCOMPARE(fx.rec.Messages(), std::vector<int>{112});
        // The flush is counted although the save was refused, so it comes before the check for a
        // selected row.
        QCOMPARE(fx.arpFlushes, 1);
        QVERIFY(!fx.Sent());
    }

    void relayUnchangedShows113() {
        CSaveFixture fx(Family::Relay);
        fx.List({RelayInfo(1, {10, 0, 0, 1}, "one")});
        fx.Select(0);
        SetIp(*fx.w, IDC_IP, 0x0A000063);
        SetIp(*fx.w, IDC_IP, 0x0A000001); // changed and changed back
        fx.Save();
        QCOMPARE(fx.rec.Messages(), std::vector<int>{113});
        QVERIFY(!fx.Sent());
        // A refused save leaves the button on, because no search follows that would turn it on
        // again.
        QVERIFY(fx.w->IsControlEnabled(IDC_SAVE_SETTING));
    }

    void relaySetRequestCarriesThePanel_data() {
        QTest::addColumn<bool>("tickDhcp");
        QTest::newRow("new address") << false;
        QTest::newRow("dhcp") << true;
    }
    // Compares the whole datagram, 37 bytes: 0x02, one letter for the mode, six of MAC, twelve of
    // addresses, sixteen of name and 0x03. With DHCP the letter is 'D' and the addresses are zero;
    // otherwise it is 'S'.
    void relaySetRequestCarriesThePanel() {
        QFETCH(bool, tickDhcp);
        CSaveFixture fx(Family::Relay);
        // Two units, the second one selected, so a save that took the first row would show in the
        // MAC's last byte and in the name. The second name has exactly 16 characters and fills its
        // field with no zero before the closing 0x03.
        fx.List({RelayInfo(0x01, {10, 0, 0, 1}, "first"),
                 RelayInfo(0x5E, {192, 168, 0, 10}, "Exactly16Chars!!")});
        fx.Select(1);
        // The click lands near the left edge, on the tick box itself; without a position it would
        // go to the centre of the control, which can lie beyond the box and its text.
        if (tickDhcp)
            QTest::mouseClick(fx.w->control(IDC_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
        else
            SetIp(*fx.w, IDC_IP, 0x0A010203); // 10.1.2.3
        fx.Save();
        // Kept in a variable because another call waits for another datagram, which is how
        // theRecordWaitsForTheArpFlushWithoutHoldingTheWindow proves that a record went out once.
        const auto sent = fx.Sent();
        QVERIFY(sent.has_value());
        Bytes expected = {0x02, Bytes::value_type(tickDhcp ? 'D' : 'S'), 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        // A relay server's request holds address, gateway, mask in this order, while the device
        // records hold address, mask, gateway. The gateway thus starts at 2 + 6 + 4 = byte 12, the
        // offset used in aGatewayOutsideTheSubnetIsAskedAbout.
        const Bytes addresses =
            tickDhcp ? Bytes(12, 0) : Bytes{10, 1, 2, 3, 192, 168, 0, 1, 255, 255, 255, 0};
        expected.insert(expected.end(), addresses.begin(), addresses.end());
        for (char c : std::string("Exactly16Chars!!"))
            expected.push_back(static_cast<std::uint8_t>(c));
        expected.push_back(0x03);
        QCOMPARE(*sent, expected);
        // After a send, both Save and the list stay off until the search started by the timer has
        // run.
        QVERIFY(!fx.w->IsControlEnabled(IDC_SAVE_SETTING));
        QVERIFY(!fx.w->IsControlEnabled(IDC_LIST));
        QVERIFY(fx.w->SearchTimer().isActive());
        // The timer's search brings the window back.
        QVERIFY(fx.relay.NextBroadcast(2000));
        // The broadcast can arrive before the window has handled its own side of the search, so
        // this polls while events run instead of checking once.
        QTRY_VERIFY(fx.w->IsControlEnabled(IDC_SAVE_SETTING));
        QVERIFY(fx.w->IsControlEnabled(IDC_LIST));
    }

    // The record goes out 30 ms after the ARP flush started, not before; meanwhile the
    // click has returned and the window runs its loop, with Save off (a second click
    // cannot send twice).
    void theRecordWaitsForTheArpFlushWithoutHoldingTheWindow() {
        CSaveFixture fx(Family::Relay);
        fx.List({RelayInfo(0x5E, {192, 168, 0, 10}, "unit")});
        fx.Select(0);
        SetIp(*fx.w, IDC_IP, 0x0A010203);
        // Real time from here on: at the scale of 0.02 a wait of 30 ms would shrink to under a
        // millisecond and the check below could not hold. It is set after the listing, so the
        // setup still runs fast.
        SetSleepScale(1.0);
        std::chrono::steady_clock::time_point flushed;
        int flushes = 0;
        // The hook writes to two locals of this test through references, so it has to be taken out
        // before they go out of scope. The steady clock is used because it does not jump when the
        // system time is set.
        SetArpFlushHook([&] {
            flushed = std::chrono::steady_clock::now();
            ++flushes;
        });
        fx.Save();
        QVERIFY(!fx.w->IsControlEnabled(IDC_SAVE_SETTING));
        // Called directly, since a click on a disabled button would not reach the handler; this
        // checks the handler's own guard as well as the button.
        fx.w->OnSaveSetting(); // ignored while the record waits
        // Nothing can have gone out while the event loop did not run.
        pollfd p{fx.relay.ListenFd(), POLLIN, 0};
        // A timeout of 0 makes poll return at once, and a result of 0 means that no datagram is
        // waiting. Sent() would not do here, because it lets the event loop run and the record
        // would then go out.
        QCOMPARE(::poll(&p, 1, 0), 0);
        QVERIFY(fx.Sent());
        // Measured up to the moment the record was received, so it can exceed 30 ms by any delay
        // of the machine. That is why just a lower bound is checked.
        const auto waited = std::chrono::steady_clock::now() - flushed;
        SetSleepScale(0.02);
        SetArpFlushHook({});
        // One flush for two calls: the ignored call did not flush either.
        QCOMPARE(flushes, 1);
        QVERIFY(waited >= std::chrono::milliseconds(30));
        QVERIFY(!fx.Sent()); // sent once
    }

    // Without CAP_NET_ADMIN the flush cannot work: the status line says so at the first
    // save only; with it, nothing is said.
    void aFlushThatIsNotPermittedIsSaidOnce_data() {
        QTest::addColumn<bool>("permitted");
        QTest::newRow("normal user") << false;
        QTest::newRow("CAP_NET_ADMIN") << true;
    }
    // Saves twice with the same window. The text after the first save is kept, then replaced by a
    // marker; if the second save wrote to the status line, the marker would be gone.
    void aFlushThatIsNotPermittedIsSaidOnce() {
        QFETCH(bool, permitted);
        // Replaces the real permission so that both rows give the same result whoever runs the
        // tests; std::nullopt further down removes the override.
        SetArpFlushPermittedOverride(permitted);
        CSaveFixture fx(Family::Relay);
        fx.List({RelayInfo(0x5E, {192, 168, 0, 10}, "unit")});
        fx.Select(0);
        SetIp(*fx.w, IDC_IP, 0x0A010203);
        fx.Save();
        QVERIFY(fx.Sent());
        const QString said = fx.w->StatusText();
        fx.w->ShowStatus(QStringLiteral("something else"));
        // The first save has turned Save off; the second must wait until the search turns it on
        // again, and the row is then selected anew.
        QTRY_VERIFY(fx.w->IsControlEnabled(IDC_SAVE_SETTING));
        fx.Select(0);
        SetIp(*fx.w, IDC_IP, 0x0A010204);
        fx.Save();
        QVERIFY(fx.Sent());
        SetArpFlushPermittedOverride(std::nullopt);
        QCOMPARE(said, permitted
                           ? QString()
                           : QStringLiteral("This PC's ARP cache could not be cleared before the save (that "
                                            "needs CAP_NET_ADMIN, which this program does not ask for). A "
                                            "unit whose address changed may be reached only once the PC's "
                                            "old ARP entry for that address expires."));
        QCOMPARE(fx.w->StatusText(), QStringLiteral("something else"));
        // Both saves asked for a flush, in the row without permission too: a refusal silences the
        // message, not the attempt.
        QCOMPARE(fx.arpFlushes, 2);
    }

    void deviceSetRecordCarriesEveryField_data() {
        QTest::addColumn<int>("family");
        // The cast matters: Qt Test checks a value's type against its column's, so an enum value
        // would not fit a column declared as int.
        QTest::newRow("UB") << int(Family::Ub);
        QTest::newRow("UB2") << int(Family::Ub2);
        QTest::newRow("UB3") << int(Family::Ub3);
    }
    // Checks the set record field by field. Some fields come from the panel, some go back as the
    // unit reported them, and a few are set by the program whatever the unit said: UB2's mode and
    // company id, and UB3's Wi-Fi flag.
    void deviceSetRecordCarriesEveryField() {
        QFETCH(int, family);
        const auto f = static_cast<Family>(family);
        CSaveFixture fx(f);
        // The unselected unit has another MAC and another password, so taking either from the
        // wrong row would fail the prompt or the comparisons below.
        fx.List({Device(f, 0x0001, "other"), Device(f, 0x4D5E)});
        fx.Select(1);
        auto& w = *fx.w;
        SetIp(w, IDC_IP, 0x0A000005);
        w.SetControlText(IDC_PORT, "5000");
        w.SetControlText(IDC_NAME, "A name that is thirty chars!!!");
        if (f == Family::Ub3) {
            w.SetControlText(IDC_AP_SSID, "TwentyCharacterSSID!");
            // Ticking DHCP for the station is what makes its twelve address bytes zero and
            // STA_DHCP 1 in the record, although Device() reported 172.16.0.9.
            QTest::mouseClick(w.control(IDC_STA_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
        }
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        const auto sent = fx.Sent();
        QVERIFY(sent.has_value());
        const Bytes& r = *sent;
        QCOMPARE(r.size(), Info(f).recordSize);
        QCOMPARE(Slice(r, 0, 4), (Bytes{'S', 'E', 'T', 'T'}));
        QCOMPARE(Slice(r, ub::MAC, 6), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
        QCOMPARE(Slice(r, ub::IP, 12), (Bytes{10, 0, 0, 5, 255, 255, 255, 0, 192, 168, 0, 1}));
        // The MAC box was not edited, so the new MAC equals the one that identifies the unit.
        QCOMPARE(Slice(r, ub::NEW_MAC, 6), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
        QCOMPARE(int(r[ub::RELAY1_IS_HOST]), 0);
        QCOMPARE(Slice(r, ub::RELAY1_IP, 4), (Bytes{10, 1, 2, 3}));
        // The unit reported mode 1; UB2 is sent 0 nevertheless, the other two families get their 1
        // back.
        QCOMPARE(int(r[ub::MODE]), f == Family::Ub2 ? 0 : 1);
        // 5000 is 0x1388, sent least significant byte first, whereas the unit's own report in
        // Device() has the most significant byte first. Swapping the order here would ask for port
        // 0x8813, or 34835.
        QCOMPARE(Slice(r, ub::RELAY_PORT, 2), (Bytes{0x88, 0x13}));
        // Of the 30 characters typed, 24 are kept and the 25th byte stays zero. The literal below
        // has 25 characters but copy_n takes 24, so the expected name ends in "ch".
        QCOMPARE(Slice(r, ub::NAME, 25), Bytes([] {
                     Bytes n(25, 0);
                     std::copy_n("A name that is thirty cha", 24, n.begin());
                     return n;
                 }()));
        // The unit's own reported password goes back to it.
        QVERIFY(Slice(r, ub::PASSWORD, 8) == Bytes({'s', '3', 'c', 'r', 'e', 't', '!', 0}));
        if (f == Family::Ub2) {
            // The "acme" that the unit reported does not come back; a fixed seven-letter text and
            // a zero go out in its place.
            QCOMPARE(Slice(r, ub::COMPANY_ID, 8), (Bytes{'h', 'a', 'l', 'v', 'e', 'r', 'y', 0}));
            QCOMPARE(int(r[ub::RELAY2_IS_HOST]), 1);
        }
        if (f == Family::Ub3) {
            QCOMPARE(Slice(r, ub::STA_MAC, 6), (Bytes{0xAA, 0xBB, 0xCC, 0x00, 0x11, 0x22}));
            QCOMPARE(Slice(r, ub::STA_IP, 12), Bytes(12, 0));
            QCOMPARE(int(r[ub::STA_DHCP]), 1);
            QCOMPARE(int(r[ub::AP_AUTH]), 0xFF);
            QCOMPARE(int(r[ub::STA_AUTH]), 0);
            // The same cut for the SSID: 20 characters typed, 15 kept, and the sixteenth byte is
            // the closing zero.
            QCOMPARE(Slice(r, ub::AP_SSID, 16), Bytes([] {
                         Bytes n(16, 0);
                         std::copy_n("TwentyCharacter", 15, n.begin());
                         return n;
                     }()));
            // Reported as 1 by the unit, yet sent as 0.
            QCOMPARE(int(r[ub::WIFI_SUPPORTED]), 0);
        }
        QVERIFY(!w.IsControlEnabled(IDC_SAVE_SETTING));
        // No password in any debug line.
        for (const std::string& line : fx.rec.Lines())
            QVERIFY(line.find(PASSWORD) == std::string::npos);
    }

    void invalidPanelSendsNothing_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("message");
        // UB and UB3 share the messages 114 to 119, while UB2 has its own numbers from 121 on for
        // the same kinds of mistake, plus 122 for two equal relay addresses. No row empties UB2's
        // name, because that field is disabled there.
        const int ub = int(Family::Ub), ub2 = int(Family::Ub2), ub3 = int(Family::Ub3);
        QTest::newRow("UB no name") << ub << int(IDC_NAME) << "" << 114;
        QTest::newRow("UB3 no relay address") << ub3 << int(IDC_RELAY1) << "" << 115;
        QTest::newRow("UB no port") << ub << int(IDC_PORT) << "" << 116;
        QTest::newRow("UB port 0") << ub << int(IDC_PORT) << "0" << 117;
        // One above 65535, the highest port; 0 in the row before is one below the lowest.
        QTest::newRow("UB port 65536") << ub << int(IDC_PORT) << "65536" << 117;
        QTest::newRow("UB port without digits") << ub << int(IDC_PORT) << "abc" << 117;
        QTest::newRow("UB no MAC") << ub << int(IDC_MAC) << "" << 118;
        // 16 characters where a full MAC has 17; the long one for UB2 has 18, its six pairs being
        // followed by a stray colon.
        QTest::newRow("UB short MAC") << ub << int(IDC_MAC) << "00:1A:2B:3C:4D:5" << 119;
        QTest::newRow("UB2 no relay address") << ub2 << int(IDC_RELAY1) << "" << 121;
        QTest::newRow("UB2 equal relay addresses") << ub2 << int(IDC_RELAY2) << "10.1.2.3" << 122;
        QTest::newRow("UB2 no port") << ub2 << int(IDC_PORT) << "" << 123;
        QTest::newRow("UB2 port 0") << ub2 << int(IDC_PORT) << "0" << 124;
        QTest::newRow("UB2 no MAC") << ub2 << int(IDC_MAC) << "" << 125;
        QTest::newRow("UB2 long MAC") << ub2 << int(IDC_MAC) << "00:1A:2B:3C:4D:5E:" << 126;
    }
    void invalidPanelSendsNothing() {
        QFETCH(int, family);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(int, message);
        CSaveFixture fx(static_cast<Family>(family));
        fx.List({Device(fx.family, 0x4D5E)});
        fx.Select(0);
        fx.w->SetControlText(field, text);
        // The correct password is ready, so a refusal can be put down to the field under test.
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        // The comparison takes in the whole list: one message for one mistake, with nothing shown
        // before or after it.
        QCOMPARE(fx.rec.Messages(), std::vector<int>{message});
        QVERIFY(!fx.Sent());
        QVERIFY(fx.w->IsControlEnabled(IDC_SAVE_SETTING));
    }

    // A port is never wrapped or read halfway: 65616 is not 80, "80abc" not 80. The box
    // takes digits only as they are typed; a pasted or stored value is still checked.
    void aPortIsNeverWrappedOrReadHalfway() {
        CSaveFixture fx(Family::Ub);
        fx.List({Device(Family::Ub, 0x4D5E)});
        fx.Select(0);
        // If the upper bits were dropped, 65616 would become 65616 - 65536 = 80 and 70000 would
        // become 4464, both valid ports. "80abc" and "1e3" would pass as 80 and 1 if reading
        // stopped at the first character that is not a digit.
        for (const QString text : {"65616", "70000", "80abc", "-1", "1e3"}) {
            fx.w->SetControlText(IDC_PORT, text);
            Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
            fx.Save();
            QVERIFY(!fx.Sent());
        }
        // Round brackets make five copies of 117, one for each text above; braces would make a
        // list of the two numbers 5 and 117.
        QCOMPARE(fx.rec.Messages(), std::vector<int>(5, 117));
        auto* port = fx.w->controlAs<QLineEdit>(IDC_PORT);
        port->clear();
        port->setFocus();
        // The keys that are not digits are dropped and 7, 0, 0, 0, 1 remain. 70001 is above the
        // highest port, so the box limits the characters and the length, while the range is left
        // to the check at save.
        QTest::keyClicks(port, "7-0e0.0x1");
        QCOMPARE(port->text(), QStringLiteral("70001"));
        QTest::keyClicks(port, "2");
        QCOMPARE(port->text(), QStringLiteral("70001")); // five digits at most
    }

    // With DHCP off, an address the unit cannot take is refused before the password prompt
    // is of any use; the message names the field and the value.
    void staticAddressesAUnitCannotTakeSendNothing_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("field");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("text");
        // The u on the address values keeps them unsigned, as the quint32 column requires. They
        // are written with the first octet highest: 0xC0A800FF is 192.168.0.255.
        const int relay = int(Family::Relay), ub = int(Family::Ub), ub3 = int(Family::Ub3);
        QTest::newRow("relay server at 0.0.0.0")
            << relay << int(IDC_IP) << 0u << 253
            << "IP Address 0.0.0.0 cannot be a unit's address: 0.0.0.0, 255.255.255.255, 127.x.x.x and "
               "224.0.0.0 and above are reserved. Enter the unit's own address, then save again. Nothing was "
               "sent.";
        QTest::newRow("relay server mask with gaps")
            << relay << int(IDC_NETMASK) << 0xFF00FF00u << 252
            << "Subnet Mask 255.0.255.0 is not a subnet mask: its one bits must all come first, as in "
               "255.255.255.0. Correct it, then save again. Nothing was sent.";
        QTest::newRow("UB at the subnet's broadcast address")
            << ub << int(IDC_IP) << 0xC0A800FFu << 255
            << "IP Address 192.168.0.255 is the broadcast address of its subnet (mask 255.255.255.0), which "
               "no "
               "unit can use. Enter another address or mask, then save again. Nothing was sent.";
        QTest::newRow("UB3 station at its network address")
            << ub3 << int(IDC_STA_IP) << 0xAC100000u << 254
            << "STA IP Address 172.16.0.0 is the network address of its subnet (mask 255.255.0.0), which no "
               "unit can use. Enter another address or mask, then save again. Nothing was sent.";
    }
    void staticAddressesAUnitCannotTakeSendNothing() {
        QFETCH(int, family);
        QFETCH(int, field);
        QFETCH(quint32, value);
        QFETCH(int, message);
        QFETCH(QString, text);
        const auto f = static_cast<Family>(family);
        CSaveFixture fx(f);
        fx.List({f == Family::Relay ? RelayInfo(0x5E, {192, 168, 0, 10}, "unit") : Device(f, 0x4D5E)});
        fx.Select(0);
        SetIp(*fx.w, field, value);
        // A save to a relay server asks for no password, so no answer is prepared for it.
        if (f != Family::Relay)
            Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        QCOMPARE(fx.rec.Messages(), std::vector<int>{message});
        // value(0) gives an empty text when no message was shown, so the comparison fails cleanly
        // where an index would read past the end.
        QCOMPARE(fx.rec.MessageTexts().value(0), text);
        QVERIFY(!fx.Sent());
        QVERIFY(fx.w->IsControlEnabled(IDC_SAVE_SETTING));
    }

    // A gateway outside the subnet may be meant: the window asks, No by default.
    void aGatewayOutsideTheSubnetIsAskedAbout_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("yes");
        QTest::newRow("relay server, no") << int(Family::Relay) << false;
        QTest::newRow("relay server, yes") << int(Family::Relay) << true;
        QTest::newRow("UB, no") << int(Family::Ub) << false;
        QTest::newRow("UB, yes") << int(Family::Ub) << true;
    }
    // The answer decides whether the record goes out. Questions are recorded apart from messages,
    // and answering No ends the save without a further message.
    void aGatewayOutsideTheSubnetIsAskedAbout() {
        QFETCH(int, family);
        QFETCH(bool, yes);
        const auto f = static_cast<Family>(family);
        CSaveFixture fx(f);
        fx.List({f == Family::Relay ? RelayInfo(0x5E, {192, 168, 0, 10}, "unit") : Device(f, 0x4D5E)});
        fx.Select(0);
        SetIp(*fx.w, IDC_GATEWAY, 0x0A000001); // 10.0.0.1 for 192.168.0.10/24
        fx.rec.AnswerQuestions(yes);
        if (f != Family::Relay)
            Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        QCOMPARE(fx.rec.Questions(), std::vector<int>{256});
        QCOMPARE(
            fx.rec.QuestionTexts().value(0),
            QStringLiteral("Gateway 10.0.0.1 is outside the subnet of 192.168.0.10 with mask 255.255.255.0, "
                           "so the unit may not reach it. Send these settings anyway?"));
        const auto sent = fx.Sent();
        QCOMPARE(sent.has_value(), yes);
        if (yes)
            QCOMPARE(Slice(*sent, f == Family::Relay ? 12 : ub::GATEWAY, 4), (Bytes{10, 0, 0, 1}));
        QVERIFY(fx.rec.Messages().empty());
    }

    void wrongPasswordSendsNothing() {
        CSaveFixture fx(Family::Ub);
        fx.List({Device(Family::Ub, 0x4D5E)});
        fx.Select(0);
        // Differs from the real password in case alone, so the comparison must be case-sensitive.
        // The prompt stays open after a wrong password; without the Cancel that follows, Save
        // would not return.
        Answer({{IDC_PASS_PASSWORD, "S3CRET!"}}, {IDC_PASS_OK, IDC_PASS_CANCEL});
        fx.Save();
        QCOMPARE(fx.rec.Messages(), std::vector<int>{137});
        QVERIFY(!fx.Sent());
    }

    void koreanNameIsCutAtAWholeCharacter() {
        SetUiLanguage(UiLanguage::Korean);
        // QVERIFY and QCOMPARE leave the function when they fail, and the guard still sets English
        // again. The tests after this one depend on it, since device texts are encoded according
        // to the interface language.
        const auto restore = qScopeGuard([] { SetUiLanguage(UiLanguage::English); });
        CSaveFixture fx(Family::Ub);
        fx.List({Device(Family::Ub, 0x4D5E)});
        fx.Select(0);
        // Thirteen two-byte characters: 26 bytes, of which 24 fit.
        fx.w->SetControlText(IDC_NAME, QString::fromUtf8("가나다라마바사아자차카타파"));
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        const auto sent = fx.Sent();
        QVERIFY(sent.has_value());
        QCOMPARE(QString::fromStdString(fx.w->Codec().Decode(Slice(*sent, ub::NAME, ub::NAME_SIZE))),
                 QString::fromUtf8("가나다라마바사아자차카타"));
        // Twelve characters take bytes 0 to 23 of the field, and the next byte is the closing
        // zero, not the first half of the thirteenth character.
        QCOMPARE(int((*sent)[ub::NAME + 24]), 0);
    }

    void searchDuringThePromptSendsNothing() {
        CSaveFixture fx(Family::Ub);
        fx.List({Device(Family::Ub, 0x4D5E)});
        fx.Select(0);
        // While the prompt is open a timer search refills the table with another unit.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CDialogBase*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            SearchNow(*fx.w);
            QVERIFY(fx.peer.NextBroadcast());
            fx.peer.Reply(Device(Family::Ub, 0x0BAD, "intruder"));
            QTRY_COMPARE(fx.w->Table(Family::Ub).Count(), 1u);
            // The count alone proves nothing, as the table held one unit before. Byte 11 is the
            // last of the MAC: 0xAD is the newcomer, 0x5E would be the unit picked first.
            QCOMPARE(int(fx.w->Table(Family::Ub).Record(0)[11]), 0xAD);
            // Both units have this password, so the save cannot be stopped by a wrong one; what
            // stops it is the lost selection.
            dlg->controlAs<QLineEdit>(IDC_PASS_PASSWORD)->setText(PASSWORD);
            QTest::mouseClick(dlg->control(IDC_PASS_OK), Qt::LeftButton);
        });
        fx.Save();
        // The search emptied the list and the panel: neither the picked unit (whose settings
        // are gone from the panel) nor the newcomer gets anything, and the user is told.
        QVERIFY(!fx.Sent());
        QCOMPARE(fx.rec.Messages(), std::vector<int>{112});
    }

    void stationDhcpZeroesAndRestoresTheStationAddresses() {
        CSaveFixture fx(Family::Ub3);
        fx.List({Device(Family::Ub3, 0x4D5E)});
        fx.Select(0);
        auto& w = *fx.w;
        SetIp(w, IDC_STA_IP, 0x01020304); // typed, then lost
        QTest::mouseClick(w.control(IDC_STA_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(w.controlAs<CIpAddressCtrl>(IDC_STA_IP)->Text(), QString("0.0.0.0"));
        QVERIFY(!w.IsControlEnabled(IDC_STA_GATEWAY));
        QTest::mouseClick(w.control(IDC_STA_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(w.controlAs<CIpAddressCtrl>(IDC_STA_IP)->Text(), QString("172.16.0.9"));
        QVERIFY(w.IsControlEnabled(IDC_STA_GATEWAY));
        // Station mode off closes the station controls, on opens them even with DHCP ticked.
        QTest::mouseClick(w.control(IDC_STA_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
        // Device() reports station mode as on, so the first click turns it off and the next turns
        // it on again.
        QTest::mouseClick(w.control(IDC_STA_MODE), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!w.IsControlEnabled(IDC_STA_DHCP));
        QVERIFY(!w.IsControlEnabled(IDC_STA_IP));
        QTest::mouseClick(w.control(IDC_STA_MODE), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(w.IsControlEnabled(IDC_STA_DHCP));
        QVERIFY(w.IsControlEnabled(IDC_STA_IP));
    }

    void changePasswordSendsThePassRecord_data() {
        QTest::addColumn<int>("family");
        QTest::newRow("UB") << int(Family::Ub);
        QTest::newRow("UB2") << int(Family::Ub2);
        QTest::newRow("UB3") << int(Family::Ub3);
    }
    void changePasswordSendsThePassRecord() {
        QFETCH(int, family);
        const auto f = static_cast<Family>(family);
        CSaveFixture fx(f);
        fx.List({Device(f, 0x4D5E)});
        fx.Select(0);
        // 1015 takes the current password, 1017 and 1018 the new one twice, and 1016 is the button
        // that confirms.
        Answer({{1015, PASSWORD}, {1017, "fifteen-chars!!"}, {1018, "fifteen-chars!!"}}, {1016});
        QTest::mouseClick(fx.w->control(IDC_CHANGE_PASSWORD), Qt::LeftButton);
        const auto sent = fx.Sent();
        QVERIFY(sent.has_value());
        // Everything starts as zero and just the tag, the MAC and the new password are filled in.
        // Comparing the full record therefore also proves that no other setting goes out with a
        // password change.
        Bytes expected(Info(f).recordSize, 0);
        std::copy_n("PASS", 4, expected.begin());
        const std::uint8_t mac[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        std::copy(std::begin(mac), std::end(mac), expected.begin() + ub::MAC);
        std::copy_n("fifteen-chars!!", 15, expected.begin() + ub::PASSWORD);
        QVERIFY(*sent == expected);
        QVERIFY(!fx.w->IsControlEnabled(IDC_SAVE_SETTING));
        QVERIFY(fx.w->SearchTimer().isActive());
    }

    void textsTheCodePageCannotHoldAreRefused_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("fieldName");
        QTest::newRow("UB name") << int(Family::Ub) << int(IDC_NAME) << "Name";
        // Named by its label, which the unit's standalone mode sets.
        QTest::newRow("UB relay address") << int(Family::Ub) << int(IDC_RELAY1) << "Target Server";
        QTest::newRow("UB2 second relay address") << int(Family::Ub2) << int(IDC_RELAY2) << "Orvanta RL 2";
        QTest::newRow("UB3 AP SSID") << int(Family::Ub3) << int(IDC_AP_SSID) << "AP SSID";
        QTest::newRow("UB3 STA password") << int(Family::Ub3) << int(IDC_STA_PASSWORD) << "STA Password";
    }
    // A field the user can edit is refused as a whole if one of its characters does not fit; it is
    // neither cut nor sent with a substitute. The message has to open with the field's name.
    void textsTheCodePageCannotHoldAreRefused() {
        QFETCH(int, family);
        QFETCH(int, field);
        QFETCH(QString, fieldName);
        CSaveFixture fx(static_cast<Family>(family));
        fx.List({Device(static_cast<Family>(family), 0x4D5E)});
        fx.Select(0);
        // The interface is English, so device texts are CP1252, which has no Hangul.
        fx.w->SetControlText(field, QString::fromUtf8("ab가c"));
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        QVERIFY(!fx.Sent());
        QCOMPARE(fx.rec.Messages(), std::vector<int>{170});
        QVERIFY2(fx.rec.MessageTexts().front().startsWith(fieldName + " has characters"),
                 qPrintable(fx.rec.MessageTexts().front()));
        QVERIFY(fx.rec.MessageTexts().front().contains("CP1252"));
    }

    // Only what the user can edit is refused; a disabled field goes out as the code page
    // holds it, with '?' for what it lacks.
    void disabledFieldsAreSentNotRefused_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("serverMode");
        QTest::newRow("UB2 name") << int(Family::Ub2) << int(IDC_NAME) << int(ub::NAME) << false;
        QTest::newRow("UB relay address in server mode")
            << int(Family::Ub) << int(IDC_RELAY1) << int(ub::RELAY1_ADDR) << true;
    }
    void disabledFieldsAreSentNotRefused() {
        QFETCH(int, family);
        QFETCH(int, field);
        QFETCH(int, offset);
        QFETCH(bool, serverMode);
        CSaveFixture fx(static_cast<Family>(family));
        fx.List({Device(static_cast<Family>(family), 0x4D5E)});
        fx.Select(0);
        if (serverMode)
            QTest::mouseClick(fx.w->control(IDC_MODE_SERVER), Qt::LeftButton, {}, QPoint(5, 5));
        // The case rests on this: were the field enabled, the same text would be refused with
        // message 170.
        QVERIFY(!fx.w->IsControlEnabled(field));
        fx.w->SetControlText(field, QString::fromUtf8("ab가c"));
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        QCOMPARE(fx.rec.Messages(), std::vector<int>{});
        const auto sent = fx.Sent();
        QVERIFY(sent.has_value());
        QCOMPARE(Slice(*sent, static_cast<std::size_t>(offset), 6), (Bytes{'a', 'b', '?', 'c', 0, 0}));
    }

    void aNewPasswordTheCodePageCannotHoldIsRefused() {
        CSaveFixture fx(Family::Ub);
        fx.List({Device(Family::Ub, 0x4D5E)});
        fx.Select(0);
        // CP1252 has the euro sign, so the Hangul character alone causes the refusal. The dialog
        // remains open after it, and 1019 closes it.
        Answer({{1015, PASSWORD}, {1017, QString::fromUtf8("pass€가")}, {1018, QString::fromUtf8("pass€가")}},
               {1016, 1019});
        fx.w->OnChangePassword();
        QCOMPARE(fx.rec.Messages(), std::vector<int>{170});
        QVERIFY(fx.rec.MessageTexts().front().startsWith("New Password has characters"));
        QVERIFY(!fx.Sent());
    }

    // The two blocks give each case its own window and its own list of messages. The first row is
    // selected for the relay server, so 130 is about the kind of unit and not about a missing
    // selection.
    void changePasswordRefusals() {
        {
            CSaveFixture fx(Family::Relay);
            fx.List({RelayInfo(1, {10, 0, 0, 1}, "one")});
            fx.Select(0);
            fx.w->OnChangePassword();
            QCOMPARE(fx.rec.Messages(), std::vector<int>{130});
        }
        {
            CSaveFixture fx(Family::Ub);
            fx.List({Device(Family::Ub, 0x4D5E)});
            fx.w->OnChangePassword();
            QCOMPARE(fx.rec.Messages(), std::vector<int>{112});
            fx.Select(0);
            // Two mistakes at once, a wrong current password and two new ones that differ, bring
            // up one message.
            Answer({{1015, "wrong"}, {1017, "a"}, {1018, "b"}}, {1016, 1019});
            fx.w->OnChangePassword();
            // The list keeps growing within a fixture, so the 112 from the call without a
            // selection is still in front.
            QCOMPARE(fx.rec.Messages(), (std::vector<int>{112, 104}));
            QVERIFY(!fx.Sent());
        }
    }
};

// Supplies main() with a QApplication, which the windows need. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(SaveTest)
#include "save_tests.moc"
