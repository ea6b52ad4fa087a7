// The save log: the line each save and password change appends once its fate is known
// (or its wait abandoned), never with a password; the viewer and its export; and what the
// window says when the log cannot be written. Files live in Qt's test locations, never in
// the user's own data directory.
#include "core/control_ids.h"
#include "core/message_ids.h"
#include "core/ub_records.h"
#include "gui/ip_address_ctrl.h"
#include "gui/main_window.h"
#include "gui/pass_template.h"
#include "gui/save_log_dlg.h"
#include "platform/save_log_file.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orv;
using namespace orvtest;

namespace {

const char* const PASSWORD = "Old-pw9";
const char* const NEW_PASSWORD = "N3w-secret";
constexpr int CHANGE_CURRENT = 1015, CHANGE_OK = 1016, CHANGE_NEW = 1017, CHANGE_CONFIRM = 1018;

// A UB unit 00:1A:2B:3C:4D:5E at 10.0.0.<last> with the password above.
Bytes Unit(std::uint8_t last, const char* password = PASSWORD) {
    return SavableUbUnit(0x4D5E, {10, 0, 0, last}, password, "Door");
}

const QString LINE_START =
    QStringLiteral(R"({"time":"2025-03-04T10:15:30+09:00","family":"ub","mac":"00:1A:2B:3C:4D:5E",)");
const QString IP_CHANGE = QStringLiteral(R"("changes":[{"field":"ip","old":"10.0.0.7","new":"10.0.0.9"}]})");

QStringList LogLines() {
    return ReadSaveLog().lines;
}

QByteArray FileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Saves 10.0.0.9 to the unit at 10.0.0.7; `answer` is its address in the search that follows
// (0: it does not answer), and the activity line's result is awaited.
void SaveAndAnswer(CUnitsFixture& fx, std::uint8_t answer) {
    CZRDetectorDlg& w = *fx.w;
    w.controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0x0A000009);
    Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
    fx.Save();
    QVERIFY(fx.Sent());
    QVERIFY(fx.peer.NextBroadcast(3000)); // the search the save waits for
    if (answer)
        fx.peer.Reply(Unit(answer));
    QVERIFY(QTest::qWaitFor([&] { return !w.ActivityText().startsWith(QStringLiteral("Looking")); }, 3000));
}

// Runs `check` on the viewer once it is open, then closes it with Escape.
void OnViewer(std::function<void(CSaveLogDlg&)> check) {
    QTimer::singleShot(0, [check] {
        auto* dlg = qobject_cast<CSaveLogDlg*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        check(*dlg);
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
}

SaveLogEntry Entry(SaveLogResult result, std::vector<FieldChange> changes, std::string mac,
                   std::vector<std::string> differing = {}) {
    SaveLogEntry e;
    e.differing = std::move(differing);
    e.time = "2025-03-04T10:15:30+09:00";
    e.family = Family::Ub2;
    e.mac = std::move(mac);
    e.result = result;
    e.changes = std::move(changes);
    return e;
}

} // namespace

class SaveLogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InitWindowTests(0.02);
        SetSaveLogClock(
            [] { return QDateTime(QDate(2025, 3, 4), QTime(10, 15, 30), Qt::OffsetFromUTC, 9 * 3600); });
    }
    void init() {
        const QFileInfo dir(QFileInfo(SaveLogPath()).absolutePath());
        if (dir.isFile())
            QFile::remove(dir.absoluteFilePath());
        QFile::remove(SaveLogPath());
        QVERIFY(LogLines().isEmpty());
    }

    void savesAppendTheirLineOnceDecided_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("line");
        QTest::newRow("confirmed") << 9
                                   << LINE_START +
                                          R"("event":"save","result":"confirmed","confirmed":true,)" +
                                          IP_CHANGE;
        QTest::newRow("not taken")
            << 7
            << LINE_START + R"("event":"save","result":"not-taken","confirmed":false,"differing":["ip"],)" +
                   IP_CHANGE;
        QTest::newRow("no answer") << 0
                                   << LINE_START +
                                          R"("event":"save","result":"no-answer","confirmed":false,)" +
                                          IP_CHANGE;
    }
    void savesAppendTheirLineOnceDecided() {
        QFETCH(int, answer);
        QFETCH(QString, line);
        CUnitsFixture fx(Family::Ub);
        fx.List({Unit(7)});
        fx.Select(0);
        SaveAndAnswer(fx, static_cast<std::uint8_t>(answer));
        QCOMPARE(LogLines(), QStringList{line});
        // The status line says what it said before the log existed.
        QVERIFY2(fx.w->ActivityText().startsWith(QStringLiteral("00:1A:2B:3C:4D:5E ")),
                 qPrintable(fx.w->ActivityText()));
        QCOMPARE(fx.w->StatusText(), QString());
        // A second save appends; the first line stays.
        if (!answer)
            fx.List({Unit(7)});
        fx.Select(0);
        SaveAndAnswer(fx, 9);
        QCOMPARE(LogLines().size(), 2);
        QCOMPARE(LogLines().front(), line);
    }

    void passwordChangeIsLoggedWithoutThePassword() {
        CUnitsFixture fx(Family::Ub);
        fx.List({Unit(7)});
        fx.Select(0);
        Answer({{CHANGE_CURRENT, PASSWORD}, {CHANGE_NEW, NEW_PASSWORD}, {CHANGE_CONFIRM, NEW_PASSWORD}},
               {CHANGE_OK});
        QTest::mouseClick(fx.w->control(IDC_CHANGE_PASSWORD), Qt::LeftButton);
        QVERIFY(fx.Sent());
        QVERIFY(fx.peer.NextBroadcast(3000));
        fx.peer.Reply(Unit(7, NEW_PASSWORD));
        QVERIFY(
            QTest::qWaitFor([&] { return fx.w->ActivityText().endsWith(QStringLiteral("new password")); }));
        QCOMPARE(
            LogLines(),
            QStringList{
                LINE_START +
                R"("event":"password","result":"confirmed","confirmed":true,"changes":[{"field":"password"}]})"});
        const QByteArray file = FileText(SaveLogPath());
        QVERIFY(!file.contains(NEW_PASSWORD));
        QVERIFY(!file.contains(PASSWORD));
    }

    // A save whose wait ends before the unit could answer is logged all the same, as not
    // confirmed, with the reason.
    void abandonedSaveIsLoggedAsNotConfirmed_data() {
        QTest::addColumn<bool>("closeWindow");
        QTest::addColumn<QString>("result");
        QTest::newRow("another family") << false << "family-changed";
        QTest::newRow("window closed") << true << "window-closed";
    }
    void abandonedSaveIsLoggedAsNotConfirmed() {
        QFETCH(bool, closeWindow);
        QFETCH(QString, result);
        CUnitsFixture fx(Family::Ub);
        fx.List({Unit(7)});
        fx.Select(0);
        fx.w->controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0x0A000009);
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        QVERIFY(fx.Sent());
        QVERIFY(LogLines().isEmpty()); // not decided yet
        if (closeWindow)
            QTest::mouseClick(fx.w->control(IDC_CLOSE), Qt::LeftButton);
        else
            QTest::mouseClick(fx.w->control(IDC_FAMILY_RELAY), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(LogLines(), QStringList{LINE_START + R"("event":"save","result":")" + result +
                                         R"(","confirmed":false,)" + IP_CHANGE});
    }

    // The unit answered with its old settings and the wait goes on; a second save to it
    // ends the first one's wait.
    void aSaveSentWhileTheLastOneIsJudgedEndsItsWait() {
        CUnitsFixture fx(Family::Ub);
        fx.List({Unit(7)});
        fx.Select(0);
        fx.w->controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0x0A000009);
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        QVERIFY(fx.Sent());
        QVERIFY(fx.peer.NextBroadcast(3000));
        fx.peer.Reply(Unit(7));
        QTRY_COMPARE(fx.w->List()->topLevelItemCount(), 1);
        QVERIFY(fx.w->ActivityText().startsWith(QStringLiteral("Looking")));
        fx.Select(0);
        fx.w->controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0x0A000009);
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        QVERIFY(fx.Sent());
        QCOMPARE(LogLines(),
                 QStringList{LINE_START + R"("event":"save","result":"another-save","confirmed":false,)" +
                             IP_CHANGE});
    }

    void viewerListsTheEntriesNewestLastAndExportsThem() {
        for (int i = 0; i < 40; ++i)
            QVERIFY(AppendSaveLogLine(SaveLogLine(Entry(SaveLogResult::NoAnswer, {{"name", "a", "b"}},
                                                        "00:00:00:00:00:01")))
                        .written);
        QVERIFY(
            AppendSaveLogLine(SaveLogLine(Entry(SaveLogResult::NotTaken,
                                                {{"ip", "10.0.0.7", "10.0.0.9"}, {"sta-password", {}, {}}},
                                                "00:1A:2B:3C:4D:5E", {"ip"})))
                .written);
        CWindowFixture fx(WindowOptions().Shown());
        QVERIFY(fx.Active());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList recorded = LogLines();
        OnViewer([&](CSaveLogDlg& dlg) {
            auto* view = dlg.findChild<QPlainTextEdit*>(QStringLiteral("saveLogEntries"));
            QVERIFY(view);
            const QStringList shown = dlg.ShownText().split(QLatin1Char('\n'));
            QCOMPARE(shown.size(), 41);
            QCOMPARE(shown.front(),
                     QStringLiteral("2025-03-04 10:15:30+09:00  ub2  00:00:00:00:00:01  name a -> b "
                                    "\u2014 not confirmed: the unit did not answer"));
            QCOMPARE(
                shown.back(),
                QStringLiteral(
                    "2025-03-04 10:15:30+09:00  ub2  00:1A:2B:3C:4D:5E  ip 10.0.0.7 -> 10.0.0.9; "
                    "sta-password changed \u2014 not confirmed: answered without the new settings (ip)"));
            QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
            QVERIFY(view->verticalScrollBar()->maximum() > 0);
            QCOMPARE(dlg.focusWidget(), view); // where the keyboard starts
            QCOMPARE(view->accessibleName(), QStringLiteral("Save log"));

            const QString lines = dir.filePath(QStringLiteral("log.jsonl"));
            QVERIFY(dlg.ExportTo(lines));
            QCOMPARE(FileText(lines), (recorded.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            const QString csv = dir.filePath(QStringLiteral("log.csv"));
            QVERIFY(dlg.ExportTo(csv));
            const QList<QByteArray> rows = FileText(csv).split('\n');
            QCOMPARE(rows.size(), 43); // header, 41 entries, nothing after the last line end
            QCOMPARE(rows.front(), QByteArray("time,family,mac,event,confirmed,result,differing,changes\r"));
            QCOMPARE(rows.at(41), QByteArray("2025-03-04T10:15:30+09:00,ub2,00:1A:2B:3C:4D:5E,save,no,"
                                             "not-taken,ip,ip 10.0.0.7 -> 10.0.0.9; sta-password changed\r"));
            auto* note = dlg.findChild<QLabel*>(QStringLiteral("saveLogNote"));
            QCOMPARE(note->text(), QStringLiteral("41 entries exported to %1").arg(csv));
            QVERIFY(note->isVisible());

            // A place that cannot be written: the user is told why and what to do.
            QVERIFY(!dlg.ExportTo(QStringLiteral("/nonexistent-dir/log.csv")));
            QCOMPARE(fx.rec.Messages(), std::vector<int>{orv::MSG_SAVE_LOG_EXPORT_FAILED});
            QVERIFY2(fx.rec.MessageTexts().front().startsWith(
                         QStringLiteral("The save log could not be saved to /nonexistent-dir/log.csv: ")),
                     qPrintable(fx.rec.MessageTexts().front()));
            QVERIFY(fx.rec.MessageTexts().front().endsWith(
                QStringLiteral("Choose another place, then export again.")));
        });
        // Ctrl+L opens it.
        QTest::keyClick(fx.w.get(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void viewerIsInTheContextMenuAndKeyboardReachable() {
        CWindowFixture fx(WindowOptions().InLanguage(UiLanguage::Korean).Shown());
        QVERIFY(fx.Active());
        QAction* item = nullptr;
        QTimer::singleShot(0, [&item] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    if (a->text() == QStringLiteral("저장 기록..."))
                        item = a;
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), fx.w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(fx.w.get(), &event);
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));

        OnViewer([](CSaveLogDlg& dlg) {
            QCOMPARE(dlg.windowTitle(), QStringLiteral("저장 기록"));
            QCOMPARE(dlg.ShownText(), QStringLiteral("아직 기록된 저장이 없습니다."));
            auto* exportButton = dlg.findChild<QPushButton*>(QStringLiteral("saveLogExport"));
            auto* close = dlg.findChild<QPushButton*>(QStringLiteral("saveLogClose"));
            QVERIFY(exportButton && close);
            QVERIFY(!exportButton->isEnabled()); // nothing to export
            QCOMPARE(exportButton->accessibleName(), QStringLiteral("내보내기..."));
            QCOMPARE(close->accessibleName(), QStringLiteral("닫기"));
            QCOMPARE(close->text(), QStringLiteral("닫기(&C)"));
            QTest::keyClick(&dlg, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), close);
        });
        item->trigger();
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A log that cannot be written neither stops nor undoes the save; the status line says
    // so and what to do.
    void unwritableLogIsSaidWithWhatToDo() {
        const QString dir = QFileInfo(SaveLogPath()).absolutePath();
        QDir(dir).removeRecursively();
        QDir().mkpath(QFileInfo(dir).absolutePath());
        QFile blocker(dir); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        CUnitsFixture fx(Family::Ub);
        fx.List({Unit(7)});
        fx.Select(0);
        SaveAndAnswer(fx, 9);
        QCOMPARE(fx.w->ActivityText(), QStringLiteral("00:1A:2B:3C:4D:5E now reports the new settings"));
        QCOMPARE(
            fx.w->StatusText(),
            QStringLiteral("This save was not recorded in the save log %1: Not a directory. The save "
                           "itself went ahead; make that folder writable so that later saves are recorded.")
                .arg(SaveLogPath()));
        QFile::remove(dir);
    }
};

QTEST_MAIN(SaveLogTest)
#include "save_log_tests.moc"
