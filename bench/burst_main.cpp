// End-to-end timings on real UDP, run by scripts/run-bench inside scripts/e2e-netns with
// one unit-sim per family answering every search with 511 units back to back.
//
// Prints, per family: rows listed out of 511, the time from the first row to the 511th row
// shown, and the simulator's own time to send the 511 replies; then start-up to the first
// search sent, the UI thread's time inside a search with no units, and resident memory.
#include "core/control_ids.h"
#include "gui/main_window.h"
#include "platform/debug_output.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <cstdio>

using namespace orv;

namespace {

long ResidentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The simulators report how long each burst of answers took; the last line per family counts.
QString SenderTime(const char* family) {
    const QString dir = qEnvironmentVariable("ORV_E2E_SIM_OUT");
    QString found = "n/a";
    const QRegularExpression re(QString("family %1: sent (\\d+) replies in (\\d+) us").arg(family));
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        QFile f(dir + "/" + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const auto m = re.match(QString::fromUtf8(line));
            if (m.hasMatch())
                found = QString("%1 replies in %2 ms")
                            .arg(m.captured(1))
                            .arg(m.captured(2).toDouble() / 1000.0, 0, 'f', 2);
        }
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    SetUiLanguage(UiLanguage::English);
    SetDebugOutputSink([](std::string_view) {});

    QElapsedTimer startup;
    startup.start();
    std::atomic<qint64> firstSearchSent{-1};
    SetDebugOutputSink([&](std::string_view line) {
        if (line == "HHHHHHHHHHHHH Send G command.............2" && firstSearchSent < 0)
            firstSearchSent = startup.nsecsElapsed();
    });
    CZRDetectorDlg w;
    w.OnInitDialog();
    while (firstSearchSent < 0 && startup.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("start-up to first search sent: %.1f ms (the search waits 30 ms + 300 ms by design)\n",
                firstSearchSent / 1e6);

    struct Run {
        Family family;
        const char* name;
    };
    for (const Run& run : {Run{Family::Relay, "relay"}, Run{Family::Ub, "ub"}, Run{Family::Ub2, "ub2"},
                           Run{Family::Ub3, "ub3"}}) {
        QTest::mouseClick(w.control(Info(run.family).buttonId), Qt::LeftButton, {}, QPoint(5, 5));
        w.OnBnClickedSearch();
        QTreeWidget* list = w.List();
        QElapsedTimer clock;
        clock.start();
        qint64 first = -1, last = -1;
        while (clock.elapsed() < 5000 && last < 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const int rows = list->topLevelItemCount();
            if (rows > 0 && first < 0)
                first = clock.nsecsElapsed();
            if (rows >= 511)
                last = clock.nsecsElapsed();
        }
        QTest::qWait(300);
        std::printf("%-5s rows %3d/511, first to 511th row shown: %s; sender: %s; RSS %ld KiB\n", run.name,
                    list->topLevelItemCount(),
                    last < 0 ? "not reached"
                             : QString("%1 ms").arg((last - first) / 1e6, 0, 'f', 2).toUtf8().constData(),
                    SenderTime(run.name).toUtf8().constData(), ResidentKiB());
    }

    // A search with nobody answering: how long the UI thread is held.
    QTest::mouseClick(w.control(IDC_FAMILY_UB2), Qt::LeftButton, {}, QPoint(5, 5));
    QElapsedTimer held;
    held.start();
    w.OnBnClickedSearch(); // replaces a running receiver: 200 ms + 300 ms by design
    std::printf("UI thread held by a search (receiver running): %.1f ms (design: 500 ms)\n",
                held.nsecsElapsed() / 1e6);
    return 0;
}
