// Listing pace on real UDP, run by scripts/run-bench inside scripts/e2e-netns with one
// unit-sim per family answering every search with 511 units back to back.
//
// Usage: burst_bench [--runs N] [--family relay|ub|ub2|ub3]...  (5 runs of every family)
//
// The real window, offscreen and shown, bound to the namespace's adapter. Per family, five
// searches; for each: the rows listed out of 511, the time from the first row to the 511th
// row inserted in the list's model, the simulator's own time to send the 511 replies, their
// ratio against the limit (3 times the sender's time plus 2 ms), and the lag from the last
// reply's arrival (stamped by the kernel as it reaches this side of the link) to its row.
// Then per family the worst and the median, start-up to the first search sent, and the
// resident memory after each family's searches. The family sockets get the receive buffer
// of a stock kernel (net.core.rmem_max 212992), whatever this machine allows.
#include "e2e_support.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/debug_output.h"
#include "platform/settings.h"
#include "platform/ui_language.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTreeView>
#include <atomic>
#include <cstdio>
#include <sys/socket.h>

using namespace orv;
using namespace orvbench;

namespace {

constexpr int UNITS = 511;
constexpr int STOCK_RMEM_MAX = 212992;

long ResidentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct RunFigures {
    int rows = 0;
    double listMs = -1;   // first to 511th row inserted
    double senderMs = -1; // the sim's time for its 511 replies
    double lagMs = -1;    // last reply's arrival to the 511th row
    double wireMs = -1;   // first to last reply's arrival
    int arrivals = 0;
    double takenMs = -1;      // the last reply's arrival to the receiver taking it off the socket
    double listedMs = -1;     // and from then to its row
    double firstTakenMs = -1; // the first reply's arrival to the receiver taking it
    double pauseMs = 0;       // the longest pause between two rows inserted
    int pauseAtRow = 0;
    double otherCpuMs = -1; // CPU time of every thread but the UI thread, click to 100 ms after the 511th row
    double Limit() const { return 3 * senderMs + 2; }
    bool Held() const { return listMs >= 0 && senderMs > 0 && listMs <= Limit(); }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("ORV_E2E_ADAPTER")) {
        std::fprintf(stderr, "burst_bench: run it through scripts/run-bench (inside scripts/e2e-netns)\n");
        return 2;
    }
    QStandardPaths::setTestModeEnabled(true);
    SetUiLanguage(UiLanguage::English);
    WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());

    QElapsedTimer startup;
    startup.start();
    std::atomic<qint64> firstSearchSent{-1};
    // The receivers log each reply as they take it off the socket (UB2's is quiet): the
    // count and the time of the latest.
    std::atomic<int> repliesTaken{0};
    std::atomic<qint64> lastTaken{-1};
    std::atomic<qint64> firstTaken{-1};
    SetDebugOutputSink([&](std::string_view line) {
        if (line.starts_with("HHHHH ") && (line.ends_with(" recv find message ..............") ||
                                           line.ends_with(" recv G message .............."))) {
            lastTaken = RealtimeNs();
            if (repliesTaken++ == 0)
                firstTaken = lastTaken.load();
        }
        if (line == "HHHHHHHHHHHHH Send G command.............2" && firstSearchSent < 0)
            firstSearchSent = startup.nsecsElapsed();
    });
    CZRDetectorDlg w;
    w.show();
    w.OnInitDialog();
    RunUntil([&] { return firstSearchSent >= 0; }, 5000);
    std::printf("start-up (window built) to the first search sent: %.1f ms (the fixed 30 ms timer and "
                "300 ms wait included)\n",
                Ms(firstSearchSent));
    if (w.AdapterIp() != qEnvironmentVariable("ORV_E2E_ADAPTER")) {
        std::fprintf(stderr, "burst_bench: bound to %s, not the test adapter\n", qPrintable(w.AdapterIp()));
        return 1;
    }
    CArrivalClock arrivals(w.AdapterIp());
    if (!arrivals.Valid())
        std::printf("(no packet socket, so no arrival times: the lag is not measured)\n");

    // Default Linux limits: the sockets ask for 4 MiB, which a stock kernel caps at
    // net.core.rmem_max = 212992 (doubled for its bookkeeping). The cap is the same for the
    // whole machine, so it is set here per socket instead.
    QStringList buffers;
    for (Family f : ALL_FAMILIES) {
        const int fd = w.Engine().Socket(f).Fd();
        int bytes = STOCK_RMEM_MAX;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        socklen_t size = sizeof bytes;
        ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, &size);
        buffers << QString::number(bytes);
    }
    std::printf("receive buffers of the family sockets as on a stock kernel: %s bytes\n",
                qPrintable(buffers.join(", ")));

    // When the first row and the 511th row went into the list's model, and the longest
    // pause between two insertions on the way.
    qint64 firstRow = -1, row511 = -1, lastInsert = -1, longestPause = 0;
    int pauseAtRow = 0;
    QAbstractItemModel* model = w.List()->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex& parent, int first, int) {
                         if (parent.isValid())
                             return;
                         const qint64 now = RealtimeNs();
                         if (firstRow < 0)
                             firstRow = now;
                         if (row511 >= 0)
                             return;
                         if (lastInsert >= 0 && now - lastInsert > longestPause) {
                             longestPause = now - lastInsert;
                             pauseAtRow = first;
                         }
                         lastInsert = now;
                         if (model->rowCount() >= UNITS)
                             row511 = now;
                     });

    struct Run {
        Family family;
        const char* word;
    };
    int runs = 5;
    std::vector<Run> families;
    const std::vector<Run> all = {
        {Family::Relay, "relay"}, {Family::Ub, "ub"}, {Family::Ub2, "ub2"}, {Family::Ub3, "ub3"}};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--runs")
            runs = std::max(1, args[i + 1].toInt());
        for (const Run& r : all)
            if (args[i] == "--family" && args[i + 1] == QLatin1String(r.word))
                families.push_back(r);
    }
    if (families.empty())
        families = all;
    std::printf(
        "\n== Listing pace: %d searches per family, each answered by %d units back to back; %d cores, "
        "load average %s\n",
        runs, UNITS, QThread::idealThreadCount(), qPrintable(LoadAverage()));
    QStringList summaries;
    for (const Run& run : families) {
        QTest::mouseClick(w.control(FamilyButton(run.family)), Qt::LeftButton, {}, QPoint(5, 5));
        std::vector<RunFigures> figures;
        for (int i = 0; i < runs; ++i) {
            RunUntil([&] { return !w.SearchPending(); }, 3000);
            RunFor(50);
            arrivals.Take(0, 0); // what came before this search
            const std::size_t burstsBefore = SenderBursts(run.word).size();
            firstRow = row511 = lastInsert = lastTaken = firstTaken = -1;
            repliesTaken = 0;
            longestPause = 0;
            pauseAtRow = 0;
            const qint64 cpuBefore = ProcessCpuNs() - ThreadCpuNs();
            QTest::mouseClick(w.control(IDC_SEARCH), Qt::LeftButton, {}, QPoint(5, 5));
            RunUntil([&] { return row511 >= 0; }, 5000);
            RunUntil([&] { return SenderBursts(run.word).size() > burstsBefore; }, 1000);
            RunFor(100);
            // The receive threads' (the old one's quit, the new one's burst window) and
            // Qt's own threads', which idle here.
            const qint64 cpuAfter = ProcessCpuNs() - ThreadCpuNs();

            RunFigures f;
            f.rows = w.List()->model()->rowCount();
            f.pauseMs = Ms(longestPause);
            f.otherCpuMs = Ms(cpuAfter - cpuBefore);
            f.pauseAtRow = pauseAtRow;
            if (row511 >= 0)
                f.listMs = Ms(row511 - firstRow);
            if (const auto bursts = SenderBursts(run.word); bursts.size() > burstsBefore)
                f.senderMs = bursts.back().ms;
            const std::vector<qint64> came =
                arrivals.Take(Info(run.family).port, Info(run.family).recordSize);
            f.arrivals = static_cast<int>(came.size());
            if (!came.empty()) {
                f.wireMs = Ms(came.back() - came.front());
                if (row511 >= 0)
                    f.lagMs = Ms(row511 - came.back());
                if (repliesTaken == UNITS && row511 >= 0) {
                    f.takenMs = Ms(lastTaken - came.back());
                    f.listedMs = Ms(row511 - lastTaken);
                }
                if (firstTaken >= 0)
                    f.firstTakenMs = Ms(firstTaken - came.front());
            }
            figures.push_back(f);
            QString line = QString("%1 run %2: rows %3/%4; ")
                               .arg(QString::fromLatin1(run.word), -5)
                               .arg(i + 1)
                               .arg(f.rows)
                               .arg(UNITS);
            if (f.listMs < 0)
                line += QString("the %1th row never came").arg(UNITS);
            else
                line +=
                    QString("first to %1th row %2 ms; sender %3 ms; ratio %4 (limit 3x + 2 ms = %5 ms: %6); "
                            "last reply's arrival to its row %7 ms")
                        .arg(UNITS)
                        .arg(f.listMs, 0, 'f', 2)
                        .arg(f.senderMs, 0, 'f', 2)
                        .arg(f.senderMs > 0 ? f.listMs / f.senderMs : -1.0, 0, 'f', 2)
                        .arg(f.Limit(), 0, 'f', 2)
                        .arg(f.Held() ? "held" : "MISSED")
                        .arg(f.lagMs, 0, 'f', 2);
            if (f.takenMs >= 0)
                line += QString(" (taken off the socket %1 ms after arriving, its row %2 ms later)")
                            .arg(f.takenMs, 0, 'f', 2)
                            .arg(f.listedMs, 0, 'f', 2);
            line += QString("; %1 replies arrived over %2 ms").arg(f.arrivals).arg(f.wireMs, 0, 'f', 2);
            if (f.firstTakenMs >= 0)
                line += QString(", the first taken off the socket %1 ms after arriving")
                            .arg(f.firstTakenMs, 0, 'f', 2);
            if (f.listMs >= 0)
                line += QString("; longest pause between rows %1 ms (before row %2)")
                            .arg(f.pauseMs, 0, 'f', 2)
                            .arg(f.pauseAtRow + 1);
            line += QString("; receive threads' CPU %1 ms").arg(f.otherCpuMs, 0, 'f', 2);
            // A search that lost answers must say so (the notice of lost answers).
            if (!w.StatusText().isEmpty())
                line += QString("; status line: \"%1\"").arg(w.StatusText());
            std::printf("%s\n", qPrintable(line));
        }
        std::vector<double> ratios, lists, lags, cpus;
        int complete = 0, held = 0;
        for (const RunFigures& f : figures) {
            cpus.push_back(f.otherCpuMs);
            complete += f.rows == UNITS;
            held += f.Held();
            if (f.listMs >= 0 && f.senderMs > 0)
                ratios.push_back(f.listMs / f.senderMs);
            if (f.listMs >= 0)
                lists.push_back(f.listMs);
            if (f.lagMs >= 0)
                lags.push_back(f.lagMs);
        }
        summaries << QString("%1: %2/%3 runs listed %4 of %4; ratio worst %5, median %6; first to %4th row "
                             "worst %7 ms, median %8 ms; limit held in %9/%3 runs; last reply to its row "
                             "worst %10 ms, median %11 ms; receive threads' CPU per search worst %13 ms, "
                             "median %14 ms; resident memory %12 MiB")
                         .arg(QString::fromLatin1(run.word), -5)
                         .arg(complete)
                         .arg(runs)
                         .arg(UNITS)
                         .arg(Worst(ratios), 0, 'f', 2)
                         .arg(Median(ratios), 0, 'f', 2)
                         .arg(Worst(lists), 0, 'f', 2)
                         .arg(Median(lists), 0, 'f', 2)
                         .arg(held)
                         .arg(lags.empty() ? QString("n/a") : QString::number(Worst(lags), 'f', 2))
                         .arg(lags.empty() ? QString("n/a") : QString::number(Median(lags), 'f', 2))
                         .arg(ResidentKiB() / 1024.0, 0, 'f', 1)
                         .arg(Worst(cpus), 0, 'f', 2)
                         .arg(Median(cpus), 0, 'f', 2);
    }
    std::printf("\n== Listing pace per family (goal: 511 of 511 every run, first to 511th row at most 3x the "
                "sender's time + 2 ms, last reply to its row at most 1 ms in the median and 3 ms worst; the "
                "receive threads' CPU at most 30 ms per search)\n");
    for (const QString& s : summaries)
        std::printf("%s\n", qPrintable(s));
    std::printf("load average at the end: %s\n", qPrintable(LoadAverage()));
    SetDebugOutputSink({});
    return 0;
}
