// The save log viewer against a long log: the longest the window's thread is held when the
// user presses Ctrl+L, and how much resident memory the viewer takes, with a log of 1 M
// entries written before the log rotated (about 230 MB in one file); then with a named pipe
// in place of the log.
//
// The real main window, offscreen and shown (no sockets: nothing is searched). A 1 ms timer
// beats on the window's thread; the longest time between two beats from the key press until
// the viewer has closed again is the longest the window could not answer. The thread's own
// time in that gap (all but its wait for a core, from /proc/thread-self/schedstat) is what
// the goal is judged on, as in ui_block_bench: the machine is shared.
//
// Usage: save_log_bench [--entries N] [--runs N]
// The log is written to Qt's test data location and removed at the end.
#include "e2e_support.h"
#include "gui/base/message_box.h"
#include "gui/dialogs/save_log_dlg.h"
#include "gui/main_window/main_window.h"
#include "heartbeat.h"
#include "platform/debug_output.h"
#include "platform/save_log_file.h"
#include "platform/settings.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

using namespace orv;
using namespace orvbench;

namespace {

constexpr double GOAL_MS = 16;
constexpr double GOAL_RSS_MB = 50;

// A figure of /proc/self/status in MiB ("VmRSS", "VmHWM").
double StatusMb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(std::strlen(key)) + 1)
                       .trimmed()
                       .split(' ')
                       .value(0)
                       .toDouble() /
                   1024;
    return 0;
}

// Restarts the peak resident size (VmHWM) from the current one.
void ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// `entries` lines as saves write them, of the usual kinds, into the log in one file.
qint64 WriteLog(int entries) {
    QFile::remove(SaveLogPath());
    QFile file(SaveLogPath());
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    static const SaveLogResult RESULTS[] = {SaveLogResult::Confirmed, SaveLogResult::NotTaken,
                                            SaveLogResult::NoAnswer, SaveLogResult::FamilyChanged};
    QByteArray chunk;
    for (int i = 0; i < entries; ++i) {
        SaveLogEntry e;
        e.time = "2025-03-04T10:15:30+09:00";
        e.family = ALL_FAMILIES[static_cast<std::size_t>(i) % 4];
        char mac[18];
        std::snprintf(mac, sizeof mac, "02:00:00:%02X:%02X:%02X", (i >> 16) & 0xff, (i >> 8) & 0xff,
                      i & 0xff);
        e.mac = mac;
        e.result = RESULTS[i % 4];
        if (e.result == SaveLogResult::NotTaken)
            e.differing = {"ip"};
        const std::string ip = "10.0." + std::to_string((i >> 8) & 0xff) + "." + std::to_string(i & 0xff);
        e.changes = {
            {"ip", ip, "10.1.0.9"}, {"name", "Gate-" + std::to_string(i), "Door"}, {"sta-password", {}, {}}};
        chunk += QByteArray::fromStdString(SaveLogLine(e)) + '\n';
        if (chunk.size() > 4 * 1024 * 1024) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return file.size();
}

struct Opened {
    CHeartbeat::Gap gap;  // the longest between two beats
    CHeartbeat::Gap own;  // the one with the most of the thread's own time
    double shownMs = 0;   // key press to the entries shown
    int rows = 0;         // entries shown
    double rssBefore = 0; // MiB
    double rssShown = 0;
    double rssPeak = 0;
    double rssAfter = 0;   // the viewer closed
    QString first;         // the first line shown
    double cpuMs = 0;      // the window thread's CPU time from the key press until the viewer closed
    double ownAtMs = 0;    // when the gap with the most own time began, after the key press
    double closedAtMs = 0; // when the viewer was told to close, after the key press
};

// Ctrl+L on the window; the viewer is watched until it has shown what it read, kept open
// 300 ms, and closed.
Opened OpenViewer(CZRDetectorDlg& w, CHeartbeat& beat) {
    Opened o;
    // The shortcut belongs to the window: it is made active again after a viewer closed.
    w.activateWindow();
    QTest::qWaitForWindowActive(&w);
    RunFor(200);
    o.rssBefore = StatusMb("VmRSS:");
    ResetPeak();
    const qint64 from = beat.Now();
    const qint64 cpuFrom = ThreadCpuNs();
    qint64 cpuTo = cpuFrom;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CSaveLogDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        RunUntil([&] { return dlg->Loaded(); }, 60000);
        o.shownMs = Ms(beat.Now() - from);
        o.rssShown = StatusMb("VmRSS:");
        // From the view, as it paints them: the whole text would be made here for every row.
        const QAbstractItemModel* model =
            dlg->findChild<QListView*>(QStringLiteral("saveLogEntries"))->model();
        o.rows = model->rowCount();
        o.first = model->index(0, 0).data().toString();
        RunFor(300);
        cpuTo = ThreadCpuNs();
        o.closedAtMs = Ms(beat.Now() - from);
        dlg->reject();
    });
    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    const qint64 to = beat.Now();
    RunFor(100);
    // The peak as the kernel counts it is updated lazily: never below a figure read meanwhile.
    o.rssPeak = std::max(StatusMb("VmHWM:"), o.rssShown);
    o.rssAfter = StatusMb("VmRSS:");
    o.cpuMs = Ms(cpuTo - cpuFrom);
    o.gap = beat.Longest(from, to);
    o.own = beat.MostOwnTime(from, to);
    o.ownAtMs = Ms(o.own.from - from);
    return o;
}

void Print(const char* what, const Opened& o) {
    std::printf(
        "%-26s longest gap %6.1f ms (running %5.1f, waiting for a core %5.1f, asleep %5.1f); the most "
        "own time in one gap %6.1f ms (running %5.1f; from %5.1f ms, closed at %5.1f ms); entries shown "
        "after %7.1f ms (%d rows); window thread CPU while open %6.1f ms; resident %5.1f MiB before, "
        "%5.1f shown, peak %5.1f, %5.1f after closing\n",
        what, o.gap.Ms(), Ms(o.gap.running), Ms(o.gap.waiting), o.gap.OwnMs() - Ms(o.gap.running),
        o.own.OwnMs(), Ms(o.own.running), o.ownAtMs, o.closedAtMs, o.shownMs, o.rows, o.cpuMs, o.rssBefore,
        o.rssShown, o.rssPeak, o.rssAfter);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(SETTINGS_ORGANISATION));
    QApplication::setApplicationName(QString::fromLatin1(SETTINGS_APPLICATION));
    QStandardPaths::setTestModeEnabled(true);
    SetUiLanguage(UiLanguage::English);
    SetDebugOutputSink([](std::string_view) {});
    SetMessageSink([](int, const QString&) {});
    int entries = 1'000'000, runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--entries")
            entries = args[i + 1].toInt();
        else if (args[i] == "--runs")
            runs = args[i + 1].toInt();
    }
    QDir().mkpath(QFileInfo(SaveLogPath()).absolutePath());
    QElapsedTimer made;
    made.start();
    const qint64 bytes = WriteLog(entries);
    if (bytes < 0) {
        std::fprintf(stderr, "save_log_bench: cannot write %s\n", qPrintable(SaveLogPath()));
        return 1;
    }
    std::printf("== The save log viewer (Ctrl+L); %d cores, load average %s\n", QThread::idealThreadCount(),
                qPrintable(LoadAverage()));
    std::printf(
        "log: %d entries, %.1f MB in one file (written in %.1f s); the viewer reads at most %.0f MiB\n",
        entries, bytes / 1e6, made.elapsed() / 1000.0, CSaveLogDlg::MAX_BYTES / 1048576.0);

    CZRDetectorDlg w;
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) {
        std::fprintf(stderr, "save_log_bench: the window did not become active\n");
        return 1;
    }
    CHeartbeat beat;
    std::vector<Opened> opened;
    double worstOwn = 0, worstRunning = 0, worstGrowth = 0;
    for (int i = 0; i < runs; ++i) {
        opened.push_back(OpenViewer(w, beat));
        Print(QString("1 M-entry log, opening %1").arg(i + 1).toUtf8().constData(), opened.back());
        worstOwn = std::max(worstOwn, opened.back().own.OwnMs());
        worstRunning = std::max(worstRunning, Ms(opened.back().own.running));
        worstGrowth = std::max(worstGrowth, opened.back().rssPeak - opened.back().rssBefore);
    }
    if (!opened.empty())
        std::printf("first entry shown: %s\n", qPrintable(opened.back().first));
    QFile::remove(SaveLogPath());

    // A named pipe in its place: set aside, and the viewer says so.
    const QByteArray pipe = QFile::encodeName(SaveLogPath());
    ::mkfifo(pipe.constData(), 0600);
    const Opened fifo = OpenViewer(w, beat);
    Print("named pipe as the log", fifo);
    std::printf("named pipe shown as: %s\n", qPrintable(fifo.first));
    QFile::remove(SaveLogPath() + ".broken");

    std::printf(
        "\n== Ctrl+L with a %d-entry log, %d openings: the most of the window thread's own time in one gap "
        "%.1f ms, of it at most %.1f ms running (goal %.0f ms: %s); resident memory growth at most %.1f MiB "
        "(goal < %.0f MB: %s); named pipe: %.1f ms\n",
        entries, runs, worstOwn, worstRunning, GOAL_MS, worstOwn <= GOAL_MS ? "held" : "MISSED", worstGrowth,
        GOAL_RSS_MB, worstGrowth * 1.048576 < GOAL_RSS_MB ? "held" : "MISSED", fifo.own.OwnMs());
    std::printf("load average at the end: %s\n", qPrintable(LoadAverage()));
    SetMessageSink({});
    SetDebugOutputSink({});
    return 0;
}
