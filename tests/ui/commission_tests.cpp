// "Configure selected units..." over real UDP: the command by shortcut and by menu, the
// template typed by keyboard, the preview's changes and problems, and a run: the exact
// bytes each selected unit receives, nothing for the others, each row's state, Stop, and
// the save log's lines.
#include "core/ub_records.h"
#include "engine/commission_job.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/dialogs/commission_dlg.h"
#include "gui/main_window/main_window.h"
#include "platform/save_log_file.h"
#include "platform/sleep.h"
#include "test_support.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <map>
#include <set>

using namespace orv;
using namespace orvtest;

namespace {

const char* const PASSWORD = "s3cret!";

// A unit as it leaves the factory: one address and one name for all.
Bytes Factory(std::uint16_t macTail, const char* password = PASSWORD) {
    Bytes r = DeviceFind(Family::Ub, macTail, {192, 168, 0, 10}, "Door");
    r[ub::MODE] = 0;
    r[ub::RELAY_PORT] = 0x1B; // 7000, most significant byte first
    r[ub::RELAY_PORT + 1] = 0x58;
    std::copy_n("10.1.2.3", 8, r.begin() + ub::RELAY1_ADDR);
    std::copy_n(password, std::strlen(password), r.begin() + ub::PASSWORD);
    return r;
}

// The unit's answer once it took an address and a name.
Bytes Took(Bytes r, std::array<std::uint8_t, 4> ip, const std::string& name) {
    std::copy(ip.begin(), ip.end(), r.begin() + ub::IP);
    std::fill_n(r.begin() + ub::NAME, ub::NAME_SIZE, 0);
    std::copy(name.begin(), name.end(), r.begin() + ub::NAME);
    return r;
}

Bytes Slice(const Bytes& b, std::size_t offset, std::size_t size) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(offset),
                 b.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

std::uint8_t MacTail(const Bytes& record) {
    return record[ub::MAC + 5];
}

// Keys to whatever widget has the focus, as the user types them.
void Type(const QString& text) {
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, m);
}

// A field's check box by its access key: Alt+key focuses and toggles it (a button's access
// key clicks it a moment later).
void Toggle(Qt::Key key) {
    Key(key, Qt::AltModifier);
    auto* box = qobject_cast<QCheckBox*>(QApplication::focusWidget());
    QVERIFY(box);
    const bool was = box->isChecked();
    QTRY_VERIFY(box->isChecked() != was);
}

// The unit's answer once it took what a SETT record gave it.
Bytes Answer(const Bytes& find, const Bytes& sett) {
    Bytes r = find;
    std::copy_n(sett.begin() + ub::IP, 12, r.begin() + ub::IP);
    std::copy_n(sett.begin() + ub::NAME, ub::NAME_SIZE, r.begin() + ub::NAME);
    return r;
}

bool IsSett(const Bytes& d) {
    return d.size() > 4 && Slice(d, 0, 4) == (Bytes{'S', 'E', 'T', 'T'});
}

struct CCommissionFixture : CUnitsFixture {
    explicit CCommissionFixture(const std::vector<Bytes>& units) : CUnitsFixture(Family::Ub) {
        List(units);
        ShowActive(*w);
        w->List()->setFocus();
    }
    // Selects the rows by Ctrl-click, as the user does.
    void SelectRows(std::initializer_list<int> rows) {
        bool first = true;
        for (int row : rows) {
            QTest::mouseClick(w->List()->viewport(), Qt::LeftButton,
                              first ? Qt::NoModifier : Qt::ControlModifier, RowRect(w->List(), row).center());
            first = false;
        }
    }
    CCommissionDlg* OpenByShortcut() {
        QTest::keyClick(w->List(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        CCommissionDlg* dlg = w->CommissionDialog();
        if (dlg)
            [&] { QVERIFY(QTest::qWaitForWindowExposed(dlg)); }();
        return dlg;
    }
    static QString Cell(CCommissionDlg* dlg, int row, int column) {
        QTreeWidgetItem* item = dlg->Preview()->topLevelItem(row);
        return item ? item->text(column) : QString();
    }
    static QPushButton* Button(CCommissionDlg* dlg, const char* name) {
        return dlg->findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

// First IP 10.0.0.101, step 1, name Door-{n:02}, the password: all typed from the keyboard
// with the dialog's access keys.
void TypeTemplate(const QString& password) {
    Toggle(Qt::Key_I); // First IP address
    Key(Qt::Key_Tab);
    Type(QStringLiteral("10.0.0.101"));
    Toggle(Qt::Key_N); // Name pattern
    Key(Qt::Key_Tab);
    Type(QStringLiteral("Door-{n:02}"));
    Key(Qt::Key_S, Qt::AltModifier); // Device password
    Type(password);
}

} // namespace

class CommissionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.02); }

    void commandNeedsASelectionAndOpensByShortcutAndMenu() {
        CCommissionFixture fx({Factory(1), Factory(2), Factory(3)});
        QVERIFY(!fx.w->CommissionAction()->isEnabled());
        QTest::keyClick(fx.w->List(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!fx.w->CommissionDialog());

        // Ctrl+A selects every row; the shortcut opens the dialog for all three.
        QTest::keyClick(fx.w->List(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(SelectedRowCount(fx.w->List()), 3);
        CCommissionDlg* dlg = fx.OpenByShortcut();
        QVERIFY(dlg);
        QCOMPARE(dlg->Preview()->topLevelItemCount(), 3);
        QVERIFY(dlg->windowTitle().contains(QStringLiteral("3")));
        // The family's fields only: a UB has no second relay address.
        QVERIFY(dlg->findChild<QCheckBox*>(QStringLiteral("commissionSet-ip")));
        QVERIFY(dlg->findChild<QCheckBox*>(QStringLiteral("commissionSet-name")));
        QVERIFY(!dlg->findChild<QCheckBox*>(QStringLiteral("commissionSet-relay2")));
        QVERIFY(dlg->findChild<QLineEdit*>(QStringLiteral("commissionPassword")));
        Key(Qt::Key_Escape);
        QTRY_VERIFY(!fx.w->CommissionDialog());
        // The offscreen platform gives the window back its activation only when asked.
        ShowActive(*fx.w);

        // Shift-click selects a range; Shift+F10's menu has the command.
        fx.SelectRows({0});
        QTest::mouseClick(fx.w->List()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          RowRect(fx.w->List(), 1).center());
        QCOMPARE(SelectedRowCount(fx.w->List()), 2);
        bool chosen = false;
        auto* poll = new QTimer(fx.w.get());
        QObject::connect(poll, &QTimer::timeout, [poll, &chosen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll->stop();
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String("commissionAction") && a->isEnabled()) {
                    menu->setActiveAction(a);
                    chosen = true;
                }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        poll->start(10);
        QTest::keyClick(fx.w->List(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(chosen);
        QTRY_VERIFY(fx.w->CommissionDialog());
        QCOMPARE(fx.w->CommissionDialog()->Preview()->topLevelItemCount(), 2);
        fx.w->CommissionDialog()->reject();
    }

    // A unit whose MAC no single unit can own would pass its settings to every unit that
    // takes a broadcast MAC: as for a single save, the user is asked first.
    void anOddMacIsAskedAboutBeforeTheDialogOpens() {
        Bytes odd = Factory(5);
        std::fill_n(odd.begin() + ub::MAC, 6, 0xFF);
        CCommissionFixture fx({Factory(1), odd});
        QTest::keyClick(fx.w->List(), Qt::Key_A, Qt::ControlModifier);
        fx.rec.AnswerQuestions(false);
        QTest::keyClick(fx.w->List(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(fx.rec.Questions(), std::vector<int>{MSG_ODD_MAC_CONFIRM});
        QVERIFY(fx.rec.QuestionTexts().front().contains(QStringLiteral("FF:FF:FF:FF:FF:FF")));
        QVERIFY(!fx.w->CommissionDialog());
        fx.rec.AnswerQuestions(true);
        CCommissionDlg* dlg = fx.OpenByShortcut();
        QVERIFY(dlg);
        QCOMPARE(dlg->Preview()->topLevelItemCount(), 2);
        dlg->reject();
    }

    void previewFollowsTheTypingAndShowsChanges() {
        CCommissionFixture fx({Factory(1), Factory(2), Factory(3)});
        fx.SelectRows({0, 2});
        CCommissionDlg* dlg = fx.OpenByShortcut();
        QVERIFY(dlg);
        QCOMPARE(fx.Cell(dlg, 0, CCommissionDlg::COL_CHANGES), QString());
        QCOMPARE(fx.Cell(dlg, 0, CCommissionDlg::COL_STATE), QStringLiteral("unchanged"));
        TypeTemplate(QString::fromLatin1(PASSWORD));
        QTRY_COMPARE(fx.Cell(dlg, 1, CCommissionDlg::COL_CHANGES),
                     QStringLiteral("ip 192.168.0.10 -> 10.0.0.102; name Door -> Door-02"));
        QCOMPARE(fx.Cell(dlg, 0, CCommissionDlg::COL_MAC), QStringLiteral("00:1a:2b:3c:00:01"));
        QCOMPARE(fx.Cell(dlg, 1, CCommissionDlg::COL_MAC), QStringLiteral("00:1a:2b:3c:00:03"));
        QCOMPARE(fx.Cell(dlg, 0, CCommissionDlg::COL_STATE), QStringLiteral("waiting"));
        // The old gateway lies outside the new subnet: a warning, Apply stays on.
        QVERIFY(fx.Cell(dlg, 0, CCommissionDlg::COL_PROBLEMS).contains(QStringLiteral("192.168.0.1")));
        QVERIFY(CCommissionFixture::Button(dlg, "commissionApply")->isEnabled());
        // Unchecking a field leaves it as each unit has it.
        Toggle(Qt::Key_N);
        QTRY_COMPARE(fx.Cell(dlg, 1, CCommissionDlg::COL_CHANGES),
                     QStringLiteral("ip 192.168.0.10 -> 10.0.0.102"));
        dlg->reject();
    }

    void refusalsKeepApplyOff_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("firstIp");
        QTest::addColumn<QString>("problem");
        QTest::newRow("unknown placeholder") << "Door-{x}"
                                             << "10.0.0.101"
                                             << "{x}";
        QTest::newRow("name too long") << "Entrance-door-of-building-{n:02}"
                                       << "10.0.0.101"
                                       << "bytes";
        // Row 1 (unselected) is 192.168.0.10: the second selected unit would get it.
        QTest::newRow("address of an unselected unit") << "Door-{n}"
                                                       << "192.168.0.9"
                                                       << "192.168.0.10";
    }
    void refusalsKeepApplyOff() {
        QFETCH(QString, pattern);
        QFETCH(QString, firstIp);
        QFETCH(QString, problem);
        CCommissionFixture fx({Factory(1), Factory(2), Factory(3)});
        fx.SelectRows({0, 2});
        CCommissionDlg* dlg = fx.OpenByShortcut();
        QVERIFY(dlg);
        Toggle(Qt::Key_I);
        Key(Qt::Key_Tab);
        Type(firstIp);
        Toggle(Qt::Key_N);
        Key(Qt::Key_Tab);
        Type(pattern);
        QTRY_VERIFY(!dlg->Planned().empty() && PlanRefused(dlg->Planned()));
        QTRY_VERIFY(fx.Cell(dlg, 0, CCommissionDlg::COL_PROBLEMS).contains(problem) ||
                    fx.Cell(dlg, 1, CCommissionDlg::COL_PROBLEMS).contains(problem));
        QVERIFY(!CCommissionFixture::Button(dlg, "commissionApply")->isEnabled());
        QVERIFY(dlg->StatusText().contains(QStringLiteral("cannot get these settings")));
        dlg->reject();
        QVERIFY(!fx.Sent());
    }

    // Two selected units take the plan; a third with another password gets nothing, as
    // does the unit left out of the selection.
    void applySendsEachSelectedUnitItsRecordAndShowsTheVerdicts() {
        QTemporaryDir reports;
        const qsizetype logged = ReadSaveLog().lines.size();
        const std::vector<Bytes> units = {Factory(1), Factory(2), Factory(3), Factory(4, "other")};
        CCommissionFixture fx(units);
        fx.SelectRows({0, 2, 3});
        CCommissionDlg* dlg = fx.OpenByShortcut();
        QVERIFY(dlg);
        TypeTemplate(QString::fromLatin1(PASSWORD));
        QTRY_VERIFY(CCommissionFixture::Button(dlg, "commissionApply")->isEnabled());
        QTest::mouseClick(CCommissionFixture::Button(dlg, "commissionApply"), Qt::LeftButton);
        // The gateway warnings are asked once, in one question.
        QCOMPARE(fx.rec.Questions(), std::vector<int>{MSG_COMMISSION_WARNINGS});
        QCOMPARE(fx.rec.QuestionTexts().front().count(QStringLiteral("00:1a:2b:3c:00:0")), 3);
        QCOMPARE(fx.Cell(dlg, 2, CCommissionDlg::COL_STATE), QStringLiteral("wrong password"));

        // What the units receive: one SETT each for the two, in list order, then the search.
        std::map<std::uint8_t, Bytes> sett;
        bool searched = false;
        while (!searched) {
            const auto d = fx.peer.NextBroadcast(3000);
            QVERIFY(d.has_value());
            if (IsSett(*d))
                sett[MacTail(*d)] = *d;
            else
                searched = true;
        }
        QCOMPARE(sett.size(), std::size_t(2));
        const std::map<std::uint8_t, std::pair<Bytes, std::string>> expected = {
            {1, {Bytes{10, 0, 0, 101}, "Door-01"}},
            {3, {Bytes{10, 0, 0, 102}, "Door-02"}},
        };
        for (const auto& [tail, want] : expected) {
            const Bytes& r = sett[tail];
            QCOMPARE(Slice(r, ub::MAC, 6), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x00, tail}));
            QCOMPARE(Slice(r, ub::IP, 12), (Bytes{want.first[0], want.first[1], want.first[2], want.first[3],
                                                  255, 255, 255, 0, 192, 168, 0, 1}));
            Bytes name(ub::NAME_SIZE, 0);
            std::copy(want.second.begin(), want.second.end(), name.begin());
            QCOMPARE(Slice(r, ub::NAME, ub::NAME_SIZE), name);
            QCOMPARE(Slice(r, ub::RELAY1_ADDR, 9), (Bytes{'1', '0', '.', '1', '.', '2', '.', '3', 0}));
        }
        // The units answer each confirming search at their new addresses.
        const std::vector<Bytes> answers = {Took(units[0], {10, 0, 0, 101}, "Door-01"), units[1],
                                            Took(units[2], {10, 0, 0, 102}, "Door-02"), units[3]};
        for (bool search = true; !dlg->Finished();) {
            if (search)
                for (const Bytes& a : answers)
                    fx.peer.Reply(a);
            const auto d = fx.peer.NextBroadcast(20);
            QVERIFY(!d || !IsSett(*d));
            search = d.has_value();
        }
        QCOMPARE(fx.Cell(dlg, 0, CCommissionDlg::COL_STATE), QStringLiteral("confirmed"));
        QCOMPARE(fx.Cell(dlg, 1, CCommissionDlg::COL_STATE), QStringLiteral("confirmed"));
        QCOMPARE(fx.Cell(dlg, 2, CCommissionDlg::COL_STATE), QStringLiteral("wrong password"));
        QVERIFY(dlg->StatusText().contains(QStringLiteral("2 confirmed")));
        QVERIFY(dlg->StatusText().contains(QStringLiteral("1 wrong password")));
        QCOMPARE(dlg->findChild<QProgressBar*>()->value(), 3);
        QVERIFY(CCommissionFixture::Button(dlg, "commissionSaveReport")->isEnabled());
        // Nothing more for anyone: no SETT for the unselected unit or the wrong password.
        for (auto more = fx.peer.NextBroadcast(200); more; more = fx.peer.NextBroadcast(200))
            QVERIFY(!IsSett(*more));

        // Every unit of the batch has its line; none has the password.
        QTRY_COMPARE(ReadSaveLog().lines.size(), logged + 3);
        const SaveLogRead log = ReadSaveLog();
        QVERIFY(log.read);
        std::multiset<std::string> results;
        for (const QString& line : log.lines.mid(logged)) {
            QVERIFY(!line.contains(QString::fromLatin1(PASSWORD)));
            const auto entry = ParseSaveLogLine(line);
            QVERIFY(entry);
            results.insert(std::string(SaveLogResultName(entry->result)));
        }
        QCOMPARE(results, (std::multiset<std::string>{"confirmed", "confirmed", "wrong-password"}));

        // The report: per unit, never a secret.
        const QString csv = reports.filePath(QStringLiteral("site.csv"));
        QVERIFY(dlg->SaveReport(csv));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("00:1a:2b:3c:00:01"));
        QVERIFY(text.contains("confirmed"));
        QVERIFY(text.contains("wrong-password"));
        QVERIFY(!text.contains(PASSWORD));
        const QString html = reports.filePath(QStringLiteral("site.html"));
        QVERIFY(dlg->SaveReport(html));
        QVERIFY(dlg->StatusText().contains(QStringLiteral("site.html")));
        dlg->reject();
    }

    void stopSendsNothingMoreAndSaysWhoGotTheirs() {
        const std::vector<Bytes> units = {Factory(1), Factory(2), Factory(3)};
        CCommissionFixture fx(units);
        QTest::keyClick(fx.w->List(), Qt::Key_A, Qt::ControlModifier);
        CCommissionDlg* dlg = fx.OpenByShortcut();
        QVERIFY(dlg);
        TypeTemplate(QString::fromLatin1(PASSWORD));
        QTRY_VERIFY(CCommissionFixture::Button(dlg, "commissionApply")->isEnabled());
        // Real pauses between the sends, so that Stop comes between two of them.
        SetSleepScale(1.0);
        QTest::mouseClick(CCommissionFixture::Button(dlg, "commissionApply"), Qt::LeftButton);
        QVERIFY(dlg->Running());
        QVERIFY(CCommissionFixture::Button(dlg, "commissionStop")->isVisible());
        const auto first = fx.peer.NextBroadcast(2000);
        SetSleepScale(0.02);
        QVERIFY(first.has_value() && IsSett(*first));
        // Stop has the focus once Apply started: Space presses it.
        QCOMPARE(QApplication::focusWidget(), CCommissionFixture::Button(dlg, "commissionStop"));
        Key(Qt::Key_Space);
        QVERIFY(dlg->StatusText().contains(QStringLiteral("Stopped")));
        QVERIFY(dlg->StatusText().contains(QStringLiteral("00:1a:2b:3c:00:01")));
        std::vector<Bytes> answers = {Answer(units[0], *first)};
        for (bool search = false; !dlg->Finished();) {
            if (search)
                for (const Bytes& a : answers)
                    fx.peer.Reply(a);
            const auto d = fx.peer.NextBroadcast(20);
            if (d && IsSett(*d))
                answers.push_back(Answer(units[MacTail(*d) - 1], *d));
            search = d && !IsSett(*d);
        }
        const int sent = static_cast<int>(answers.size());
        QVERIFY(sent < 3);
        int notSent = 0, confirmed = 0;
        for (int row = 0; row < 3; ++row) {
            notSent += fx.Cell(dlg, row, CCommissionDlg::COL_STATE) == QLatin1String("not sent") ? 1 : 0;
            confirmed += fx.Cell(dlg, row, CCommissionDlg::COL_STATE) == QLatin1String("confirmed") ? 1 : 0;
        }
        QCOMPARE(notSent, 3 - sent);
        QCOMPARE(confirmed, sent);
        dlg->reject();
    }

    void closingTheWindowDuringARunEndsIt() {
        auto fx = std::make_unique<CCommissionFixture>(std::vector<Bytes>{Factory(1), Factory(2)});
        QTest::keyClick(fx->w->List(), Qt::Key_A, Qt::ControlModifier);
        CCommissionDlg* dlg = fx->OpenByShortcut();
        QVERIFY(dlg);
        TypeTemplate(QString::fromLatin1(PASSWORD));
        QTRY_VERIFY(CCommissionFixture::Button(dlg, "commissionApply")->isEnabled());
        QTest::mouseClick(CCommissionFixture::Button(dlg, "commissionApply"), Qt::LeftButton);
        QVERIFY(dlg->Running());
        QPointer<CCommissionDlg> alive(dlg);
        fx->w->close();
        QVERIFY(!alive);
        fx.reset(); // no job left to touch the engine gone with the window
    }

    void everyControlIsNamedAndReachedByTab() {
        CCommissionFixture fx({Factory(1), Factory(2)});
        QTest::keyClick(fx.w->List(), Qt::Key_A, Qt::ControlModifier);
        CCommissionDlg* dlg = fx.OpenByShortcut();
        QVERIFY(dlg);
        std::set<QWidget*> reached;
        QWidget* start = QApplication::focusWidget();
        QVERIFY(start);
        for (int i = 0; i < 60; ++i) {
            QWidget* f = QApplication::focusWidget();
            reached.insert(f);
            // A named control, or an octet of a named address field.
            QVERIFY2(!f->accessibleName().isEmpty(), qPrintable(f->objectName()));
            Key(Qt::Key_Tab);
            if (QApplication::focusWidget() == start)
                break;
        }
        QVERIFY(reached.count(dlg->Preview()));
        QVERIFY(reached.count(CCommissionFixture::Button(dlg, "commissionClose")));
        // The field check boxes say what leaving them unchecked means.
        auto* ip = dlg->findChild<QCheckBox*>(QStringLiteral("commissionSet-ip"));
        QCOMPARE(ip->accessibleName(), QStringLiteral("First IP address"));
        QVERIFY(ip->accessibleDescription().contains(QStringLiteral("keeps its own")));
        dlg->reject();
    }

    void koreanTexts() {
        SetUiLanguage(UiLanguage::Korean);
        {
            CCommissionFixture fx({Factory(1), Factory(2)});
            QTest::keyClick(fx.w->List(), Qt::Key_A, Qt::ControlModifier);
            CCommissionDlg* dlg = fx.OpenByShortcut();
            QVERIFY(dlg);
            QVERIFY(dlg->windowTitle().contains(QStringLiteral("선택한 장비")));
            QCOMPARE(dlg->findChild<QCheckBox*>(QStringLiteral("commissionSet-ip"))->accessibleName(),
                     QStringLiteral("첫 IP 주소"));
            QCOMPARE(dlg->Preview()->headerItem()->text(CCommissionDlg::COL_STATE), QStringLiteral("상태"));
            dlg->reject();
        }
        SetUiLanguage(UiLanguage::English);
    }
};

QTEST_MAIN(CommissionTest)
#include "commission_tests.moc"
