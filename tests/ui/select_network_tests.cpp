// The select-adapter dialog: the adapter table, the pre-selected stored adapter, what OK
// stores, and the main window's sockets moving to the chosen address.
#include "gui/control_ids.h"
#include "gui/dialogs/select_network_dlg.h"
#include "gui/dialogs/select_network_template.h"
#include "gui/main_window/main_window.h"
#include "platform/adapter_watch.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace orv;
using namespace orvtest;

namespace {

// Drives the adapter dialog with mouse and key events and checks what ends up in the profile entry
// for the adapter address. A test first puts its adapter list and stored address in place, then
// builds the dialog or the main window, since both are read from there. Where the dialog runs
// modally, the checks are queued through WhenModal before the blocking call and run inside it; the
// result and the stored address are compared once it returns. The adapter override, the language
// and the profile entry are shared by the tests, so init and cleanup reset them.
AdapterInfo Adapter(const std::string& description, const std::string& address,
                    std::vector<std::uint8_t> hw = {}) {
    return {description, address, std::move(hw)};
}

// Reads the entry directly instead of asking the dialog, so a check after the modal run sees what
// was really written.
QString StoredIp() {
    return ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP);
}
void StoreIp(const QString& ip) {
    WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, ip);
}

// The row must exist: topLevelItem gives null for an index out of range.
QStringList RowTexts(QTreeWidget* list, int row) {
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->topLevelItem(row)->text(c);
    return out;
}

// visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the list
// widget. The row has to be scrolled into view.
void ClickRow(QTreeWidget* list, int row) {
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void ClickBelowRows(QTreeWidget* list) {
    const QRect last = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1));
    // Two row heights under the last row: with rows 20 high and a last bottom of 39, the click
    // lands at y = 79. The list needs at least one row to measure from.
    const QPoint below(20, last.bottom() + 2 * last.height());
    // A failed check returns from this helper only; the caller goes on without the click.
    QVERIFY(below.y() < list->viewport()->height());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
}

void Click(CDialogBase* dlg, int id) {
    QTest::mouseClick(dlg->control(id), Qt::LeftButton);
}

bool NoWindowOpen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return false;
    return true;
}

// Runs `act` on the dialog once it is the active modal window, then makes sure the modal
// run ends even when a check inside `act` failed.
void WhenModal(std::function<void(CSelectnetworkDlg*)> act) {
    // The zero timer fires only when an event loop runs, which is the dialog's own modal loop, so
    // WhenModal has to be called before the dialog opens. The lambda copies act because this
    // function has returned by then; what act captures by reference must outlive the modal run.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<CSelectnetworkDlg*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        if (QTest::qWaitForWindowExposed(dlg))
            act(dlg);
        // A failed QVERIFY leaves act but not the dialog, and the blocking call would then never
        // return. A dialog that act already closed is left alone, so its own result stands.
        if (dlg->isVisible())
            dlg->reject();
    });
}

const std::vector<std::uint8_t> MAC_A = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

} // namespace

// Qt Test runs init and cleanup around each test function, and again for each row that a matching
// _data slot supplies.
class SelectNetworkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.01); }
    void init() {
        // One test switches to Korean and several store an address; without this reset the outcome
        // would depend on the order of the tests.
        SetUiLanguage(UiLanguage::English);
        StoreIp(QString());
    }
    void cleanup() {
        SetAdapterQueryOverride({});
        // Retries while processing events, so a window still closing gets time to go before the
        // next test looks for the active modal one.
        QTRY_VERIFY(NoWindowOpen());
    }

    void tableShowsFourColumnsAndOneRowPerAdapter() {
        UseAdapters(
            {Adapter("LAN Adapter", "192.168.0.3", MAC_A), Adapter("Wireless", "0.0.0.0"),
             Adapter("Docking Station", "10.0.0.5", {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0x02})});
        CSelectnetworkDlg dlg;
        // Called directly, so the table is filled without a modal loop.
        dlg.OnInitDialog();
        QCOMPARE(dlg.TemplateId(), 132);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Select Network Adapter"));
        QTreeWidget* list = dlg.List();
        QCOMPARE(list->columnCount(), 4);
        const QStringList titles{"N0", "Name", "IP", "Mac"};
        const int widths[] = {50, 320, 116, 130};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(list->headerItem()->text(c), titles[c]);
            QCOMPARE(list->columnWidth(c), widths[c]);
        }
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(RowTexts(list, 0), (QStringList{"1", "LAN Adapter", "192.168.0.3", "00:1A:2B:3C:4D:5E"}));
        QCOMPARE(RowTexts(list, 1), (QStringList{"2", "Wireless", "0.0.0.0", ""}));
        QCOMPARE(RowTexts(list, 2),
                 (QStringList{"3", "Docking Station", "10.0.0.5", "AA:BB:CC:DD:EE:FF:01:02"}));
        // Nothing stored: nothing selected.
        QVERIFY(list->selectedItems().isEmpty());
        QCOMPARE(dlg.SelItem(), -1);
    }

    // The dialog is only constructed here: title, button texts and font must already be in place
    // before OnInitDialog.
    void textsAreEnglishInEitherLanguage() {
        SetUiLanguage(UiLanguage::Korean);
        UseAdapters({});
        CSelectnetworkDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Select Network Adapter"));
        QCOMPARE(dlg.ControlText(IDC_ADAPTER_OK), QStringLiteral("OK"));
        QCOMPARE(dlg.ControlText(IDC_ADAPTER_CANCEL), QStringLiteral("Cancel"));
        QVERIFY(dlg.font().fixedPitch());
    }

    // Rows 3 and 15 both carry the stored address. Sixteen rows are more than the list can show,
    // so preselecting row 15 also has to scroll to it.
    void laterOfTwoMatchingRowsIsPreselectedAndInView() {
        std::vector<AdapterInfo> adapters;
        for (int i = 0; i < 16; ++i)
            adapters.push_back(Adapter("Adapter " + std::to_string(i), "192.168.1." + std::to_string(i + 1)));
        adapters[3].address = "10.0.0.5";
        adapters[15].address = "10.0.0.5";
        UseAdapters(adapters);
        StoreIp(QStringLiteral("10.0.0.5"));
        CSelectnetworkDlg dlg;
        int result = -1;
        WhenModal([](CSelectnetworkDlg* d) {
            QTreeWidget* list = d->List();
            QCOMPARE(d->StoredIp(), QStringLiteral("10.0.0.5"));
            QCOMPARE(list->selectedItems().size(), qsizetype{1});
            QCOMPARE(list->selectedItems().first(), list->topLevelItem(15));
            QCOMPARE(d->SelItem(), 15);
            // Rows are wider than the list: only their vertical place tells whether they show.
            const auto inView = [list](int r) {
                const QRect row = list->visualItemRect(list->topLevelItem(r));
                return row.top() >= 0 && row.bottom() < list->viewport()->height();
            };
            // Not all rows fit, and the first gave way to the chosen one.
            QVERIFY(list->verticalScrollBar()->maximum() > 0);
            QVERIFY(inView(15));
            QVERIFY(!inView(0));
            // No row was clicked, so OK works from the preselection alone.
            Click(d, IDC_ADAPTER_OK);
        });
        result = dlg.DoModal();
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(StoredIp(), QStringLiteral("10.0.0.5"));
    }

    void okWithoutSelectionShowsMessageAndStaysOpen() {
        UseAdapters({Adapter("LAN Adapter", "192.168.0.3", MAC_A), Adapter("Wireless", "172.16.0.9")});
        StoreIp(QStringLiteral("1.2.3.4"));
        CRecorder rec;
        CSelectnetworkDlg dlg;
        WhenModal([&rec](CSelectnetworkDlg* d) {
            QTreeWidget* list = d->List();
            QVERIFY(list->selectedItems().isEmpty());
            Click(d, IDC_ADAPTER_OK);
            QCOMPARE(rec.Messages(), std::vector<int>{138});
            QVERIFY(d->isVisible());

            // A click below the rows clears the selection but not the last notified row.
            ClickRow(list, 1);
            QCOMPARE(d->SelItem(), 1);
            ClickBelowRows(list);
            QVERIFY(list->selectedItems().isEmpty());
            QCOMPARE(d->SelItem(), 1);
            Click(d, IDC_ADAPTER_OK);
            QCOMPARE(rec.Messages(), (std::vector<int>{138, 138}));
            QVERIFY(d->isVisible());
            QCOMPARE(StoredIp(), QStringLiteral("1.2.3.4"));

            // SelItem is already 1 from the earlier click; going through row 0 first shows that it
            // follows a new choice.
            ClickRow(list, 0);
            ClickRow(list, 1);
            QCOMPARE(d->SelItem(), 1);
            Click(d, IDC_ADAPTER_OK);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QCOMPARE(StoredIp(), QStringLiteral("172.16.0.9"));
        QCOMPARE(rec.Messages().size(), std::size_t{2});
    }

    void emptyListOkDoesNothing_data() {
        QTest::addColumn<bool>("queryFails");
        QTest::newRow("no adapters") << false;
        QTest::newRow("query fails") << true;
    }
    void emptyListOkDoesNothing() {
        QFETCH(bool, queryFails);
        // An empty optional is a failed query, an empty vector a successful one that found
        // nothing. Both must give a list without rows.
        if (queryFails)
            SetAdapterQueryOverride([] { return std::optional<std::vector<AdapterInfo>>(); });
        else
            UseAdapters({});
        StoreIp(QStringLiteral("1.2.3.4"));
        CRecorder rec;
        CSelectnetworkDlg dlg;
        WhenModal([](CSelectnetworkDlg* d) {
            QCOMPARE(d->List()->topLevelItemCount(), 0);
            // With no rows, OK neither closes the dialog nor shows the message that a missing
            // selection brings when there are rows.
            Click(d, IDC_ADAPTER_OK);
            QVERIFY(d->isVisible());
            Click(d, IDC_ADAPTER_CANCEL);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
        QCOMPARE(rec.Messages(), std::vector<int>{});
        QCOMPARE(StoredIp(), QStringLiteral("1.2.3.4"));
    }

    void leavingWithoutOkStoresNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }
    void leavingWithoutOkStoresNothing() {
        QFETCH(QString, how);
        UseAdapters({Adapter("LAN Adapter", "192.168.0.3", MAC_A), Adapter("Wireless", "172.16.0.9")});
        StoreIp(QStringLiteral("192.168.0.3"));
        CRecorder rec;
        CSelectnetworkDlg dlg;
        WhenModal([how](CSelectnetworkDlg* d) {
            // Moves the choice off the stored row, so a wrong write would show up as 172.16.0.9.
            ClickRow(d->List(), 1);
            QCOMPARE(d->SelItem(), 1);
            if (how == "cancel")
                Click(d, IDC_ADAPTER_CANCEL);
            else if (how == "escape")
                QTest::keyClick(d->List(), Qt::Key_Escape);
            else
                d->close();
            // Checked inside the modal run because the fallback in WhenModal also rejects, which
            // would hide a way out that did not work.
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
        QCOMPARE(StoredIp(), QStringLiteral("192.168.0.3"));
        QCOMPARE(rec.Messages(), std::vector<int>{});
    }

    void enterDoesNothing() {
        UseAdapters({Adapter("LAN Adapter", "192.168.0.3", MAC_A), Adapter("Wireless", "172.16.0.9")});
        StoreIp(QStringLiteral("192.168.0.3"));
        CRecorder rec;
        CSelectnetworkDlg dlg;
        WhenModal([](CSelectnetworkDlg* d) {
            ClickRow(d->List(), 1);
            // Return and the keypad's Enter can act on whichever control has the focus, so each
            // control is tried, the OK button included. Row 1 is selected, so an accepted dialog
            // would change the stored address.
            for (int id : {IDC_ADAPTER_LIST, IDC_ADAPTER_OK, IDC_ADAPTER_CANCEL}) {
                d->control(id)->setFocus();
                QTest::keyClick(d->control(id), Qt::Key_Return);
                QTest::keyClick(d->control(id), Qt::Key_Enter);
                QVERIFY(d->isVisible());
            }
            Click(d, IDC_ADAPTER_CANCEL);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
        QCOMPARE(StoredIp(), QStringLiteral("192.168.0.3"));
        QCOMPARE(rec.Messages(), std::vector<int>{});
    }

    void settingCommandRebindsSocketsAndLeavesTheAdapterList_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void settingCommandRebindsSocketsAndLeavesTheAdapterList() {
        QFETCH(bool, confirm);
        // Stored before the main window exists, so its sockets start out on Loop A. Loopback
        // addresses let them bind without a real adapter.
        StoreIp(QStringLiteral("127.0.0.2"));
        CWindowFixture fx(WindowOptions().WithAdapters(
            {Adapter("Loop A", "127.0.0.2", MAC_A), Adapter("Loop B", "127.0.0.3")}));
        CZRDetectorDlg& w = *fx.w;
        const CRecorder& rec = fx.rec;
        const std::string boundA = "HHHHHHHHHHHHH Bind Success............. 127.0.0.2";
        const std::string boundB = "HHHHHHHHHHHHH Bind Success............. 127.0.0.3";
        // The baseline: this count must still be 1 after the dialog, so neither OK nor Cancel may
        // bind to the old address again.
        QCOMPARE(rec.Count(boundA), 1);
        auto* adapters = w.controlAs<QComboBox>(IDC_ADAPTER);
        const QString shownEntry = adapters->currentText();
        QVERIFY(shownEntry.startsWith("127.0.0.2"));

        WhenModal([confirm](CSelectnetworkDlg* d) {
            QCOMPARE(d->SelItem(), 0);
            ClickRow(d->List(), 1);
            Click(d, confirm ? IDC_ADAPTER_OK : IDC_ADAPTER_CANCEL);
        });
        // click() returns only after the dialog has closed, so the checks below see the finished
        // rebind.
        w.controlAs<QPushButton>(IDC_SETTING)->click();

        QCOMPARE(rec.Count(boundB), confirm ? 1 : 0);
        QCOMPARE(rec.Count(boundA), 1);
        QCOMPARE(w.AdapterIp(), confirm ? QStringLiteral("127.0.0.3") : QStringLiteral("127.0.0.2"));
        QCOMPARE(StoredIp(), confirm ? QStringLiteral("127.0.0.3") : QStringLiteral("127.0.0.2"));
        for (Family f : ALL_FAMILIES)
            QVERIFY(w.Engine().Socket(f).IsOpen());
        // The adapter list keeps showing the entry it had.
        QCOMPARE(adapters->count(), 2);
        QCOMPARE(adapters->currentText(), shownEntry);
        QCOMPARE(rec.Messages(), std::vector<int>{});

        // The adapter followed when the adapters change is the one the sockets went to.
        UseAdapters({Adapter("Loop A", "127.0.0.4", MAC_A), Adapter("Loop B", "127.0.0.5")});
        w.AdapterWatch().Recheck();
        QCOMPARE(w.AdapterIp(), confirm ? QStringLiteral("127.0.0.5") : QStringLiteral("127.0.0.4"));
    }
};

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(SelectNetworkTest)
#include "select_network_tests.moc"
