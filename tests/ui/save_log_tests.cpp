// The save log: the line each save and password change appends once its fate is known
// (or its wait abandoned), never with a password; the viewer and its export; and what the
// window says when the log cannot be written. Files live in Qt's test locations, never in
// the user's own data directory.
#include "core/message_ids.h"
#include "core/ub_records.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/dialogs/pass_template.h"
#include "gui/dialogs/save_log_dlg.h"
#include "gui/main_window/main_window.h"
#include "platform/save_log_file.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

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
        // The log is read off the window's thread; the test waits for it, never for ever.
        QTRY_VERIFY_WITH_TIMEOUT(dlg->Loaded(), 10000);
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

// Line `i` of a log whose lines are all as long (about 900 bytes: a long name change).
std::string NumberedLine(int i) {
    const std::string name = QStringLiteral("n%1").arg(i, 6, 10, QLatin1Char('0')).toStdString();
    return SaveLogLine(Entry(SaveLogResult::NoAnswer,
                             {{"name", std::string(400, 'a') + name, std::string(400, 'b')}},
                             "00:00:00:00:00:01"));
}

QString LogDir() {
    return QFileInfo(SaveLogPath()).absolutePath();
}

// The names of the log's files in its folder, sorted.
QStringList LogFiles() {
    return QDir(LogDir()).entryList({QStringLiteral("save-log*")}, QDir::AllEntries | QDir::System,
                                    QDir::Name);
}

int Mode(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Opens the viewer with Ctrl+L on `window` and returns what it shows once it has read the log.
void OpenViewer(QWidget* window, std::function<void(CSaveLogDlg&)> check) {
    OnViewer(std::move(check));
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!QApplication::activeModalWidget());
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
        // The log, its rotated files and whatever was set aside, files or not.
        for (const QFileInfo& f :
             QDir(dir.absoluteFilePath())
                 .entryInfoList({QStringLiteral("save-log*")}, QDir::AllEntries | QDir::System))
            f.isDir() && !f.isSymLink() ? QDir(f.absoluteFilePath()).removeRecursively()
                                        : QFile::remove(f.absoluteFilePath());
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
        // The verdict comes a set time after the search this save waits for: unscaled from
        // here, so the second save below falls within it even on a loaded machine (scaled,
        // that time is 60 ms).
        SetSleepScale(1.0);
        const auto restore = qScopeGuard([] { SetSleepScale(0.02); });
        QVERIFY(fx.peer.NextBroadcast(3000));
        fx.peer.Reply(Unit(7));
        QTRY_COMPARE(Rows(fx.w->List()), 1);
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
            auto* view = dlg.findChild<QListView*>(QStringLiteral("saveLogEntries"));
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
            // Every entry selected and copied, as the viewer shows them.
            QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), dlg.ShownText() + QLatin1Char('\n'));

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

    // The log rotates before it would pass its bound: the files, their sizes, and the
    // newest entries read back and shown.
    void logRotatesAndKeepsTheNewest_data() {
        QTest::addColumn<int>("fullFiles"); // lines written: this many files' worth...
        QTest::addColumn<int>("extra");     // ...and these
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("droppedFiles"); // the oldest files' worth of lines no longer kept
        const QString current = QStringLiteral("save-log.jsonl");
        QTest::newRow("one file, full") << 1 << 0 << QStringList{current} << 0;
        QTest::newRow("one line more rotates it")
            << 1 << 1 << QStringList{QStringLiteral("save-log.1.jsonl"), current} << 0;
        QTest::newRow("two rotations")
            << 2 << 1
            << QStringList{QStringLiteral("save-log.1.jsonl"), QStringLiteral("save-log.2.jsonl"), current}
            << 0;
        QTest::newRow("five rotations: four kept, the oldest dropped")
            << 5 << 3
            << QStringList{QStringLiteral("save-log.1.jsonl"), QStringLiteral("save-log.2.jsonl"),
                           QStringLiteral("save-log.3.jsonl"), QStringLiteral("save-log.4.jsonl"), current}
            << 1;
    }
    void logRotatesAndKeepsTheNewest() {
        QFETCH(int, fullFiles);
        QFETCH(int, extra);
        QFETCH(QStringList, files);
        QFETCH(int, droppedFiles);
        const qint64 lineBytes = static_cast<qint64>(NumberedLine(0).size()) + 1;
        const int perFile = static_cast<int>(SAVE_LOG_ROTATE_BYTES / lineBytes);
        const int written = fullFiles * perFile + extra;
        for (int i = 0; i < written; ++i)
            QVERIFY(AppendSaveLogLine(NumberedLine(i)).written);

        QCOMPARE(LogFiles(), files);
        for (const QString& name : files) {
            const QFileInfo f(QDir(LogDir()).filePath(name));
            QVERIFY2(f.size() <= SAVE_LOG_ROTATE_BYTES, qPrintable(name));
            QCOMPARE(Mode(f.absoluteFilePath()), 0600);
        }
        const int firstKept = droppedFiles * perFile;
        const QStringList lines = LogLines();
        QCOMPARE(lines.size(), written - firstKept);
        QCOMPARE(lines.front(), QString::fromStdString(NumberedLine(firstKept)));
        QCOMPARE(lines.back(), QString::fromStdString(NumberedLine(written - 1)));

        CWindowFixture fx(WindowOptions().Shown());
        QVERIFY(fx.Active());
        OpenViewer(fx.w.get(), [&](CSaveLogDlg& dlg) {
            const QStringList shown = dlg.ShownText().split(QLatin1Char('\n'));
            QCOMPARE(shown.size(), written - firstKept);
            QVERIFY(shown.back().contains(QStringLiteral("n%1").arg(written - 1, 6, 10, QLatin1Char('0'))));
            QVERIFY(shown.front().contains(QStringLiteral("n%1").arg(firstKept, 6, 10, QLatin1Char('0'))));
            QVERIFY(!dlg.findChild<QLabel*>(QStringLiteral("saveLogLimit"))->isVisible());
        });
    }

    // A log written before it rotated can be far longer than the viewer keeps: it reads the
    // newest part from the end, says so, and exports what it shows.
    void aLongLogShowsAndExportsItsNewestEntries() {
        QDir().mkpath(LogDir());
        QFile file(SaveLogPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        const qint64 lineBytes = static_cast<qint64>(NumberedLine(0).size()) + 1;
        const int total = static_cast<int>((CSaveLogDlg::MAX_BYTES + 3 * 1024 * 1024) / lineBytes);
        for (int i = 0; i < total; ++i)
            file.write(QByteArray::fromStdString(NumberedLine(i) + '\n'));
        file.close();
        const int shownCount = static_cast<int>(CSaveLogDlg::MAX_BYTES / lineBytes);

        CWindowFixture fx(WindowOptions().Shown());
        QVERIFY(fx.Active());
        QTemporaryDir dir;
        OpenViewer(fx.w.get(), [&](CSaveLogDlg& dlg) {
            const QStringList shown = dlg.ShownText().split(QLatin1Char('\n'));
            QCOMPARE(shown.size(), shownCount);
            QVERIFY(shown.front().contains(
                QStringLiteral("n%1").arg(total - shownCount, 6, 10, QLatin1Char('0'))));
            QVERIFY(shown.back().contains(QStringLiteral("n%1").arg(total - 1, 6, 10, QLatin1Char('0'))));
            auto* view = dlg.findChild<QListView*>(QStringLiteral("saveLogEntries"));
            QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
            auto* limit = dlg.findChild<QLabel*>(QStringLiteral("saveLogLimit"));
            QVERIFY(limit->isVisible());
            QCOMPARE(limit->text(),
                     QStringLiteral("The log holds more than the viewer keeps: the newest %1 entries are "
                                    "shown and exported. The older ones stay in the files in %2.")
                         .arg(shownCount)
                         .arg(LogDir()));
            const QString out = dir.filePath(QStringLiteral("log.jsonl"));
            QVERIFY(dlg.ExportTo(out));
            QByteArray expected;
            for (int i = total - shownCount; i < total; ++i)
                expected += QByteArray::fromStdString(NumberedLine(i) + '\n');
            QCOMPARE(FileText(out), expected);
            QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("saveLogNote"))->text(),
                     QStringLiteral("%1 entries exported to %2").arg(shownCount).arg(out));
        });
    }

    // Something other than a file where the log belongs would hang a reader: it is set aside
    // as a broken settings file is, the viewer says so at once, and the next save starts a
    // new log.
    void aLogThatIsNotAFileIsSetAside_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("directory") << "dir";
        QTest::newRow("link to a named pipe") << "link-fifo";
        QTest::newRow("link to a device") << "link-dev";
        QTest::newRow("link to nothing") << "link-none";
    }
    void aLogThatIsNotAFileIsSetAside() {
        QFETCH(QString, kind);
        const QString path = SaveLogPath();
        auto make = [&] {
            QDir().mkpath(LogDir());
            const QByteArray name = QFile::encodeName(path);
            const QByteArray pipe = QFile::encodeName(LogDir() + QStringLiteral("/pipe"));
            if (kind == QLatin1String("fifo"))
                QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            else if (kind == QLatin1String("dir"))
                QVERIFY(QDir().mkpath(path));
            else if (kind == QLatin1String("link-fifo")) {
                QFile::remove(LogDir() + QStringLiteral("/pipe"));
                QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
                QCOMPARE(::symlink(pipe.constData(), name.constData()), 0);
            } else if (kind == QLatin1String("link-dev"))
                QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
            else
                QCOMPARE(::symlink("nowhere/save-log.jsonl", name.constData()), 0);
        };
        make();
        struct stat before {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &before), 0);

        CWindowFixture fx(WindowOptions().Shown());
        QVERIFY(fx.Active());
        OpenViewer(fx.w.get(), [&](CSaveLogDlg& dlg) {
            QCOMPARE(
                dlg.ShownText(),
                QStringLiteral("The save log could not be used (it is not a file), so a new one is started. "
                               "The old one was kept as %1.broken.")
                    .arg(path));
            QVERIFY(!dlg.findChild<QPushButton*>(QStringLiteral("saveLogExport"))->isEnabled());
        });
        struct stat aside {};
        QCOMPARE(::lstat(QFile::encodeName(path + ".broken").constData(), &aside), 0);
        QCOMPARE(aside.st_mode & S_IFMT, before.st_mode & S_IFMT); // the thing itself, moved
        QVERIFY(!QFileInfo::exists(path));

        // The next save starts a new log; one put in the way again is set aside again.
        QVERIFY(AppendSaveLogLine(NumberedLine(1)).written);
        QCOMPARE(LogLines(), QStringList{QString::fromStdString(NumberedLine(1))});
        QCOMPARE(Mode(path), 0600);
        QVERIFY(QFile::remove(path));
        make();
        const SaveLogWrite write = AppendSaveLogLine(NumberedLine(2));
        QVERIFY(write.written);
        QCOMPARE(write.notice.messageId, int(MSG_SAVE_LOG_SET_ASIDE));
        QCOMPARE(write.notice.args.value(1), path + ".broken-2");
        QCOMPARE(LogLines(), QStringList{QString::fromStdString(NumberedLine(2))});
    }

    // A save with a named pipe in place of the log goes ahead, is recorded in a new log, and
    // the status line says where the pipe went.
    void aSaveWithAPipeInPlaceOfTheLogSaysWhereItWent() {
        QDir().mkpath(LogDir());
        QCOMPARE(::mkfifo(QFile::encodeName(SaveLogPath()).constData(), 0600), 0);
        CUnitsFixture fx(Family::Ub);
        fx.List({Unit(7)});
        fx.Select(0);
        SaveAndAnswer(fx, 9);
        QCOMPARE(fx.w->StatusText(),
                 QStringLiteral("The save log could not be used (it is not a file), so a new one "
                                "is started. The old one was kept as %1.broken.")
                     .arg(SaveLogPath()));
        QCOMPARE(LogLines().size(), 1);
        QVERIFY(LogLines().front().contains(QStringLiteral(R"("result":"confirmed")")));
    }

    // A log others could read (written before, or copied in) is closed to them when it is
    // next read or written; a link to a file is used through it.
    void anOpenLogIsTightened_data() {
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("read by the viewer") << false << false;
        QTest::newRow("appended to") << true << false;
        QTest::newRow("appended to through a link") << true << true;
    }
    void anOpenLogIsTightened() {
        QFETCH(bool, append);
        QFETCH(bool, throughLink);
        QDir().mkpath(LogDir());
        const QString file =
            throughLink ? LogDir() + QStringLiteral("/save-log-elsewhere.jsonl") : SaveLogPath();
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromStdString(NumberedLine(0) + '\n'));
        }
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        if (throughLink)
            QCOMPARE(
                ::symlink(QFile::encodeName(file).constData(), QFile::encodeName(SaveLogPath()).constData()),
                0);
        if (append) {
            const SaveLogWrite write = AppendSaveLogLine(NumberedLine(1));
            QVERIFY(write.written);
            QCOMPARE(write.notice.messageId, 0);
        } else {
            CWindowFixture fx(WindowOptions().Shown());
            QVERIFY(fx.Active());
            OpenViewer(fx.w.get(),
                       [](CSaveLogDlg& dlg) { QCOMPARE(dlg.ShownText().count(QLatin1Char('\n')), 0); });
        }
        QCOMPARE(Mode(file), 0600);
        QCOMPARE(LogLines().size(), append ? 2 : 1);
        QCOMPARE(QFileInfo(SaveLogPath()).isSymLink(), throughLink);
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
