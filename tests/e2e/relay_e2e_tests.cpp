// The whole road on real UDP: the program in one network namespace, simulated relay
// servers in another, joined by a veth pair (see scripts/e2e-netns). The program binds to
// the only adapter it finds, searches at start-up and lists every server.
#include "../support/list_view.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "platform/ui_language.h"

#include <QComboBox>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

using namespace orv;
using namespace orvtest;

class RelayEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetUiLanguage(UiLanguage::English);
        QVERIFY2(!qEnvironmentVariableIsEmpty("ORV_E2E_ADAPTER"), "run through scripts/e2e-netns");
    }

    void startupSearchListsEverySimulatedServer() {
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());
        CZRDetectorDlg w;
        w.OnInitDialog();
        const QString adapter = qEnvironmentVariable("ORV_E2E_ADAPTER");
        QCOMPARE(w.AdapterIp(), adapter);
        QVERIFY(w.controlAs<QComboBox>(IDC_ADAPTER)->currentText().startsWith(adapter + "     "));

        const QList<QStringList> expected = {
            {"1", "Plant-A", "00:1a:2b:3c:4d:5e", "192.168.0.10", "255.255.255.0", "192.168.0.1", "1", "", "",
             "", "", ""},
            {"2", "Exactly16Chars!!", "00:1a:2b:3c:4d:5f", "10.1.2.3", "255.0.0.0", "10.1.2.254", "0", "", "",
             "", "", ""},
            {"3", "Gate", "02:00:00:00:00:03", "172.16.5.9", "255.255.0.0", "172.16.0.1", "-1", "", "", "",
             "", ""},
        };
        QTreeView* list = w.List();
        QTRY_COMPARE_WITH_TIMEOUT(Rows(list), expected.size(), 10000);
        for (int row = 0; row < expected.size(); ++row) {
            QStringList cells;
            for (int c = 0; c < list->model()->columnCount(); ++c)
                cells << Cell(list, row, c);
            QCOMPARE(cells, expected[row]);
        }

        // A search by hand replaces the receiver and lists the same servers again.
        w.OnBnClickedSearch();
        QCOMPARE(Rows(list), 0);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(list), expected.size(), 10000);
        QTest::qWait(300); // no late duplicates
        QCOMPARE(Rows(list), expected.size());
    }
};

QTEST_MAIN(RelayEndToEnd)
#include "relay_e2e_tests.moc"
