// Which unit the panel, Save Setting and Change Password address, whatever the user did
// with mouse and keyboard in the list, and that list updates never change it behind the
// user's back. Units answer over real UDP; what matters is the MAC in the bytes sent.
#include "core/formats.h"
#include "core/ub_records.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/dialogs/pass_template.h"
#include "gui/main_window/main_window.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

using namespace orv;
using namespace orvtest;

namespace {

const char* const PASSWORD = "pw";

// A unit of the family that passes every check of a save, told apart by its MAC's last byte.
Bytes Unit(Family f, std::uint8_t tail) {
    Bytes r = DeviceFind(f, tail, {192, 168, 0, tail}, "Unit-" + std::to_string(tail));
    r[ub::RELAY_PORT] = 0x1F;
    r[ub::RELAY_PORT + 1] = 0x90;
    std::copy_n("relay.example", 13, r.begin() + ub::RELAY1_ADDR);
    std::copy_n(PASSWORD, 2, r.begin() + ub::PASSWORD);
    if (f == Family::Ub2)
        std::copy_n("relay2.example", 14, r.begin() + ub::RELAY2_ADDR);
    return r;
}

QString MacOf(std::uint8_t tail) {
    return QString("00:1A:2B:3C:00:%1").arg(tail, 2, 16, QChar('0')).toUpper();
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    int addressed; // row, or -1 for none
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"one click", {Click(1)}, 1},
        {"ctrl+click adds the row it clicks", {Click(0), Click(2, Qt::ControlModifier)}, 2},
        {"plain click on a row already selected", {Click(0), Click(2, Qt::ControlModifier), Click(0)}, 0},
        {"ctrl+click takes the current row out: the other one stays",
         {Click(0), Click(2, Qt::ControlModifier), Click(2, Qt::ControlModifier)},
         0},
        {"ctrl+click takes the first row out",
         {Click(0), Click(2, Qt::ControlModifier), Click(0, Qt::ControlModifier)},
         2},
        {"two rows stay selected, the current one is not",
         {Click(0), Click(1, Qt::ControlModifier), Click(2, Qt::ControlModifier),
          Click(2, Qt::ControlModifier)},
         -1},
        {"shift+click", {Click(1), Click(3, Qt::ShiftModifier)}, 3},
        {"arrow down", {Click(1), Press(Qt::Key_Down)}, 2},
        {"arrow up", {Click(2), Press(Qt::Key_Up)}, 1},
        {"home", {Click(2), Press(Qt::Key_Home)}, 0},
        {"end", {Click(1), Press(Qt::Key_End)}, 3},
        {"shift+arrow", {Click(1), Press(Qt::Key_Down, Qt::ShiftModifier)}, 2},
        {"ctrl+arrow moves only the focus", {Click(2), Press(Qt::Key_Down, Qt::ControlModifier)}, 2},
        {"click below the rows", {Click(1), BELOW}, -1},
        {"click below, then a row again", {Click(1), BELOW, Click(3)}, 3},
        // Tab puts the focus on the first row without choosing it; Space chooses it.
        {"tab into the list, space", {TAB_IN, Press(Qt::Key_Space)}, 0},
        {"tab into the list alone chooses nothing", {TAB_IN}, -1},
    };
    return cases;
}

class CSelectionFixture : public CUnitsFixture {
public:
    CSelectionFixture() : CUnitsFixture(Family::Ub) {
        List({Unit(Family::Ub, 1), Unit(Family::Ub, 2), Unit(Family::Ub, 3), Unit(Family::Ub, 4)});
    }
    // Saves with a new name; the MAC of what reached the wire, or nothing. The password
    // prompt is answered when it is expected to open.
    std::optional<QString> SaveReaches(bool promptExpected = true) {
        w->SetControlText(IDC_NAME, "Renamed");
        if (promptExpected)
            Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        Save();
        const auto sent = Sent();
        if (!sent)
            return std::nullopt;
        return QString::fromStdString(MacText(ub::Mac(*sent), true));
    }
};

} // namespace

class SelectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.02); }

    void clicksAndKeysAddressOneUnit() {
        for (const Case& c : Cases()) {
            CSelectionFixture fx;
            for (const Step& s : c.steps)
                Do(fx.w->List(), s);
            const QString expected =
                c.addressed < 0 ? QString() : MacOf(static_cast<std::uint8_t>(c.addressed + 1));
            QVERIFY2(fx.w->ControlText(IDC_MAC) == expected,
                     qPrintable(QString("%1: panel shows %2").arg(c.name, fx.w->ControlText(IDC_MAC))));
            const auto reached = fx.SaveReaches(c.addressed >= 0);
            if (c.addressed < 0) {
                QVERIFY2(!reached, c.name);
                QCOMPARE(fx.rec.Messages(), std::vector<int>{112});
            } else {
                QVERIFY2(reached == expected,
                         qPrintable(QString("%1: save went to %2").arg(c.name, reached.value_or("nothing"))));
                QVERIFY2(fx.rec.Messages().empty(), c.name);
            }
        }
    }

    void searchLeavesThePanelEmpty() {
        CSelectionFixture fx;
        Do(fx.w->List(), Click(2));
        QCOMPARE(fx.w->ControlText(IDC_MAC), MacOf(3));
        SearchNow(*fx.w);
        QCOMPARE(Rows(fx.w->List()), 0);
        QCoreApplication::processEvents();
        QCOMPARE(fx.w->ControlText(IDC_MAC), QString());
        QCOMPARE(fx.w->ControlText(IDC_NAME), QString());
        QCOMPARE(fx.w->SelectedRow(), -1);
    }

    void familySwitchDoesNotFillThePanelFromTheOtherTable() {
        CSelectionFixture fx;
        // UB2 units of an earlier search are still in their table.
        CUnitPeer ub2(Family::Ub2);
        QTest::mouseClick(fx.w->control(IDC_FAMILY_UB2), Qt::LeftButton, {}, QPoint(5, 5));
        SearchNow(*fx.w);
        ub2.NextBroadcast();
        ub2.Reply(Unit(Family::Ub2, 0x21));
        ub2.Reply(Unit(Family::Ub2, 0x22));
        QTRY_COMPARE(Rows(fx.w->List()), 2);
        Do(fx.w->List(), Click(1));
        QCOMPARE(fx.w->ControlText(IDC_MAC), MacOf(0x22));

        QTest::mouseClick(fx.w->control(IDC_FAMILY_UB), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(Rows(fx.w->List()), 0);
        QCOMPARE(fx.w->ControlText(IDC_MAC), QString());
        QCOMPARE(fx.w->ControlText(IDC_RELAY1), QString());
        // The UB shape: the name can be edited, the port too; no record turned them off.
        QVERIFY(fx.w->IsControlEnabled(IDC_NAME));
        QVERIFY(fx.w->IsControlEnabled(IDC_PORT));
        fx.w->SetControlText(IDC_NAME, "typed");
        fx.Save();
        QCOMPARE(fx.rec.Messages(), std::vector<int>{112});
        QVERIFY(!fx.Sent());
    }

    void aReplyKeepsTheHighlightTheUnitAndTheEdits() {
        CSelectionFixture fx;
        Do(fx.w->List(), Click(1));
        fx.w->SetControlText(IDC_NAME, "typed by hand");
        fx.Peer().Reply(Unit(Family::Ub, 9));
        QTRY_COMPARE(Rows(fx.w->List()), 5);
        QVERIFY(RowSelected(fx.w->List(), 1));
        QCOMPARE(fx.w->ControlText(IDC_NAME), QString("typed by hand"));
        // Selecting the same row again is no new choice: the edit stays.
        Do(fx.w->List(), Click(1));
        QCOMPARE(fx.w->ControlText(IDC_NAME), QString("typed by hand"));
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        const auto sent = fx.Sent();
        QVERIFY(sent);
        QCOMPARE(QString::fromStdString(MacText(ub::Mac(*sent), true)), MacOf(2));
        QCOMPARE(QString::fromLatin1(reinterpret_cast<const char*>(sent->data() + ub::NAME)),
                 QString("typed by hand"));
    }

    void aLateReplyOfAnotherFamilyLeavesTheListAlone() {
        // Relay first, then UB: a relay server that answers late must not put its rows under
        // the UB panel, where selecting "row 0" would address a UB unit.
        CSelectionFixture fx;
        fx.relay.Reply(RelayInfo(0x77, {10, 0, 0, 77}, "Relay-0001"));
        QTRY_COMPARE(fx.w->Table(Family::Relay).Count(), 1u);
        QCoreApplication::processEvents();
        QCOMPARE(Rows(fx.w->List()), 4);
        QCOMPARE(Cell(fx.w->List(), 0, 1), QString("Unit-1"));
        Do(fx.w->List(), Click(0));
        QCOMPARE(fx.SaveReaches(), std::optional<QString>(MacOf(1)));
    }

    void aSecondDifferentAnswerMarksTheRowAndASaveAsksFirst() {
        CSelectionFixture fx;
        // Someone else answers with the second unit's MAC and another address.
        CUnitPeer spoofer(Family::Ub, "127.0.0.6");
        Bytes forged = Unit(Family::Ub, 2);
        forged[ub::IP + 3] = 99;
        spoofer.Reply(forged);
        QTreeView* list = fx.w->List();
        QTRY_VERIFY(!CellData(list, 1, 0, Qt::DecorationRole).isNull());
        const QString note = "2 different answers for this MAC";
        QCOMPARE(CellData(list, 1, 3, Qt::ToolTipRole).toString(), note);
        QCOMPARE(CellData(list, 1, 1, Qt::AccessibleDescriptionRole).toString(), note);
        // The row still shows the first answer.
        QCOMPARE(Cell(list, 1, 3), QString("192.168.0.2"));
        QCOMPARE(fx.w->StatusText(),
                 "00:1a:2b:3c:00:02: " + note +
                     ". The list shows the first; another device may be using this MAC address.");
        // The genuine unit answering again from where it did is no second answer.
        fx.Peer().Reply(Unit(Family::Ub, 1));
        QTest::qWait(100);
        QVERIFY(CellData(list, 0, 0, Qt::DecorationRole).isNull());
        QVERIFY(CellData(list, 0, 3, Qt::ToolTipRole).toString().isEmpty());

        std::vector<int> asked;
        bool answer = false;
        SetQuestionSink([&](int id, const QString&) {
            asked.push_back(id);
            return answer;
        });
        Do(list, Click(1));
        QCOMPARE(fx.SaveReaches(false), std::nullopt);
        QCOMPARE(asked, std::vector<int>{173});
        answer = true;
        QCOMPARE(fx.SaveReaches(), std::optional<QString>(MacOf(2)));
        QCOMPARE(asked, (std::vector<int>{173, 173}));
        // An unmarked unit is written to without a question.
        QTRY_VERIFY(fx.w->IsControlEnabled(IDC_SAVE_SETTING));
        SetQuestionSink({});
    }

    // An answer from a MAC no single unit can own is marked as a doubly answered one is,
    // with its own note, and a save or password change to it asks first.
    void anOddMacMarksTheRowAndSavesAskFirst() {
        const std::array<std::uint8_t, 6> macs[] = {
            {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // broadcast
            {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // none
            {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01}, // IPv4 multicast
            {0x33, 0x33, 0x00, 0x00, 0x00, 0x01}, // IPv6 multicast
        };
        const QString note = "This MAC cannot belong to one unit (all zeros, broadcast or multicast)";
        for (const auto& mac : macs) {
            const QString macText = QString::fromStdString(MacText(mac, true));
            CSelectionFixture fx;
            Bytes odd = Unit(Family::Ub, 5);
            std::copy(mac.begin(), mac.end(), odd.begin() + ub::MAC);
            fx.Peer().Reply(odd);
            QTreeView* list = fx.w->List();
            QTRY_COMPARE(Rows(list), 5);
            QVERIFY2(!CellData(list, 4, 0, Qt::DecorationRole).isNull(), qPrintable(macText));
            QCOMPARE(CellData(list, 4, 3, Qt::ToolTipRole).toString(), note);
            QCOMPARE(CellData(list, 4, 1, Qt::AccessibleDescriptionRole).toString(), note);
            for (int i = 0; i < 4; ++i) {
                QVERIFY(CellData(list, i, 0, Qt::DecorationRole).isNull());
                QVERIFY(CellData(list, i, 3, Qt::ToolTipRole).toString().isEmpty());
            }

            std::vector<int> asked;
            QStringList texts;
            bool answer = false;
            SetQuestionSink([&](int id, const QString& text) {
                asked.push_back(id);
                texts << text;
                return answer;
            });
            Do(list, Click(4));
            QCOMPARE(fx.SaveReaches(false), std::nullopt);
            QCOMPARE(asked, std::vector<int>{271});
            QVERIFY2(texts.front().startsWith(macText + " cannot be the MAC address of one unit"),
                     qPrintable(texts.front()));
            // Change Password asks the same, and a No opens no dialog.
            QTest::mouseClick(fx.w->control(IDC_CHANGE_PASSWORD), Qt::LeftButton);
            QCOMPARE(asked, (std::vector<int>{271, 271}));
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            answer = true;
            QCOMPARE(fx.SaveReaches(), std::optional<QString>(macText));
            QCOMPARE(asked, (std::vector<int>{271, 271, 271}));
            SetQuestionSink({});
        }
    }

    void anErasedNameIsEmptyInTheListAndThePanel() {
        CUnitsFixture fx(Family::Ub);
        Bytes erased = Unit(Family::Ub, 5);
        std::fill_n(erased.begin() + ub::NAME, ub::NAME_SIZE, 0xFF);
        fx.List({erased});
        QCOMPARE(Cell(fx.w->List(), 0, 1), QString());
        fx.Select(0);
        QCOMPARE(fx.w->ControlText(IDC_NAME), QString());
        QCOMPARE(Cell(fx.w->List(), 0, 1), QString());
    }
};

QTEST_MAIN(SelectionTest)
#include "selection_tests.moc"
