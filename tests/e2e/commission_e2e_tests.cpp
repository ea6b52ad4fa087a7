// Over real UDP: three of four UB3 units, selected in the window, get an address plan and
// names from "Configure selected units..."; each receives exactly its own set record, the
// fourth receives none, and every row ends confirmed once the units answer at their new
// addresses.
#include "core/ub_records.h"
#include "gui/dialogs/commission_dlg.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <map>

using namespace orv;
using namespace orvtest;

namespace {

// Drives the main window and its commissioning dialog by mouse and keyboard, then judges the
// outcome by the bytes that arrived at the simulated units. What the units receive ends up in the
// file named by ORV_E2E_RECORD, and SettsReceived() reads it back, so the check does not rest on
// the dialog's own report alone. The file is emptied after the search and before the dialog sends,
// so nothing earlier is counted.
constexpr int UNITS = 4;

// The set records ("SETT") the simulated units received, by the MAC they name (hex).
std::multimap<QString, QByteArray> SettsReceived() {
    QFile record(qEnvironmentVariable("ORV_E2E_RECORD"));
    // A multimap keeps a second record for the same MAC, so a unit addressed twice raises the
    // total instead of hiding behind its first record. If the file cannot be opened, the map stays
    // empty and the count of three fails.
    std::multimap<QString, QByteArray> setts;
    if (!record.open(QIODevice::ReadOnly))
        return setts;
    for (const QByteArray& line : record.readAll().split('\n')) {
        // The hex text follows the first space; without a space indexOf() gives -1 and the whole
        // line is taken. Two digits stand for one byte, so the MAC starts at twice its byte offset
        // and its 6 bytes take 12 digits.
        const QByteArray hex = line.mid(line.indexOf(' ') + 1).trimmed();
        if (hex.startsWith("53455454")) // "SETT"
            setts.emplace(QString::fromLatin1(hex.mid(ub::MAC * 2, 12)), QByteArray::fromHex(hex));
    }
    return setts;
}

void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, m);
}

void Type(const QString& text) {
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// Alt with the letter must both focus the check box and tick it: the box is looked up through the
// focus, and the Tab the caller sends next starts from there.
void Toggle(Qt::Key key) {
    Key(key, Qt::AltModifier);
    auto* box = qobject_cast<QCheckBox*>(QApplication::focusWidget());
    QVERIFY(box);
    QTRY_VERIFY(box->isChecked());
}

int RowOfMac(QTreeView* list, const QString& mac) {
    for (int row = 0; row < Rows(list); ++row)
        if (Cell(list, row, 2) == mac)
            return row;
    return -1;
}

} // namespace

class CommissionEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetUiLanguage(UiLanguage::English);
        SetSleepScale(0.2);
        SetMessageSink([](int, const QString&) {});
        SetQuestionSink([](int, const QString&) { return true; });
        QVERIFY2(!qEnvironmentVariableIsEmpty("ORV_E2E_ADAPTER"), "run through scripts/e2e-netns");
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());
    }

    void threeSelectedUnitsTakeThePlanAndTheFourthNothing() {
        CZRDetectorDlg w;
        w.OnInitDialog();
        w.SearchTimer().stop(); // no start-up search of relay servers in the way
        ShowActive(w);
        QTest::mouseClick(w.control(IDC_FAMILY_UB3), Qt::LeftButton, {}, QPoint(5, 5));
        SearchNow(w);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(w.List()), UNITS, 10000);
        QFile(qEnvironmentVariable("ORV_E2E_RECORD")).resize(0);

        bool first = true;
        // Clicked in the order 04, 01, 02, so a plan sorted by MAC differs from one in click
        // order, which would give the first address to 04.
        for (const char* mac : {"02:00:00:00:00:04", "02:00:00:00:00:01", "02:00:00:00:00:02"}) {
            const int row = RowOfMac(w.List(), QString::fromLatin1(mac));
            QVERIFY2(row >= 0, mac);
            // The plain first click starts a new selection; Ctrl on the later ones adds to it.
            QTest::mouseClick(w.List()->viewport(), Qt::LeftButton,
                              first ? Qt::NoModifier : Qt::ControlModifier, RowRect(w.List(), row).center());
            first = false;
        }
        QTest::keyClick(w.List(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        CCommissionDlg* dlg = w.CommissionDialog();
        QVERIFY(dlg);
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        Toggle(Qt::Key_I);
        Key(Qt::Key_Tab);
        Type(QStringLiteral("10.213.0.101"));
        Key(Qt::Key_O, Qt::AltModifier); // Order: sorted by MAC
        Key(Qt::Key_Down);
        Toggle(Qt::Key_N);
        Key(Qt::Key_Tab);
        Type(QStringLiteral("Door-{n:02}"));
        Key(Qt::Key_S, Qt::AltModifier);
        Type(QStringLiteral("1234"));
        auto* apply = dlg->findChild<QPushButton*>(QStringLiteral("commissionApply"));
        // A click on a disabled button does nothing, so wait until the dialog accepts the input.
        QTRY_VERIFY(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dlg->Finished(), 20000);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(dlg->Preview()->topLevelItem(row)->text(CCommissionDlg::COL_STATE),
                     QStringLiteral("confirmed"));

        const auto setts = SettsReceived();
        QCOMPARE(setts.size(), std::size_t(3));
        QCOMPARE(setts.count(QStringLiteral("020000000003")), std::size_t(0));
        const std::map<QString, std::pair<QByteArray, QByteArray>> expected = {
            {QStringLiteral("020000000001"), {QByteArray::fromHex("0ad50065"), "Door-01"}},
            {QStringLiteral("020000000002"), {QByteArray::fromHex("0ad50066"), "Door-02"}},
            {QStringLiteral("020000000004"), {QByteArray::fromHex("0ad50067"), "Door-03"}},
        };
        for (const auto& [mac, want] : expected) {
            const auto it = setts.find(mac);
            QVERIFY2(it != setts.end(), qPrintable(mac));
            const QByteArray& r = it->second;
            QCOMPARE(r.size(), qsizetype(Info(Family::Ub3).recordSize));
            QCOMPARE(r.mid(ub::IP, 4), want.first);
            // Mask and gateway as each unit had them.
            QCOMPARE(r.mid(ub::NETMASK, 8), QByteArray::fromHex("ff0000000a0000fe"));
            QByteArray name = want.second;
            // Zeros up to the full field width make the comparison catch stray bytes after the
            // name.
            name.resize(ub::NAME_SIZE, '\0');
            QCOMPARE(r.mid(ub::NAME, ub::NAME_SIZE), name);
            // Length 5 takes in the literal's terminating zero, so the password must end right
            // after its four characters.
            QCOMPARE(r.mid(ub::PASSWORD, 5), QByteArray("1234", 5));
        }
        dlg->reject();
    }
};

QTEST_MAIN(CommissionEndToEnd)
#include "commission_e2e_tests.moc"
