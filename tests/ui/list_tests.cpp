// Working with many units in the list: sorting by a column's title, the filter field, and
// copying rows or a unit's addresses, with real clicks and keys. Units answer over real UDP.
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "gui/parts/device_list.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace orv;
using namespace orvtest;

namespace {

// Three relay servers, in arrival order: their addresses sort differently as numbers and
// as text, their MACs differently from their arrival, their names differently by case.
std::vector<Bytes> Units() {
    return {RelayInfo(0x30, {10, 0, 0, 10}, "beta"), RelayInfo(0x10, {10, 0, 0, 9}, "Alpha"),
            RelayInfo(0x20, {10, 0, 0, 100}, "gamma")};
}

// Starts a test with three listed units in arrival order: beta is 1, Alpha is 2, gamma is 3. The
// row numbers and expected names in the tests depend on this start. Units that answer later are
// sent with relay.Reply and arrive through the event loop.
class CListFixture : public CUnitsFixture {
public:
    CListFixture() : CUnitsFixture(Family::Relay) {
        List(Units());
        // The window has to be active before keys and focus mean anything, because the tests send
        // shortcuts and check which widget has the focus.
        ShowActive(*w);
    }
    QTreeView* list() { return w->List(); }
    // The visible rows' texts in one column, top to bottom.
    QStringList Column(int column) {
        // Reads through the view's rows, so the result reflects the current sort and filter, not
        // the order in which the units are stored.
        QStringList texts;
        for (int i = 0; i < Rows(list()); ++i)
            texts << Cell(list(), i, column);
        return texts;
    }
    // Clicks the middle of a column's title as a user would. The tests count on the first click
    // sorting ascending and a second one on the same title reversing it.
    void ClickTitle(int column) {
        QHeaderView* header = list()->header();
        // The section position is relative to the header's viewport, which is also the widget that
        // gets the click, so a scrolled header still maps to the right title.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // Replaces the filter instead of adding to it: Ctrl+A and Delete empty the field before the
    // new keys. With an empty text no keys follow, and the field simply stays empty.
    void TypeFilter(const QString& text) {
        auto* filter = w->controlAs<QLineEdit>(IDC_FILTER);
        filter->setFocus();
        QTest::keyClick(filter, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(filter, Qt::Key_Delete);
        QTest::keyClicks(filter, text);
    }
};

// Runs `use` on the popup menu once it is open (a menu runs its own event loop).
void WhenMenuOpens(std::function<void(QMenu&)> use) {
    // Must be armed before the key press that opens the menu, since that press does not return
    // until the menu's own loop ends. The timer has no parent and outlives this function, so it
    // deletes itself below.
    auto* poll = new QTimer;
    // Shared, because the lambda outlives this function and is copied into the connection. With a
    // tick every 10 ms, the 200th one without a menu gives up after about two seconds; `use` then
    // never runs, and the test fails on its own check instead of polling on.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, use] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            use(*menu);
            // Ends the menu's loop, so that the key press that opened it can return to the test.
            menu->close();
        } else if (++*tries < 200) {
            return;
        }
        // Deletion is deferred because this code runs inside the timer's own signal. Stopping the
        // timer keeps it from ticking again before it is deleted.
        poll->deleteLater();
        poll->stop();
    });
    poll->start(10);
}

// Triggers the menu entry `text`, looking into submenus too.
void Choose(QMenu& menu, const QString& text) {
    // The text must match exactly. An entry that is not there triggers nothing and reports
    // nothing, so the caller has to check the effect. An entry that opens a submenu is searched,
    // not triggered itself.
    for (QAction* a : menu.actions()) {
        if (a->menu())
            Choose(*a->menu(), text);
        else if (a->text() == text)
            a->trigger();
    }
}

} // namespace

class ListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.02); }

    // Column numbers follow the list's titles: 0 is N0, 1 Name, 2 Mac and 3 IP. The expected names
    // are the Name column read from top to bottom after the clicks.
    void titleClicksSortByValue_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("arrival") << 0 << 0 << QStringList{"beta", "Alpha", "gamma"};
        // 9 < 10 < 100 gives Alpha, beta, gamma, whereas comparing text would give beta, gamma,
        // Alpha.
        QTest::newRow("IP numerically") << 3 << 1 << QStringList{"Alpha", "beta", "gamma"};
        QTest::newRow("IP descending") << 3 << 2 << QStringList{"gamma", "beta", "Alpha"};
        // The last MAC bytes 10, 20 and 30 belong to Alpha, gamma and beta, an order that neither
        // arrival nor address would produce.
        QTest::newRow("MAC by value") << 2 << 1 << QStringList{"Alpha", "gamma", "beta"};
        QTest::newRow("name ignoring case") << 1 << 1 << QStringList{"Alpha", "beta", "gamma"};
    }
    void titleClicksSortByValue() {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, names);
        CListFixture fx;
        for (int i = 0; i < clicks; ++i)
            fx.ClickTitle(column);
        QCOMPARE(fx.Column(1), names);
        // Each row keeps its unit's arrival number.
        for (int i = 0; i < 3; ++i) {
            // The number must travel with its unit and not be handed out again by position. For
            // gamma the index in arrival order is 2, so its first cell must read "3" wherever the
            // row has moved.
            QCOMPARE(
                Cell(fx.list(), i, 0),
                QString::number(QStringList{"beta", "Alpha", "gamma"}.indexOf(Cell(fx.list(), i, 1)) + 1));
        }
        // Back to arrival order from the first column's title.
        if (column != 0) {
            // Skipped for the arrival case, where no title was clicked and there is no other order
            // to come back from.
            fx.ClickTitle(0);
            QCOMPARE(fx.Column(1), (QStringList{"beta", "Alpha", "gamma"}));
        }
    }

    // Follows one selected unit through a sort, a late answer and a return to arrival order. The
    // selection belongs to the unit, not to the row number it happened to have.
    void sortingKeepsTheSelectedUnitAndNewRowsFindTheirPlace() {
        CListFixture fx;
        CZRDetectorDlg& w = *fx.w;
        QTest::mouseClick(fx.list()->viewport(), Qt::LeftButton, {}, RowRect(fx.list(), 0).center()); // beta
        QCOMPARE(w.ControlText(IDC_NAME), QStringLiteral("beta"));
        fx.ClickTitle(3);
        // Sorting by IP moves beta from row 0 to row 1, behind Alpha's 10.0.0.9. A selection kept
        // by position would now be on Alpha.
        QCOMPARE(CurrentCell(fx.list(), 1), QStringLiteral("beta"));
        QCOMPARE(SelectedRowCount(fx.list()), 1);
        // SelectedRow counts in arrival order and not in display order: beta is 0 here although it
        // is shown in the second row.
        QCOMPARE(w.SelectedRow(), 0); // still the first unit that answered
        QCOMPARE(w.ControlText(IDC_NAME), QStringLiteral("beta"));
        // A late answer goes where the order puts it.
        fx.relay.Reply(RelayInfo(0x40, {10, 0, 0, 50}, "delta"));
        // The reply travels over UDP and is handled in the event loop, so the row count has to be
        // waited for.
        QTRY_COMPARE(Rows(fx.list()), 4);
        QCOMPARE(fx.Column(1), (QStringList{"Alpha", "beta", "delta", "gamma"}));
        QCOMPARE(CurrentCell(fx.list(), 1), QStringLiteral("beta"));
        // Keyboard users sort from the list's menu (Shift+F10, or the menu key).
        WhenMenuOpens([](QMenu& menu) { Choose(menu, QStringLiteral("Arrival (N0)")); });
        QTest::keyClick(fx.list(), Qt::Key_F10, Qt::ShiftModifier);
        // In arrival order delta comes last, since it was the fourth to answer.
        QTRY_COMPARE(fx.Column(1), (QStringList{"beta", "Alpha", "gamma", "delta"}));
    }

    void filterNarrowsByNameMacOrAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name, any case") << "ALP" << QStringList{"Alpha"};
        QTest::newRow("MAC as shown") << "00:1a:2b:3c:4d:20" << QStringList{"gamma"};
        // The shown form has colons and lower-case letters, so this match needs both the
        // separators and the case to be ignored.
        QTest::newRow("MAC without separators") << "001A2B3C4D20" << QStringList{"gamma"};
        QTest::newRow("part of an address") << "10.0.0.1" << QStringList{"beta", "gamma"};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
        QTest::newRow("emptied again") << "" << QStringList{"beta", "Alpha", "gamma"};
    }
    void filterNarrowsByNameMacOrAddress() {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        CListFixture fx;
        // All three names contain an "a", so this hides nothing. It puts text in the field first,
        // so that the empty case really goes from a filter to none.
        fx.TypeFilter(QStringLiteral("a"));
        fx.TypeFilter(typed);
        QCOMPARE(fx.Column(1), names);
        // A unit answering later is filtered as it comes.
        fx.relay.Reply(RelayInfo(0x40, {10, 0, 0, 50}, "Alphabet"));
        // UnitCount includes units the filter hides. Waiting for visible rows would not work here,
        // because with "zzz" their number stays at zero.
        QTRY_COMPARE(fx.w->DeviceList().UnitCount(), 4);
        QCOMPARE(fx.Column(1).contains(QStringLiteral("Alphabet")),
                 typed.isEmpty() || typed == QStringLiteral("ALP"));
    }

    // A unit the list no longer shows must not stay selected, or the panel would go on showing
    // settings of a unit the user cannot see.
    void filterHidingTheSelectedUnitEmptiesThePanel() {
        CListFixture fx;
        CZRDetectorDlg& w = *fx.w;
        QTest::mouseClick(fx.list()->viewport(), Qt::LeftButton, {}, RowRect(fx.list(), 1).center());
        QCOMPARE(w.ControlText(IDC_NAME), QStringLiteral("Alpha"));
        fx.TypeFilter(QStringLiteral("alpha"));
        // Alpha is now the one visible row, at view row 0, but its index in arrival order is still
        // 1.
        QCOMPARE(w.SelectedRow(), 1); // still shown: still selected
        QCOMPARE(w.ControlText(IDC_NAME), QStringLiteral("Alpha"));
        fx.TypeFilter(QStringLiteral("gam"));
        // -1 stands for no selected unit. The panel's fields must be emptied together with the
        // selection.
        QCOMPARE(w.SelectedRow(), -1);
        QVERIFY((SelectedRowCount(fx.list()) == 0));
        QCOMPARE(w.ControlText(IDC_NAME), QString());
        QCOMPARE(w.ControlText(IDC_MAC), QString());
    }

    void ctrlCCopiesTheSelectedRowsWithTheirTitles() {
        CListFixture fx;
        // Clears what an earlier test or program left, so that old text cannot satisfy the
        // comparison.
        QApplication::clipboard()->clear();
        QTest::mouseClick(fx.list()->viewport(), Qt::LeftButton, {}, RowRect(fx.list(), 0).center());
        // The Ctrl click adds the third row to the selection and leaves Alpha between them out, so
        // the copy has to skip a row.
        QTest::mouseClick(fx.list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          RowRect(fx.list(), 2).center());
        QTest::keyClick(fx.list(), Qt::Key_C, Qt::ControlModifier);
        // Cells are separated by tabs, and each line ends with a newline, the last one included.
        // The rows keep their arrival numbers 1 and 3; they are not renumbered for the copy.
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("N0\tName\tMac\tIP\tNetmask\tGateway\tDHCP\n"
                                "1\tbeta\t00:1a:2b:3c:4d:30\t10.0.0.10\t255.255.255.0\t192.168.0.1\t0\n"
                                "3\tgamma\t00:1a:2b:3c:4d:20\t10.0.0.100\t255.255.255.0\t192.168.0.1\t0\n"));
    }

    void contextMenuCopiesTheUnitsMacOrAddress_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("copied");
        QTest::newRow("MAC") << "Copy MAC address"
                             << "00:1a:2b:3c:4d:10";
        QTest::newRow("IP") << "Copy IP address"
                            << "10.0.0.9";
    }
    void contextMenuCopiesTheUnitsMacOrAddress() {
        QFETCH(QString, entry);
        QFETCH(QString, copied);
        CListFixture fx;
        QApplication::clipboard()->clear();
        WhenMenuOpens([entry](QMenu& menu) { Choose(menu, entry); });
        // Alpha made current by a click, the menu opened from the keyboard.
        const QPoint alpha = RowRect(fx.list(), 1).center();
        QTest::mouseClick(fx.list()->viewport(), Qt::LeftButton, {}, alpha);
        QTest::keyClick(fx.list(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::clipboard()->text(), copied);
    }

    // Units alike from the factory share an address; one may have this PC's. Their rows
    // say so (icon, tooltip, screen reader), the status line counts them, and the menu
    // narrows the list to them. The cells keep what the units report.
    void addressConflictsAreFlaggedCountedAndFiltered() {
        CListFixture fx;
        // Same address as beta but a different MAC, so this becomes a row of its own and puts both
        // units in conflict.
        fx.relay.Reply(RelayInfo(0x40, {10, 0, 0, 10}, "beta-twin"));
        fx.relay.Reply(RelayInfo(0x50, {127, 0, 0, 1}, "on-the-pc"));
        QTRY_COMPARE(Rows(fx.list()), 5);
        const QString shared = "Another listed unit also reports 10.0.0.10: give one of them another address";
        const QString pc = "127.0.0.1 is this PC's own address: give the unit another one";
        // In arrival order. The conflict is mutual, so beta in row 0 gets the same text as
        // beta-twin in row 3, though beta was listed first without one.
        const QStringList expected = {shared, QString(), QString(), shared, pc};
        for (int row = 0; row < 5; ++row) {
            // The three checks read different columns: the tooltip on the IP cell, the screen
            // reader's description on the name and the icon on the number.
            QCOMPARE(CellData(fx.list(), row, 3, Qt::ToolTipRole).toString(), expected[row]);
            QCOMPARE(CellData(fx.list(), row, 1, Qt::AccessibleDescriptionRole).toString(), expected[row]);
            // Ties the icon to the text in both directions: a row without a warning must have no
            // icon, and a row with one must have it.
            QCOMPARE(CellData(fx.list(), row, 0, Qt::DecorationRole).isNull(), expected[row].isEmpty());
        }
        QCOMPARE(Cell(fx.list(), 3, 3), QStringLiteral("10.0.0.10"));
        // Counts the units involved, not the addresses: beta, beta-twin and on-the-pc make three,
        // although just two addresses are in conflict.
        QTRY_COMPARE(fx.w->ActivityText(), QStringLiteral("5 units, 3 address conflicts"));

        // From the keyboard: Shift+F10, then the entry; and back.
        for (const QStringList& names : {QStringList{"beta", "beta-twin", "on-the-pc"},
                                         QStringList{"beta", "Alpha", "gamma", "beta-twin", "on-the-pc"}}) {
            // The same entry switches the view on and off again. The first pass narrows five rows
            // to the three flagged ones; the second brings all five back.
            WhenMenuOpens([](QMenu& menu) { Choose(menu, QStringLiteral("Show flagged units only")); });
            fx.list()->setFocus();
            QTest::keyClick(fx.list(), Qt::Key_F10, Qt::ShiftModifier);
            QTRY_COMPARE(fx.Column(1), names);
        }
    }

    // Answers that come while only flagged units show: a new unit is shown as it is flagged,
    // and one listed before shows once a newcomer shares its address.
    void theFlaggedViewFollowsTheAnswersAsTheyCome() {
        CListFixture fx;
        QTRY_COMPARE(Rows(fx.list()), 3);
        WhenMenuOpens([](QMenu& menu) { Choose(menu, QStringLiteral("Show flagged units only")); });
        fx.list()->setFocus();
        QTest::keyClick(fx.list(), Qt::Key_F10, Qt::ShiftModifier);
        // No unit is in conflict yet, so the view is empty. That is the state the next two answers
        // have to fill.
        QTRY_COMPARE(Rows(fx.list()), 0);
        fx.relay.Reply(RelayInfo(0x50, {127, 0, 0, 1}, "on-the-pc"));
        QTRY_COMPARE(fx.Column(1), QStringList{"on-the-pc"});
        fx.relay.Reply(RelayInfo(0x40, {10, 0, 0, 10}, "beta-twin"));
        // One answer adds two rows: beta-twin itself, and beta, which was hidden until its address
        // was shared. beta returns to its arrival position ahead of the others.
        QTRY_COMPARE(fx.Column(1), (QStringList{"beta", "on-the-pc", "beta-twin"}));
        QTRY_COMPARE(fx.w->ActivityText(), QStringLiteral("5 units, 3 address conflicts"));
    }

    void aSelectedUnitTheFlaggedViewHidesIsNoLongerAddressed() {
        CListFixture fx;
        fx.relay.Reply(RelayInfo(0x40, {10, 0, 0, 10}, "beta-twin"));
        QTRY_COMPARE(Rows(fx.list()), 4);
        QTest::mouseClick(fx.list()->viewport(), Qt::LeftButton, {}, RowRect(fx.list(), 1).center()); // Alpha
        QCOMPARE(fx.w->ControlText(IDC_NAME), QStringLiteral("Alpha"));
        WhenMenuOpens([](QMenu& menu) { Choose(menu, QStringLiteral("Show flagged units only")); });
        QTest::keyClick(fx.list(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_COMPARE(fx.Column(1), (QStringList{"beta", "beta-twin"}));
        QCOMPARE(SelectedRowCount(fx.list()), 0);
        QCOMPARE(fx.w->ControlText(IDC_NAME), QString());
    }

    // The export writes what the list shows (its order, its filter) or every family's
    // units in arrival order; a cell a spreadsheet would run as a formula is defused in
    // CSV, not in JSON.
    void exportWritesTheRowsShownOrEveryUnit_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("count");
        // The CSV lines end with CR and LF, while the JSON text further down has bare newlines.
        const QString header = QStringLiteral("no,family,name,mac,ip,netmask,gateway,dhcp\r\n");
        // The MAC argument is put in digit by digit, so 20 gives the ending "20", which is the
        // unit made with byte 0x20.
        auto row = [](int no, const char* name, int mac, const char* ip) {
            return QStringLiteral("%1,relay,%2,00:1a:2b:3c:4d:%3,%4,255.255.255.0,192.168.0.1,0\r\n")
                .arg(no)
                .arg(QLatin1String(name))
                .arg(mac)
                .arg(QLatin1String(ip));
        };
        // The filter leaves gamma and beta, and descending addresses put 100 before 10. The "no"
        // column therefore reads 3, 1: arrival numbers, not line numbers.
        QTest::newRow("CSV, rows shown in their order")
            << "units.csv" << false << "10.0.0.1"
            << header + row(3, "gamma", 20, "10.0.0.100") + row(1, "beta", 30, "10.0.0.10") << 2;
        // With `all` set, the sort and the filter are both ignored: four rows in arrival order,
        // although the filter matches two of them. The leading apostrophe makes a spreadsheet take
        // =1+2 as text.
        QTest::newRow("CSV, every unit, formula defused")
            << "all.csv" << true << "10.0.0.1"
            << header + row(1, "beta", 30, "10.0.0.10") + row(2, "Alpha", 10, "10.0.0.9") +
                   row(3, "gamma", 20, "10.0.0.100") + row(4, "'=1+2", 40, "10.0.0.50")
            << 4;
        // The filter "=1" matches the fourth unit by its name. The values are all written as JSON
        // strings, including the number and the DHCP flag.
        QTest::newRow("JSON, the formula as it is")
            << "units.json" << false << "=1"
            << QStringLiteral("[\n  {\"no\": \"4\", \"family\": \"relay\", \"name\": \"=1+2\", \"mac\": "
                              "\"00:1a:2b:3c:4d:40\", \"ip\": \"10.0.0.50\", \"netmask\": \"255.255.255.0\", "
                              "\"gateway\": \"192.168.0.1\", \"dhcp\": \"0\"}\n]\n")
            << 1;
    }
    void exportWritesTheRowsShownOrEveryUnit() {
        QFETCH(QString, file);
        QFETCH(bool, all);
        QFETCH(QString, filter);
        QFETCH(QString, content);
        QFETCH(int, count);
        CListFixture fx;
        fx.relay.Reply(RelayInfo(0x40, {10, 0, 0, 50}, "=1+2"));
        QTRY_COMPARE(Rows(fx.list()), 4);
        // Sort and filter are set for each case, the ones with `all` included. Without them a full
        // export could not show that it ignores both.
        fx.ClickTitle(3);
        fx.ClickTitle(3); // by IP, descending
        fx.TypeFilter(filter);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        fx.w->ExportList(path, all);
        QFile out(path);
        // Opened without text mode, so the line endings are compared exactly as they were written.
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(out.readAll()), content);
        QCOMPARE(fx.w->StatusText(), QStringLiteral("%1 units exported to %2").arg(count).arg(path));
    }

    // Names a unit may carry, and what a spreadsheet gets of them from Ctrl+C and from the
    // CSV export: text, never a formula, and never more cells or rows than the list has.
    void hostileNamesStayOneTextCellInSpreadsheets() {
        // The two expectations differ because the clipboard turns tabs and line breaks into
        // spaces, while the CSV file keeps them and quotes the cell when it holds a line break.
        struct Name {
            const char* sent;
            const char* copied;   // the Name cell on the clipboard
            const char* exported; // the name cell in the CSV file
        };
        // The apostrophe depends on the first character after any leading white space: "
        // -1+cmd..." gets one and "  plain" does not. It goes in front of that white space, so
        // "\t=2" becomes an apostrophe, the tab and then "=2". A tab alone does not make the CSV
        // cell quoted.
        const Name names[] = {
            {"=1+1", "'=1+1", "'=1+1"},
            {" -1+cmd|'/C calc'!A0", "' -1+cmd|'/C calc'!A0", "' -1+cmd|'/C calc'!A0"},
            {"-1+cmd|'/C calc'!A0", "'-1+cmd|'/C calc'!A0", "'-1+cmd|'/C calc'!A0"},
            {"@SUM(A1)", "'@SUM(A1)", "'@SUM(A1)"},
            {"+49 30", "'+49 30", "'+49 30"},
            {"\t=2", "' =2", "'\t=2"},
            {"\r=3", "' =3", "\"'\r=3\""},
            {"a\tb", "a b", "a\tb"},
            {"two\nlines", "two lines", "\"two\nlines\""},
            {"  plain", "  plain", "  plain"},
        };
        CUnitsFixture fx(Family::Ub);
        std::vector<Bytes> units;
        // The index goes into both the MAC and the address, so the units stay distinct and are not
        // in conflict. It also lets a row be traced back to its name.
        for (std::uint8_t i = 0; i < std::size(names); ++i)
            units.push_back(
                DeviceFind(Family::Ub, 0x10 + i, {10, 0, 0, std::uint8_t(10 + i)}, names[i].sent));
        fx.List(units);
        ShowActive(*fx.w);
        QTreeView* list = fx.w->List();
        list->setFocus();
        QApplication::clipboard()->clear();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
        // Ten names give 12 parts: the titles, ten rows, and the empty text after the last
        // newline. A line break left in a name would raise that number.
        QCOMPARE(lines.size(), int(std::size(names)) + 2); // the titles, the rows, the end
        QVERIFY(lines.last().isEmpty());
        const int columns = int(lines.first().split(QLatin1Char('\t')).size());
        QCOMPARE(lines.first().split(QLatin1Char('\t')).at(1), QStringLiteral("Name"));
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const QStringList cells = lines[int(i) + 1].split(QLatin1Char('\t'));
            // A tab left in a name would give its row one cell more than the titles have and shift
            // the cells after it.
            QCOMPARE(cells.size(), columns);
            QCOMPARE(cells.at(1), QString::fromUtf8(names[i].copied));
            // The byte is written with two hexadecimal digits: the last name, with i = 9, has 0x19
            // and so ends in ":19".
            QCOMPARE(cells.at(2), QStringLiteral("00:1a:2b:3c:00:%1").arg(0x10 + i, 2, 16, QLatin1Char('0')));
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("units.csv"));
        fx.w->ExportList(path, false);
        QFile out(path);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(out.readAll());
        for (std::size_t i = 0; i < std::size(names); ++i) {
            // Searches the whole text instead of splitting it into lines, since a quoted name may
            // itself contain a line break. The line ending in front and the comma after the MAC
            // pin the cell to its place in the row.
            const QString row = QStringLiteral("\r\n%1,ub,%2,00:1a:2b:3c:00:%3,")
                                    .arg(i + 1)
                                    .arg(QString::fromUtf8(names[i].exported))
                                    .arg(0x10 + i, 2, 16, QLatin1Char('0'));
            QVERIFY2(csv.contains(row), qPrintable(row + QStringLiteral(" in ") + csv));
        }
    }

    void anExportThatCannotBeWrittenSaysWhy() {
        CListFixture fx;
        // The directory does not exist, so the file cannot be opened for writing.
        fx.w->ExportList(QStringLiteral("/nonexistent-dir/units.csv"), false);
        QCOMPARE(fx.rec.Messages(), std::vector<int>{225});
        // The start and the end of the message are checked separately. The reason between them is
        // left out of the comparison because its wording depends on the system.
        QVERIFY(fx.rec.MessageTexts().front().startsWith(
            QStringLiteral("The list could not be saved to /nonexistent-dir/units.csv: ")));
        QVERIFY(fx.rec.MessageTexts().front().endsWith(
            QStringLiteral(". Choose another place, then export again.")));
    }

    // The list against a list saved earlier (the window's own export, edited as the site
    // changed): the new and the changed row are marked with what changed, the missing unit is
    // named in a list the keyboard reaches, and a file that is no list says where it is wrong.
    void compareWithASavedListMarksRowsAndNamesTheMissing() {
        CListFixture fx;
        bool offered = false;
        // Just looks for the entry and lets the menu close again; the comparison is called with a
        // path further down. `offered` is captured by reference, so the test waits for the result
        // while it is still in scope.
        WhenMenuOpens([&](QMenu& menu) {
            for (QAction* a : menu.actions())
                offered |= a->text() == QStringLiteral("Compare with a saved list...");
        });
        QTest::mouseClick(fx.list()->viewport(), Qt::LeftButton, {}, RowRect(fx.list(), 0).center());
        QTest::keyClick(fx.list(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(offered);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.json"));
        fx.w->ExportList(path, false);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString saved = QString::fromUtf8(file.readAll());
        file.close();
        // Since then: Alpha (MAC ...:10) replaced the unit ...:11, gamma got another address.
        QVERIFY(saved.contains(QStringLiteral("00:1a:2b:3c:4d:10")));
        // Replacing a text that is not there changes nothing, which is why its presence was
        // checked first. With a changed MAC the saved entry is a different unit, although its name
        // and address are still Alpha's.
        saved.replace(QStringLiteral("00:1a:2b:3c:4d:10"), QStringLiteral("00:1a:2b:3c:4d:11"));
        // The quotes in the pattern make it match a whole JSON value and not part of a longer one.
        saved.replace(QStringLiteral("\"10.0.0.100\""), QStringLiteral("\"10.0.0.101\""));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(saved.toUtf8());
        file.close();

        fx.w->CompareWithSavedList(path);
        // Units are matched by MAC. Alpha counts twice, as new with ...:10 and as missing with
        // ...:11, gamma counts as changed, and beta is the same in both and is not mentioned.
        QCOMPARE(fx.w->StatusText(),
                 QStringLiteral("Compared with %1: 1 new, 1 missing, 1 changed.").arg(path));
        const QAbstractItemModel* model = fx.list()->model();
        QCOMPARE(fx.Column(1), (QStringList{"beta", "Alpha", "gamma"}));
        // Reads the model anew at each call, so the same lambda also serves the checks after the
        // change of language.
        const auto role = [&](int row, int r) { return model->data(model->index(row, 0), r); };
        // beta is unchanged, and an unmarked row gives no value at all for the icon or the
        // tooltip.
        QVERIFY(!role(0, Qt::DecorationRole).isValid());
        QVERIFY(!role(0, Qt::ToolTipRole).isValid());
        QCOMPARE(role(1, Qt::ToolTipRole).toString(), QStringLiteral("New: not in the saved list."));
        QCOMPARE(role(1, Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("New: not in the saved list."));
        QVERIFY(role(1, Qt::DecorationRole).isValid());
        // The saved value stands before the arrow and the current one after it.
        QCOMPARE(role(2, Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Changed since the saved list:\nip: 10.0.0.101 -> 10.0.0.100"));
        QVERIFY(role(2, Qt::DecorationRole).isValid());

        auto* missing = fx.w->findChild<QDialog*>(QStringLiteral("missingUnits"));
        QVERIFY(missing);
        QTRY_VERIFY(missing->isVisible());
        auto* units = missing->findChild<QListWidget*>();
        QVERIFY(units);
        QCOMPARE(units->accessibleName(), QStringLiteral("Missing units"));
        QCOMPARE(units->count(), 1);
        // A missing unit did not answer, so its name and address can come from the saved file
        // alone.
        QCOMPARE(units->item(0)->text(), QStringLiteral("00:1a:2b:3c:4d:11  Alpha  10.0.0.9"));
        QCOMPARE(missing->findChild<QLabel*>()->text(),
                 QStringLiteral("1 of the 3 saved Orvanta RL Server units did not answer this search:"));
        // The list itself must have the focus, so that a keyboard or screen reader user lands on
        // the units. The cast gives QCOMPARE two operands of the same type.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(units));
        QTest::keyClick(units, Qt::Key_Escape);
        // Closing hides the dialog and does not destroy it. The pointers `missing` and `units` are
        // used again below and depend on that.
        QTRY_VERIFY(!missing->isVisible());

        // In Korean, the same marks and the same list, in its words.
        {
            // A failing QCOMPARE returns from the test at once. The destructor puts English back
            // in that case too; otherwise the language would carry over into the checks of later
            // tests.
            struct CEnglishAgain {
                ~CEnglishAgain() { SetUiLanguage(UiLanguage::English); }
            } englishAgain;
            SetUiLanguage(UiLanguage::Korean);
            // Compares the same file again after the switch. The checks below expect the marks and
            // the reopened dialog in Korean.
            fx.w->CompareWithSavedList(path);
            QCOMPARE(role(1, Qt::AccessibleDescriptionRole).toString(),
                     QString::fromUtf8("새 장비: 저장한 목록에 없습니다."));
            QCOMPARE(role(2, Qt::ToolTipRole).toString(),
                     QString::fromUtf8("저장한 목록 이후 바뀜:\nip: 10.0.0.101 -> 10.0.0.100"));
            QTRY_VERIFY(missing->isVisible());
            QCOMPARE(units->accessibleName(), QString::fromUtf8("없어진 장비"));
            QCOMPARE(missing->findChild<QLabel*>()->text(),
                     QString::fromUtf8(
                         "저장한 Orvanta RL™ 서버 장비 3대 중 1대가 이번 검색에 응답하지 않았습니다:"));
            QTest::keyClick(units, Qt::Key_Escape);
            QTRY_VERIFY(!missing->isVisible());
        }

        // The marked rows count as flagged: the keyboard's "flagged only" keeps them alone.
        ShowActive(*fx.w);
        fx.list()->setFocus();
        WhenMenuOpens([](QMenu& menu) { Choose(menu, QStringLiteral("Show flagged units only")); });
        QTest::keyClick(fx.list(), Qt::Key_F10, Qt::ShiftModifier);
        // Neither unit has an address conflict, so it is the marks of the comparison that keep
        // them in view. beta has no mark and is hidden.
        QTRY_COMPARE(fx.Column(1), (QStringList{"Alpha", "gamma"}));

        const QString broken = dir.filePath(QStringLiteral("broken.json"));
        QFile out(broken);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[{\"family\": \"relay\",\n  \"mac\" \"00:1a:2b:3c:4d:10\"}]");
        out.close();
        fx.w->CompareWithSavedList(broken);
        QCOMPARE(fx.rec.Messages(), std::vector<int>{385});
        QCOMPARE(
            fx.rec.MessageTexts().front(),
            QStringLiteral("%1 cannot be compared with the list: line 2, column 9 is not well-formed JSON. "
                           "Export the list again, or mend the file there.")
                .arg(broken));
    }
};

QTEST_MAIN(ListTest)
#include "list_tests.moc"
