// The whole road on real UDP against simulated units of every family (scripts/e2e-netns):
// search and list, select, save, and the unit answering the next search with what it got.
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/dialogs/pass_template.h"
#include "gui/main_window/main_window.h"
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

using namespace orv;
using namespace orvtest;
using orvtest::Answer;

namespace {

QStringList Row(QTreeView* list, int row) {
    QStringList cells;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        cells << Cell(list, row, c);
    return cells;
}

} // namespace

class DeviceEndToEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<CZRDetectorDlg> w;
    std::vector<int> m_messages;

    void Search(Family f, int rows) {
        QTest::mouseClick(w->control(FamilyButton(f)), Qt::LeftButton, {}, QPoint(5, 5));
        orvtest::SearchNow(*w);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(w->List()), rows, 10000);
    }
    void Select(int row) { SetCurrentRow(w->List(), row); }
    // Waits for the search that follows a save and for the unit's row to come back.
    void WaitForRefresh(int rows) {
        // The button is checked first because the row count alone could still be that of the list
        // from before the save.
        QTRY_VERIFY_WITH_TIMEOUT(w->IsControlEnabled(IDC_SAVE_SETTING), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(w->List()), rows, 10000);
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetUiLanguage(UiLanguage::English);
        SetSleepScale(0.2); // the 5 s wait after a save becomes 1 s
        // Messages are collected by id instead of being shown, so a test can check exactly which
        // ones came up.
        SetMessageSink([this](int id, const QString&) { m_messages.push_back(id); });
        QVERIFY2(!qEnvironmentVariableIsEmpty("ORV_E2E_ADAPTER"), "run through scripts/e2e-netns");
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());
        w = std::make_unique<CZRDetectorDlg>();
        w->OnInitDialog();
        // Lets the start-up search finish before the first test starts one of its own.
        QTRY_COMPARE_WITH_TIMEOUT(Rows(w->List()), 1, 10000); // the relay server
    }
    void cleanupTestCase() { w.reset(); }

    void everyFamilyIsListed_data() {
        // The family travels as an int and is cast back in the test, which spares registering the
        // enum as a Qt metatype.
        QTest::addColumn<int>("family");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("UB") << int(Family::Ub) << QStringList{"1",
                                                              "Gate",
                                                              "00:1a:2b:3c:4d:01",
                                                              "192.168.7.10",
                                                              "255.255.255.0",
                                                              "192.168.7.1",
                                                              "0",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              ""};
        QTest::newRow("UB2") << int(Family::Ub2) << QStringList{"1",
                                                                "SMS",
                                                                "00:1a:2b:3c:4d:02",
                                                                "192.168.7.20",
                                                                "255.255.255.0",
                                                                "192.168.7.1",
                                                                "1",
                                                                "",
                                                                "",
                                                                "",
                                                                "",
                                                                ""};
        // Of these rows, only this one has text in the last five cells; UB and UB2 must leave them
        // empty.
        QTest::newRow("UB3")
            << int(Family::Ub3)
            << QStringList{"1",           "Wifi", "00:1a:2b:3c:4d:03", "192.168.7.30", "255.255.255.0",
                           "192.168.7.1", "0",    "aa:bb:cc:00:11:22", "172.16.0.9",   "255.255.0.0",
                           "172.16.0.1",  "1"};
    }
    void everyFamilyIsListed() {
        QFETCH(int, family);
        QFETCH(QStringList, row);
        Search(static_cast<Family>(family), 1);
        // Row() reads every column of the model, so a column added or removed fails here as well
        // as a wrong cell.
        QCOMPARE(Row(w->List(), 0), row);
    }

    void relayServerTakesANewAddress() {
        Search(Family::Relay, 1);
        Select(0);
        w->controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0xC0A80763); // 192.168.7.99
        // No answer is prepared here, since saving to a relay server brings up no password prompt.
        QTest::mouseClick(w->control(IDC_SAVE_SETTING), Qt::LeftButton);
        // The acknowledgement brings a search at once; the row comes back with the new address.
        WaitForRefresh(1);
        // Retries on the cell itself: the button and the row count may already fit while the list
        // still shows the old address.
        QTRY_COMPARE_WITH_TIMEOUT(Cell(w->List(), 0, 3), QString("192.168.7.99"), 10000);
    }

    void wrongPasswordChangesNothing() {
        Search(Family::Ub, 1);
        Select(0);
        w->controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0xC0A80742);
        // The answer has to be set up before the click that opens the prompt. A wrong password
        // leaves the prompt open after OK, so Cancel follows to close it.
        Answer({{IDC_PASS_PASSWORD, "wrong"}}, {IDC_PASS_OK, IDC_PASS_CANCEL});
        // Earlier tests may have left ids in the shared list, and the comparison below expects
        // exactly one.
        m_messages.clear();
        QTest::mouseClick(w->control(IDC_SAVE_SETTING), Qt::LeftButton);
        QCOMPARE(m_messages, std::vector<int>{137});
        QVERIFY(w->IsControlEnabled(IDC_SAVE_SETTING)); // nothing was sent
        Search(Family::Ub, 1);
        QCOMPARE(Cell(w->List(), 0, 3), QString("192.168.7.10"));
    }

    void deviceTakesANewAddressAndPassword() {
        Search(Family::Ub, 1);
        Select(0);
        w->controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0xC0A8074D); // 192.168.7.77
        // OK alone is enough here, because the right password closes the prompt.
        Answer({{IDC_PASS_PASSWORD, "1234"}}, {IDC_PASS_OK});
        QTest::mouseClick(w->control(IDC_SAVE_SETTING), Qt::LeftButton);
        // The disabled button is the sign that a save is under way, the opposite of the check
        // after a wrong password.
        QVERIFY(!w->IsControlEnabled(IDC_SAVE_SETTING));
        WaitForRefresh(1);
        QCOMPARE(Cell(w->List(), 0, 3), QString("192.168.7.77"));

        // A new password, then a save that needs it.
        Select(0);
        // Field 1015 takes the current password, 1017 and 1018 the new one twice, and 1016 is the
        // button that confirms.
        Answer({{1015, "1234"}, {1017, "n3w-pass"}, {1018, "n3w-pass"}}, {1016});
        QTest::mouseClick(w->control(IDC_CHANGE_PASSWORD), Qt::LeftButton);
        WaitForRefresh(1);
        // The search after the password change brought the row back anew, so it is selected again
        // before the name is edited.
        Select(0);
        w->SetControlText(IDC_NAME, "Renamed");
        // The unit's password is now the new one; the old "1234" would no longer do for this save.
        Answer({{IDC_PASS_PASSWORD, "n3w-pass"}}, {IDC_PASS_OK});
        QTest::mouseClick(w->control(IDC_SAVE_SETTING), Qt::LeftButton);
        WaitForRefresh(1);
        // The name is read from the unit's answer to the search after the save, so seeing it here
        // shows that the unit took both the new password and the record sent with it.
        QCOMPARE(Cell(w->List(), 0, 1), QString("Renamed"));
    }
};

QTEST_MAIN(DeviceEndToEnd)
#include "device_e2e_tests.moc"
