// Listing pace on real UDP, run by scripts/run-bench inside scripts/e2e-netns with one
// unit-sim per family answering every search with 511 units back to back.
//
// The real window, offscreen and shown, bound to the namespace's adapter. Per family, five
// searches; for each: the rows listed out of 511, the time from the first row to the 511th
// row inserted in the list's model, the simulator's own time to send the 511 replies, their
// ratio against the limit (3 times the sender's time plus 2 ms), and the lag from the last
// reply's arrival (stamped by the kernel as it reaches this side of the link) to its row.
// Then per family the worst and the median, start-up to the first search sent, and the
// resident memory after each family's searches.
#include "core/control_ids.h"
#include "e2e_support.h"
#include "gui/main_window.h"
#include "platform/debug_output.h"
#include "platform/settings.h"
#include "platform/ui_language.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <atomic>
#include <cstdio>

using namespace orv;
using namespace orvbench;

namespace {

constexpr int UNITS = 511;
constexpr int RUNS = 5;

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
    double takenMs = -1;  // the last reply's arrival to the receiver taking it off the socket
    double listedMs = -1; // and from then to its row
    double pauseMs = 0;   // the longest pause between two rows inserted
    int pauseAtRow = 0;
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
    SetDebugOutputSink([&](std::string_view line) {
        if (line.starts_with("HHHHH ") && (line.ends_with(" recv find message ..............") ||
                                           line.ends_with(" recv G message .............."))) {
            lastTaken = RealtimeNs();
            ++repliesTaken;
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
    std::printf(
        "\n== Listing pace: %d searches per family, each answered by %d units back to back; %d cores, "
        "load average %s\n",
        RUNS, UNITS, QThread::idealThreadCount(), qPrintable(LoadAverage()));
    QStringList summaries;
    for (const Run& run : {Run{Family::Relay, "relay"}, Run{Family::Ub, "ub"}, Run{Family::Ub2, "ub2"},
                           Run{Family::Ub3, "ub3"}}) {
        QTest::mouseClick(w.control(Info(run.family).buttonId), Qt::LeftButton, {}, QPoint(5, 5));
        std::vector<RunFigures> figures;
        for (int i = 0; i < RUNS; ++i) {
            RunUntil([&] { return !w.SearchPending(); }, 3000);
            RunFor(50);
            arrivals.Take(0, 0); // what came before this search
            const std::size_t burstsBefore = SenderBursts(run.word).size();
            firstRow = row511 = lastInsert = lastTaken = -1;
            repliesTaken = 0;
            longestPause = 0;
            pauseAtRow = 0;
            QTest::mouseClick(w.control(IDC_SEARCH), Qt::LeftButton, {}, QPoint(5, 5));
            RunUntil([&] { return row511 >= 0; }, 5000);
            RunUntil([&] { return SenderBursts(run.word).size() > burstsBefore; }, 1000);
            RunFor(100);

            RunFigures f;
            f.rows = w.List()->topLevelItemCount();
            f.pauseMs = Ms(longestPause);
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
            }
            figures.push_back(f);
            const QString breakdown =
                f.takenMs < 0 ? QString("-")
                              : QString("taken off the socket %1 ms after arriving, its row %2 ms later")
                                    .arg(f.takenMs, 0, 'f', 2)
                                    .arg(f.listedMs, 0, 'f', 2);
            std::printf(
                "%-5s run %d: rows %3d/%d; first to %dth row %6.2f ms; sender %5.2f ms; ratio %5.2f "
                "(limit 3x + 2 ms = %5.2f ms: %s); last reply's arrival to its row %5.2f ms (%s); "
                "replies arrived %d over %.2f ms; longest pause between rows %.2f ms (before row %d)\n",
                run.word, i + 1, f.rows, UNITS, UNITS, f.listMs, f.senderMs,
                f.senderMs > 0 ? f.listMs / f.senderMs : -1.0, f.Limit(), f.Held() ? "held" : "MISSED",
                f.lagMs, qPrintable(breakdown), f.arrivals, f.wireMs, f.pauseMs, f.pauseAtRow + 1);
        }
        std::vector<double> ratios, lists, lags;
        int complete = 0, held = 0;
        for (const RunFigures& f : figures) {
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
                             "worst %10 ms, median %11 ms; resident memory %12 MiB")
                         .arg(QString::fromLatin1(run.word), -5)
                         .arg(complete)
                         .arg(RUNS)
                         .arg(UNITS)
                         .arg(Worst(ratios), 0, 'f', 2)
                         .arg(Median(ratios), 0, 'f', 2)
                         .arg(Worst(lists), 0, 'f', 2)
                         .arg(Median(lists), 0, 'f', 2)
                         .arg(held)
                         .arg(lags.empty() ? QString("n/a") : QString::number(Worst(lags), 'f', 2))
                         .arg(lags.empty() ? QString("n/a") : QString::number(Median(lags), 'f', 2))
                         .arg(ResidentKiB() / 1024.0, 0, 'f', 1);
    }
    std::printf("\n== Listing pace per family (goal: 511 of 511 every run, first to 511th row at most 3x the "
                "sender's time + 2 ms, last reply to its row at most 2 ms)\n");
    for (const QString& s : summaries)
        std::printf("%s\n", qPrintable(s));
    std::printf("load average at the end: %s\n", qPrintable(LoadAverage()));
    SetDebugOutputSink({});
    return 0;
}
