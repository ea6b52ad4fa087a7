// Over real UDP: after each sequence of clicks and keys in the list, the settings a save
// sends name the highlighted unit's MAC, and no other save reaches the segment.
#include "gui/control_ids.h"
#include "gui/dialogs/pass_template.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

using namespace orv;
using namespace orvtest;

namespace {

constexpr int UNITS = 4;

// unit-sim --count gives the units MACs 02:00:00:00:00:01 upwards and password 1234.
QString Mac(int row) {
    return QString("0200000000%1").arg(row + 1, 2, 10, QChar('0'));
}

// The MACs of the set records ("SETT") the simulated units received since the last Forget().
QStringList SettMacsReceived() {
    QFile record(qEnvironmentVariable("ORV_E2E_RECORD"));
    if (!record.open(QIODevice::ReadOnly))
        return {"cannot open the record"};
    QStringList macs;
    for (const QByteArray& line : record.readAll().split('\n')) {
        const QByteArray hex = line.mid(line.indexOf(' ') + 1);
        if (hex.startsWith("53455454")) // "SETT"
            macs << QString::fromLatin1(hex.mid(12, 12));
    }
    return macs;
}

void Forget() {
    QFile(qEnvironmentVariable("ORV_E2E_RECORD")).resize(0);
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    int addressed; // row, or -1: nothing may be sent
};

} // namespace

class SelectionEndToEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<CZRDetectorDlg> w;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetUiLanguage(UiLanguage::English);
        SetSleepScale(0.2); // the 5 s wait after a save becomes 1 s
        SetMessageSink([](int, const QString&) {});
        QVERIFY2(!qEnvironmentVariableIsEmpty("ORV_E2E_ADAPTER"), "run through scripts/e2e-netns");
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());
        w = std::make_unique<CZRDetectorDlg>();
        w->OnInitDialog();
        QTest::mouseClick(w->control(IDC_FAMILY_UB), Qt::LeftButton, {}, QPoint(5, 5));
    }
    void cleanupTestCase() { w.reset(); }

    void theSaveNamesTheHighlightedUnit() {
        const std::vector<Case> cases = {
            {"plain click on a row already selected", {Click(0), Click(2, Qt::ControlModifier), Click(0)}, 0},
            {"ctrl+click takes the current row out",
             {Click(1), Click(3, Qt::ControlModifier), Click(3, Qt::ControlModifier)},
             1},
            {"shift+click", {Click(0), Click(2, Qt::ShiftModifier)}, 2},
            {"arrows, then Home",
             {Click(1), Press(Qt::Key_Down), Press(Qt::Key_Down), Press(Qt::Key_Home)},
             0},
            {"End", {Click(1), Press(Qt::Key_End)}, 3},
            {"two selected, the current one taken out",
             {Click(0), Click(1, Qt::ControlModifier), Click(2, Qt::ControlModifier),
              Click(2, Qt::ControlModifier)},
             -1},
            {"click below the rows", {Click(2), BELOW}, -1},
        };
        for (const Case& c : cases) {
            SearchNow(*w);
            QTRY_COMPARE_WITH_TIMEOUT(Rows(w->List()), UNITS, 10000);
            Forget(); // what earlier cases sent
            for (const Step& s : c.steps)
                Do(w->List(), s);
            w->SetControlText(IDC_NAME, QString("Saved-%1").arg(c.addressed));
            if (c.addressed >= 0)
                Answer({{IDC_PASS_PASSWORD, "1234"}}, {IDC_PASS_OK});
            QTest::mouseClick(w->control(IDC_SAVE_SETTING), Qt::LeftButton);
            if (c.addressed < 0) {
                QVERIFY2(w->IsControlEnabled(IDC_SAVE_SETTING), c.name); // nothing was sent
                QTest::qWait(300);
                QVERIFY2(SettMacsReceived().isEmpty(), c.name);
                continue;
            }
            QVERIFY2(!w->IsControlEnabled(IDC_SAVE_SETTING), c.name);
            // Every unit hears the broadcast: each records the same one datagram.
            QTRY_COMPARE_WITH_TIMEOUT(SettMacsReceived(), QStringList{Mac(c.addressed)}, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(w->IsControlEnabled(IDC_SAVE_SETTING), 10000);
        }
    }
};

QTEST_MAIN(SelectionEndToEnd)
#include "selection_e2e_tests.moc"
