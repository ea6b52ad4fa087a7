// Hostile traffic on real UDP: while genuine units answer, other senders on the segment
// answer every search of every family with floods of random datagrams, wrong sizes,
// oversized datagrams, forged quits and duplicate MACs (scripts/e2e-netns starts them).
// Every genuine unit must still be listed, with its first answer, and every receiver must
// keep running.
#include "../support/list_view.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/debug_output.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"

#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <atomic>

using namespace orv;
using namespace orvtest;

class HostileEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetUiLanguage(UiLanguage::English);
        SetSleepScale(0.2);
        QVERIFY2(!qEnvironmentVariableIsEmpty("ORV_E2E_ADAPTER"), "run through scripts/e2e-netns");
    }

    void genuineUnitsAreListedThroughTheNoise() {
        std::atomic<int> exits{0};
        SetDebugOutputSink([&](std::string_view line) {
            if (line.find(" exit..............") != std::string_view::npos &&
                line.rfind("HHHHH Detector", 0) == 0)
                ++exits;
        });
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());
        CZRDetectorDlg w;
        w.OnInitDialog();
        // 40 genuine units per family, plus one unit of each hostile sender.
        constexpr int ROWS = 41;
        for (Family f : ALL_FAMILIES) {
            QTest::mouseClick(w.control(FamilyButton(f)), Qt::LeftButton, {}, QPoint(5, 5));
            w.OnBnClickedSearch();
            QTRY_COMPARE_WITH_TIMEOUT(Rows(w.List()), ROWS, 15000);
            QTest::qWait(500); // the rest of the noise
            QCOMPARE(Rows(w.List()), ROWS);
            QVERIFY(w.ReceiverRunning(f));
            // Duplicates (same MAC, last octet + 128) did not replace first answers: every
            // unit shows the address it was created with (10.0.0.1 to .40, and 10.9.9.9).
            for (int row = 0; row < ROWS; ++row) {
                const QString ip = Cell(w.List(), row, 3);
                QVERIFY2(ip.section('.', 3).toInt() < 128, qPrintable(ip));
            }
        }
        QCOMPARE(exits.load(), 0); // no receiver ended on a forged quit or an oversized datagram
        SetDebugOutputSink({});
    }
};

QTEST_MAIN(HostileEndToEnd)
#include "hostile_e2e_tests.moc"
