// The detail panel, the family buttons and the mode buttons: what the user sees after
// clicking a family and selecting a row. Records go straight into the tables; no unit is
// involved.
#include "core/ub_records.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

using namespace orv;
using namespace orvtest;

namespace {

// familyButtonsShapeThePanel expects these twelve to be enabled or disabled together right after a
// family switch. Once a record is selected they can differ: the station's DHCP box and addresses
// then follow the record, as ub3StationControlsFollowStationMode shows.
constexpr std::array<int, 12> WIFI_BLOCK = {IDC_AP_MODE,  IDC_AP_SSID,     IDC_AP_AUTH,     IDC_AP_PASSWORD,
                                            IDC_STA_MODE, IDC_STA_SSID,    IDC_STA_AUTH,    IDC_STA_PASSWORD,
                                            IDC_STA_IP,   IDC_STA_NETMASK, IDC_STA_GATEWAY, IDC_STA_DHCP};

// Reads an address control as dotted text, so expectations can be written as strings. The result
// of controlAs is used unchecked, so id must name a CIpAddressCtrl.
QString Ip(CZRDetectorDlg& w, int id) {
    return w.controlAs<CIpAddressCtrl>(id)->Text();
}

// The window with nothing to bind to: no unit answers.
class CPanelFixture : public CWindowFixture {
public:
    // Clicks the family's button, stores the records and shows them as the receiver would.
    void Show(Family f, const std::vector<Bytes>& records) {
        // The click comes before the rebuild because switching family empties the list. The point
        // near the corner replaces QTest's default, the widget's centre: Qt check boxes and radio
        // buttons react only over their indicator and text, which may not reach the centre of a
        // wide widget.
        QTest::mouseClick(w->control(FamilyButton(f)), Qt::LeftButton, {}, QPoint(5, 5));
        // The tests count on the rows having the order of the records, so that Select(1) means the
        // second one.
        for (const Bytes& r : records)
            w->Engine().StoreReply(f, r);
        // The records went to the engine directly, so the list has to be refilled by hand before a
        // row can be selected.
        w->RebuildList(f);
    }
    // The tests read the panel straight after this call, so the panel must have followed the new
    // row by the time it returns.
    void Select(int row) { SetCurrentRow(w->List(), row); }
};

// Builds a reply of a UB-type unit with the MAC 00:1A:2B:3C:4D:5E and overwrites single fields in
// the raw bytes. The 13 characters of the relay address are copied without a terminating zero, so
// the text ends where the bytes left by DeviceFind end it.
Bytes UbRecordWith(Family f, std::uint8_t mode, std::uint8_t dhcp = 0) {
    Bytes r = DeviceFind(f, 0x4d5e, {192, 168, 0, 10}, "Door", dhcp);
    r[ub::MODE] = mode;
    // The port is stored high byte first: 0x1F, 0x90 is 0x1F90, or 8080, the text the port field
    // is expected to show.
    r[ub::RELAY_PORT] = 0x1F;
    r[ub::RELAY_PORT + 1] = 0x90;
    std::copy_n("relay.example", 13, r.begin() + ub::RELAY1_ADDR);
    return r;
}

} // namespace

// Each test body makes its own fixture, so tables, selection and panel start afresh for each data
// row. The UI language outlives a fixture, so a test that changes it has to set it back.
class PanelTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the setup is done before a window exists.
    void initTestCase() { InitWindowTests(0.01); }

    void relayServerWithDhcpShowsItsAddressesDisabled() {
        CPanelFixture fx;
        // 0x5E becomes the last byte of the MAC and the final 1 is the DHCP flag. Netmask and
        // gateway are not passed in; the values expected below come from RelayInfo.
        Bytes r = RelayInfo(0x5E, {192, 168, 0, 10}, "Plant-A", 1);
        fx.Show(Family::Relay, {RelayInfo(0x01, {10, 0, 0, 1}, "other"), r});
        // Row 1 is the second record. The first has another address and name, so a panel filled
        // from the wrong row would fail the checks.
        fx.Select(1);
        auto& w = *fx.w;
        QCOMPARE(Ip(w, IDC_IP), QString("192.168.0.10"));
        QCOMPARE(Ip(w, IDC_NETMASK), QString("255.255.255.0"));
        QCOMPARE(Ip(w, IDC_GATEWAY), QString("192.168.0.1"));
        QCOMPARE(w.ControlText(IDC_MAC), QString("00:1A:2B:3C:4D:5E"));
        QCOMPARE(w.ControlText(IDC_NAME), QString("Plant-A"));
        QVERIFY(w.IsChecked(IDC_DHCP));
        // DHCP from the record locks the three fields but does not blank them: they still show the
        // texts compared above.
        for (int id : {IDC_IP, IDC_NETMASK, IDC_GATEWAY})
            QVERIFY(!w.IsControlEnabled(id));
        QCOMPARE(w.ShownDhcp(), 1);
        QCOMPARE(w.ShownIp(), 0xC0A8000Au);
        QCOMPARE(w.ShownGateway(), 0xC0A80001u);
        QCOMPARE(w.ShownNetmask(), 0xFFFFFF00u);

        // Unticking DHCP brings the reported addresses back; ticking it zeroes them.
        QTest::mouseClick(w.control(IDC_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!w.IsChecked(IDC_DHCP));
        QVERIFY(w.IsControlEnabled(IDC_IP));
        QCOMPARE(Ip(w, IDC_IP), QString("192.168.0.10"));
        QTest::mouseClick(w.control(IDC_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
        // Ticking the box by hand zeroes the fields, whereas selecting a record with DHCP on left
        // its addresses visible. The two paths to a ticked box therefore give different texts.
        QCOMPARE(Ip(w, IDC_IP), QString("0.0.0.0"));
        QCOMPARE(Ip(w, IDC_GATEWAY), QString("0.0.0.0"));
        QVERIFY(!w.IsControlEnabled(IDC_GATEWAY));
        // The box changes no shown value.
        QCOMPARE(w.ShownIp(), 0xC0A8000Au);
    }

    void dhcpBoxRestoresNothingWithoutARecord() {
        CPanelFixture fx;
        fx.Show(Family::Relay, {RelayInfo(0x01, {10, 0, 0, 1}, "one", 1)});
        fx.Select(0);
        auto& w = *fx.w;
        // A search empties the table; the row number stays.
        w.Engine().ClearTable(Family::Relay);
        QTest::mouseClick(w.control(IDC_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(w.IsControlEnabled(IDC_IP));
        // The address is still there because nothing had zeroed it yet: the record came with DHCP
        // on, and this first click unticked the box.
        QCOMPARE(Ip(w, IDC_IP), QString("10.0.0.1"));
        QTest::mouseClick(w.control(IDC_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(w.control(IDC_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
        // The second click ticked the box and zeroed the field. The third unticked it, which
        // enables the field again, but with no record in the table there is no address to bring
        // back.
        QCOMPARE(Ip(w, IDC_IP), QString("0.0.0.0"));
        QVERIFY(w.IsControlEnabled(IDC_IP));
    }

    void ubModeSetsLabelButtonsAndRelayFields_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("relayEnabled");
        // QTest checks the streamed type against the column's type, so the casts keep the control
        // ids matching the int column.
        QTest::newRow("client") << 0 << "Orvanta RL Address" << int(IDC_MODE_CLIENT) << true;
        QTest::newRow("standalone") << 1 << "Target Server" << int(IDC_MODE_STANDALONE) << true;
        QTest::newRow("server") << 2 << "Server Address" << int(IDC_MODE_SERVER) << false;
        // After a server-mode record, an unknown mode leaves everything as it was.
        QTest::newRow("unknown mode 7") << 7 << "Server Address" << int(IDC_MODE_SERVER) << false;
    }
    void ubModeSetsLabelButtonsAndRelayFields() {
        QFETCH(int, mode);
        QFETCH(QString, label);
        QFETCH(int, checked);
        QFETCH(bool, relayEnabled);
        CPanelFixture fx;
        Bytes server = UbRecordWith(Family::Ub, 2);
        // Both records come from the same builder with the same MAC. The changed byte lets the
        // last check of this test tell row 1 from row 0.
        server[11] = 0x01; // another MAC
        fx.Show(Family::Ub, {server, UbRecordWith(Family::Ub, static_cast<std::uint8_t>(mode))});
        // Row 0 puts the panel into the server state first. Modes 0 and 1 must then enable the
        // relay fields again, and mode 7 has a known state to leave alone.
        fx.Select(0);
        fx.Select(1);
        auto& w = *fx.w;
        QCOMPARE(w.ControlText(IDC_RELAY1_LABEL), label);
        // Comparing with id == checked also requires the other two buttons to be off.
        for (int id : {IDC_MODE_CLIENT, IDC_MODE_STANDALONE, IDC_MODE_SERVER})
            QCOMPARE(w.IsChecked(id), id == checked);
        QCOMPARE(w.IsControlEnabled(IDC_RELAY1), relayEnabled);
        QCOMPARE(w.IsControlEnabled(IDC_PORT), relayEnabled);
        // Port and relay address are filled in for server mode too, where their fields are
        // disabled.
        QCOMPARE(w.ControlText(IDC_PORT), QString("8080"));
        QCOMPARE(w.ControlText(IDC_RELAY1), QString("relay.example"));
        QCOMPARE(w.ControlText(IDC_MAC), QString("00:1A:2B:3C:4D:5E"));
    }

    void erasedTextsShowEmpty() {
        CPanelFixture fx;
        Bytes r = UbRecordWith(Family::Ub2, 0);
        // Two leading 0xFF bytes are enough to make a text count as empty; the rest of the name
        // stays in the record.
        r[ub::NAME] = r[ub::NAME + 1] = 0xFF;
        r[ub::RELAY2_ADDR] = r[ub::RELAY2_ADDR + 1] = 0xFF;
        // A readable text in the same record shows that blanking goes field by field and does not
        // empty the whole panel.
        std::copy_n("10.0.0.5", 8, r.begin() + ub::COMPANY_ID);
        fx.Show(Family::Ub2, {r});
        QCOMPARE(Cell(fx.w->List(), 0, 1), QString());
        fx.Select(0);
        auto& w = *fx.w;
        QCOMPARE(w.ControlText(IDC_NAME), QString());
        QCOMPARE(w.ControlText(IDC_RELAY2), QString());
        QCOMPARE(w.ControlText(IDC_COMPANY_ID), QString("10.0.0.5"));
        QCOMPARE(w.ControlText(IDC_RELAY1_LABEL), QString("Orvanta RL Address"));
        // Checked once more after the selection, since filling the panel must not change the cell
        // in the list.
        QCOMPARE(Cell(w.List(), 0, 1), QString());
    }

    // Three rules are covered. The Wi-Fi block follows the supported flag; the station's DHCP box
    // follows the station flag, even without Wi-Fi; the station addresses need the station on and
    // its DHCP off. So "no wifi, station on" leaves the SSID field disabled but the DHCP box and
    // addresses enabled.
    void ub3StationControlsFollowStationMode_data() {
        QTest::addColumn<int>("wifi");
        QTest::addColumn<int>("staEnabled");
        QTest::addColumn<int>("staDhcp");
        QTest::addColumn<bool>("blockEnabled");
        QTest::addColumn<bool>("staDhcpEnabled");
        QTest::addColumn<bool>("staAddressEnabled");
        QTest::newRow("no wifi, station off") << 0 << 0 << 0 << false << false << false;
        QTest::newRow("no wifi, station on") << 0 << 1 << 0 << false << true << true;
        QTest::newRow("wifi, station dhcp") << 1 << 1 << 1 << true << true << false;
        QTest::newRow("wifi, station off, dhcp") << 1 << 0 << 1 << true << false << false;
    }
    void ub3StationControlsFollowStationMode() {
        QFETCH(int, wifi);
        QFETCH(int, staEnabled);
        QFETCH(int, staDhcp);
        QFETCH(bool, blockEnabled);
        QFETCH(bool, staDhcpEnabled);
        QFETCH(bool, staAddressEnabled);
        CPanelFixture fx;
        Bytes r = UbRecordWith(Family::Ub3, 1);
        r[ub::WIFI_SUPPORTED] = static_cast<std::uint8_t>(wifi);
        r[ub::AP_ENABLED] = 1;
        r[ub::AP_AUTH] = 3;
        r[ub::STA_ENABLED] = static_cast<std::uint8_t>(staEnabled);
        r[ub::STA_AUTH] = 7;
        r[ub::STA_DHCP] = static_cast<std::uint8_t>(staDhcp);
        std::copy_n("Lobby", 5, r.begin() + ub::AP_SSID);
        const std::uint8_t sta[] = {0xAA, 0xBB, 0xCC, 0x00, 0x11, 0x22, 172, 16, 0,
                                    9,    255,  255,  0,    0,    172,  16,  0,  1};
        std::copy(std::begin(sta), std::end(sta), r.begin() + ub::STA_MAC);
        fx.Show(Family::Ub3, {r});
        fx.Select(0);
        auto& w = *fx.w;
        QCOMPARE(w.IsControlEnabled(IDC_AP_SSID), blockEnabled);
        QCOMPARE(w.IsControlEnabled(IDC_STA_DHCP), staDhcpEnabled);
        for (int id : {IDC_STA_IP, IDC_STA_NETMASK, IDC_STA_GATEWAY})
            QCOMPARE(w.IsControlEnabled(id), staAddressEnabled);
        // The tick shows the stored byte even when the box is disabled, as in the last data row.
        QCOMPARE(w.IsChecked(IDC_STA_DHCP), staDhcp == 1);
        QVERIFY(w.IsChecked(IDC_AP_MODE));
        QCOMPARE(w.ControlText(IDC_AP_SSID), QString("Lobby"));
        QCOMPARE(w.controlAs<QComboBox>(IDC_AP_AUTH)->currentText(), QString("NONE"));
        // The station's authentication byte 7 has no entry in the list, so nothing is selected;
        // the access point's 3 does have one.
        QCOMPARE(w.controlAs<QComboBox>(IDC_STA_AUTH)->currentIndex(), -1);
        QCOMPARE(Ip(w, IDC_STA_IP), QString("172.16.0.9"));
        QCOMPARE(Ip(w, IDC_STA_GATEWAY), QString("172.16.0.1"));
        QCOMPARE(w.ControlText(IDC_STA_MAC), QString("AA:BB:CC:00:11:22"));
        QCOMPARE(w.ControlText(IDC_RELAY1_LABEL), QString("Target Server"));
    }

    void movingTheSelectionShowsTheLastRow() {
        CPanelFixture fx;
        std::vector<Bytes> rows;
        for (std::uint8_t i = 0; i < 6; ++i)
            rows.push_back(RelayInfo(i, {10, 0, 0, static_cast<std::uint8_t>(i + 1)}, "r"));
        fx.Show(Family::Relay, rows);
        fx.Select(2);
        fx.Select(5);
        QCOMPARE(fx.w->SelectedRow(), 5);
        QCOMPARE(Ip(*fx.w, IDC_IP), QString("10.0.0.6"));
    }

    // The columns describe the panel after leaving a UB record for the named family. Among these
    // rows only UB2 shows the second relay address and has SMS types, and only UB3 enables the
    // Wi-Fi block.
    void familyButtonsShapeThePanel_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("relay1");
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("relay2Shown");
        QTest::addColumn<bool>("changePassword");
        QTest::addColumn<bool>("modes");
        QTest::addColumn<bool>("wifi");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("label");
        const QStringList rl{"RL_SWITCH", "RL_PUSH", "RL_SOCKET"};
        // Coming from a UB record in standalone mode: the relay button leaves the second
        // address's visibility and the label as they were.
        QTest::newRow("relay") << int(Family::Relay) << false << false << false << false << false << false
                               << QStringList{} << "Target Server";
        QTest::newRow("UB") << int(Family::Ub) << true << true << false << true << true << false << rl
                            << "Orvanta RL Address";
        QTest::newRow("UB2") << int(Family::Ub2) << true << false << true << true << false << false
                             << QStringList{"SMS_SWITCH", "SMS_PUSH", "SMS_SOCKET"} << "Orvanta RL Address";
        QTest::newRow("UB3") << int(Family::Ub3) << true << true << false << true << true << true << rl
                             << "Orvanta RL Address";
    }
    void familyButtonsShapeThePanel() {
        QFETCH(int, family);
        QFETCH(bool, relay1);
        QFETCH(bool, name);
        QFETCH(bool, relay2Shown);
        QFETCH(bool, changePassword);
        QFETCH(bool, modes);
        QFETCH(bool, wifi);
        QFETCH(QStringList, types);
        QFETCH(QString, label);
        CPanelFixture fx;
        auto& w = *fx.w;
        // Start from the UB shape with a row shown, then switch.
        fx.Show(Family::Ub, {UbRecordWith(Family::Ub, 1)});
        fx.Select(0);
        // The family's number is the index into FAMILY_BUTTONS, so the array and the enum must
        // keep the same order. The loop below relies on it too.
        QTest::mouseClick(w.control(FAMILY_BUTTONS[std::size_t(family)]), Qt::LeftButton, {}, QPoint(5, 5));

        for (std::size_t i = 0; i < FAMILY_BUTTONS.size(); ++i)
            QCOMPARE(w.IsChecked(FAMILY_BUTTONS[i]), int(i) == family);
        // The switch empties the list but not the table behind it. In the "UB" row the same button
        // is clicked again, and that empties the list as well.
        QCOMPARE(Rows(w.List()), 0);
        QCOMPARE(w.Table(Family::Ub).Count(), 1u); // tables are kept
        QCOMPARE(w.IsControlEnabled(IDC_RELAY1), relay1);
        QCOMPARE(w.IsControlEnabled(IDC_PORT), relay1);
        QCOMPARE(w.IsControlEnabled(IDC_NAME), name);
        QCOMPARE(w.IsControlShown(IDC_RELAY2), relay2Shown);
        QCOMPARE(w.IsControlShown(IDC_RELAY2_LABEL), relay2Shown);
        QCOMPARE(w.IsControlShown(IDC_CHANGE_PASSWORD), changePassword);
        QVERIFY(w.IsControlShown(IDC_DHCP));
        for (int id : {IDC_MODE_CLIENT, IDC_MODE_STANDALONE, IDC_MODE_SERVER})
            QCOMPARE(w.IsControlShown(id), modes);
        for (int id : WIFI_BLOCK)
            QCOMPARE(w.IsControlEnabled(id), wifi);
        auto* reg = w.controlAs<QComboBox>(IDC_REG_TYPE);
        QStringList items;
        for (int i = 0; i < reg->count(); ++i)
            items << reg->itemText(i);
        QCOMPARE(items, types);
        // The registration types are refilled for the family with none preselected.
        QCOMPARE(reg->currentIndex(), -1);
        QCOMPARE(w.ControlText(IDC_RELAY1_LABEL), label);
        // The panel is cleared: client mode checked, no texts, addresses zero.
        QVERIFY(w.IsChecked(IDC_MODE_CLIENT));
        QCOMPARE(w.ControlText(IDC_MAC), QString());
        QCOMPARE(Ip(w, IDC_IP), QString("0.0.0.0"));
        // The text has to stay identical to the line a search logs, or the count would be 0
        // whatever happened.
        QCOMPARE(fx.rec.Count("HHHHHHHHHHHHH Send G command............."), 0); // no search started
    }

    void modeButtonsRelabelTheFirstRelayAddress() {
        CPanelFixture fx;
        auto& w = *fx.w;
        w.show();
        // The mode buttons are hidden for some families, so a family that has them is chosen
        // first. No record is needed.
        QTest::mouseClick(w.control(IDC_FAMILY_UB), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(w.control(IDC_MODE_SERVER), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!w.IsControlEnabled(IDC_RELAY1));
        QVERIFY(!w.IsControlEnabled(IDC_PORT));
        QCOMPARE(w.ControlText(IDC_RELAY1_LABEL), QString("Server Address"));
        // Leaving server mode has to enable both fields again, not just change the label.
        QTest::mouseClick(w.control(IDC_MODE_STANDALONE), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(w.IsControlEnabled(IDC_RELAY1));
        QVERIFY(w.IsControlEnabled(IDC_PORT));
        QCOMPARE(w.ControlText(IDC_RELAY1_LABEL), QString("Target Server"));
    }

    // Pictures of each family's panel for a person to look at:
    //   ORV_SCREENSHOT_DIR=/tmp/shots xvfb-run -a scripts/in-netns build/default/tests/ui/ui_panel_tests
    //   screenshots
    void screenshots() {
        const QString dir = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
        // An ordinary run has the variable unset and skips here, so no files are written.
        if (dir.isEmpty())
            QSKIP("set ORV_SCREENSHOT_DIR to write screenshots");
        for (UiLanguage language : {UiLanguage::English, UiLanguage::Korean}) {
            SetUiLanguage(language);
            for (Family f : ALL_FAMILIES) {
                // The window is created after the language is set, so it starts out in that
                // language.
                CPanelFixture fx;
                fx.w->show();
                Bytes r = f == Family::Relay ? RelayInfo(0x5E, {192, 168, 0, 10}, "Plant-A", 0)
                                             : UbRecordWith(f, f == Family::Ub3 ? 1 : 0);
                if (f == Family::Ub3) {
                    r[ub::WIFI_SUPPORTED] = 1;
                    r[ub::STA_ENABLED] = 1;
                    std::copy_n("Lobby", 5, r.begin() + ub::AP_SSID);
                }
                // UB2 is the family that shows the second relay address, so only its picture gets
                // one.
                if (f == Family::Ub2)
                    std::copy_n("10.0.0.5", 8, r.begin() + ub::RELAY2_ADDR);
                fx.Show(f, {r});
                fx.Select(0);
                // Runs the event loop for a moment, so that pending layout and paint events are
                // handled before the grab.
                QTest::qWait(50);
                const QString name =
                    QString("%1/panel-%2-%3.png")
                        .arg(dir, QString::number(int(f)), language == UiLanguage::Korean ? "ko" : "en");
                // save() does not create directories, so the one named in the variable must exist.
                QVERIFY(fx.w->grab().save(name));
            }
        }
        SetUiLanguage(UiLanguage::English);
    }

    void koreanLabelsFollowTheMode() {
        SetUiLanguage(UiLanguage::Korean);
        // A failed QCOMPARE returns from the test at once. The guard restores English on that path
        // too, so later tests do not run in Korean.
        const auto restore = qScopeGuard([] { SetUiLanguage(UiLanguage::English); });
        CPanelFixture fx;
        fx.Show(Family::Ub, {UbRecordWith(Family::Ub, 2)});
        fx.Select(0);
        QCOMPARE(fx.w->ControlText(IDC_RELAY1_LABEL), QString::fromUtf8("서버주소"));
        // The standalone label reads the same in both languages.
        QTest::mouseClick(fx.w->control(IDC_MODE_STANDALONE), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(fx.w->ControlText(IDC_RELAY1_LABEL), QStringLiteral("Target Server"));
        // A family click resets the label to the client-mode text, here in Korean.
        QTest::mouseClick(fx.w->control(IDC_FAMILY_UB2), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(fx.w->ControlText(IDC_RELAY1_LABEL), QString::fromUtf8("Orvanta RL주소"));
    }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(PanelTest)
#include "panel_tests.moc"
