// How long the UI thread is held, on real UDP: run by scripts/run-bench inside
// scripts/e2e-netns with one unit-sim per family answering every search with 511 units
// back to back (the relay-server sim also takes set requests and acknowledges them).
//
// The real window, offscreen and shown, bound to the namespace's adapter. A 1 ms timer on
// the UI thread beats while the user works; the longest time between two beats is the
// longest the window could not answer. The UI thread's CPU time in that gap tells a busy
// window from one that waited for a core (the machine is shared). What the user does:
//   search         Search with the family's 511 units listed and its receiver running:
//                  the old receiver's quit and grace, the new one, the 511 rows coming in
//   family switch  a family button (which empties the list and reshapes the panel), then
//                  Search, until the new family's 511 units are listed
//   relay refresh  with the 511 relay servers listed: a row selected and its address
//                  changed, then Save; the server acknowledges, and the window searches
//                  again at once, a second later, and 5 s after the save; watched until
//                  the last of these has listed the 511 servers again
// Each is watched from the click until its units are listed; the worst gap per kind is
// printed, with the time the click itself held the thread.
//
// Usage: ui_block_bench [--answering-twice relay|ub|ub2|ub3]
//   the sim of that family answers with a second, different answer per unit (unit-sim
//   --dup-mac): its searches are told apart as "search, two answers per unit"
#include "e2e_support.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "heartbeat.h"
#include "platform/debug_output.h"
#include "platform/settings.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace orv;
using namespace orvbench;

namespace {

constexpr int UNITS = 511;
constexpr double GOAL_MS = 16;

const char* const FAMILY_WORD[] = {"relay", "UB", "UB2", "UB3"};

struct Measured {
    CHeartbeat::Gap gap;   // the longest between two beats
    double atMs = 0;       // when it began, after the click
    CHeartbeat::Gap own;   // the one with the most time of the UI thread's own
    CHeartbeat::Gap later; // the longest that began after the click had returned
    double clickMs = 0;    // the click itself, wall time
    double clickCpuMs = 0;
    double totalMs = 0; // click to all units listed
    int rows = 0;
};

class CUiBlockBench {
public:
    explicit CUiBlockBench(CZRDetectorDlg& w) : m_w(w) {
        QObject::connect(&w.Engine(), &CEngine::searchDone, [this](Family f) { ++m_searchesDone[Index(f)]; });
    }

    void Click(int id) { QTest::mouseClick(m_w.control(id), Qt::LeftButton, {}, QPoint(5, 5)); }
    int Rows() const { return m_w.List()->model()->rowCount(); }
    bool Listed() const { return !m_w.SearchPending() && Rows() >= UNITS; }

    // The user's clicks, then the event loop until `done` holds: the worst gap from the
    // clicks on.
    template <class Clicks, class Done> Measured Watch(Clicks clicks, Done done, int timeoutMs) {
        RunFor(100); // the heart beats before the click
        Measured m;
        const qint64 from = m_beat.Now();
        const qint64 cpuFrom = ThreadCpuNs();
        clicks();
        const qint64 clicked = m_beat.Now();
        m.clickMs = Ms(clicked - from);
        m.clickCpuMs = Ms(ThreadCpuNs() - cpuFrom);
        RunUntil(done, timeoutMs);
        const qint64 to = m_beat.Now();
        m.totalMs = Ms(to - from);
        RunFor(50); // the beat that ends a gap still open
        m.gap = m_beat.Longest(from, to);
        m.atMs = m.gap.to > 0 ? Ms(m.gap.from - from) : 0;
        m.own = m_beat.MostOwnTime(from, to);
        m.later = m_beat.LongestBegunIn(clicked, to);
        m.rows = Rows();
        return m;
    }

    Measured Search() {
        return Watch([&] { Click(IDC_SEARCH); }, [&] { return Listed(); }, 5000);
    }
    Measured SwitchTo(Family f) {
        return Watch(
            [&] {
                Click(FamilyButton(f));
                Click(IDC_SEARCH);
            },
            [&] { return Listed(); }, 5000);
    }
    // Row `row` of the relay servers gets a new address and is saved; watched until the
    // three searches that follow have listed the servers again.
    Measured RelayRefresh(int row, std::uint32_t newIp) {
        QTreeView* list = m_w.List();
        list->setCurrentIndex(list->model()->index(row, 0));
        m_w.SetIpField(IDC_IP, newIp);
        const int before = m_searchesDone[Index(Family::Relay)];
        return Watch([&] { Click(IDC_SAVE_SETTING); },
                     [&, before] { return m_searchesDone[Index(Family::Relay)] >= before + 3 && Listed(); },
                     10000);
    }
    int RelaySearches() const { return m_searchesDone[Index(Family::Relay)]; }

private:
    CZRDetectorDlg& m_w;
    CHeartbeat m_beat;
    std::array<int, 4> m_searchesDone{};
};

QString Parts(const CHeartbeat::Gap& g) {
    return QString("running %1, waiting for a core %2, asleep %3")
        .arg(Ms(g.running), 0, 'f', 1)
        .arg(Ms(g.waiting), 0, 'f', 1)
        .arg(g.AsleepMs(), 0, 'f', 1);
}

void Print(const QString& what, const Measured& m) {
    std::printf(
        "%-28s longest gap %5.1f ms, %6.1f ms after the click (%s); the click itself %5.1f ms (%4.1f ms "
        "CPU); once it had returned, longest gap %5.1f ms (%s); %3d rows listed after %5.0f ms\n",
        qPrintable(what), m.gap.Ms(), m.atMs, qPrintable(Parts(m.gap)), m.clickMs, m.clickCpuMs, m.later.Ms(),
        qPrintable(Parts(m.later)), m.rows, m.totalMs);
}

void Summary(const char* kind, const std::vector<Measured>& runs) {
    if (runs.empty())
        return;
    std::vector<double> gaps;
    const Measured* worst = &runs.front();
    const Measured* worstLater = &runs.front();
    const Measured* worstOwn = &runs.front();
    double click = 0;
    for (const Measured& m : runs) {
        gaps.push_back(m.gap.Ms());
        click = std::max(click, m.clickMs);
        if (m.gap.Ms() > worst->gap.Ms())
            worst = &m;
        if (m.later.Ms() > worstLater->later.Ms())
            worstLater = &m;
        if (m.own.OwnMs() > worstOwn->own.OwnMs())
            worstOwn = &m;
    }
    const double own = worstOwn->own.OwnMs();
    std::printf(
        "%s, %zu runs: longest gap %5.1f ms (%s), median of the runs' longest %5.1f ms; longest click "
        "%5.1f ms; longest gap once the clicks had returned %5.1f ms (%s); the most of the UI thread's "
        "own time in one gap %5.1f ms; goal %.0f ms: %s\n",
        kind, runs.size(), worst->gap.Ms(), qPrintable(Parts(worst->gap)), Median(gaps), click,
        worstLater->later.Ms(), qPrintable(Parts(worstLater->later)), own, GOAL_MS,
        own <= GOAL_MS ? "held" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("ORV_E2E_ADAPTER")) {
        std::fprintf(stderr, "ui_block_bench: run it through scripts/run-bench (inside scripts/e2e-netns)\n");
        return 2;
    }
    QStandardPaths::setTestModeEnabled(true);
    SetUiLanguage(UiLanguage::English);
    SetDebugOutputSink([](std::string_view) {});
    QStringList messages;
    SetMessageSink([&](int, const QString& text) { messages << text; });
    SetQuestionSink([&](int, const QString& text) {
        messages << text;
        return true;
    });
    WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());

    CZRDetectorDlg w;
    w.show();
    w.OnInitDialog();
    if (w.AdapterIp() != qEnvironmentVariable("ORV_E2E_ADAPTER")) {
        std::fprintf(stderr, "ui_block_bench: bound to %s, not the test adapter\n",
                     qPrintable(w.AdapterIp()));
        return 1;
    }
    CUiBlockBench bench(w);
    // The start-up search lists the relay servers.
    RunUntil([&] { return bench.Listed(); }, 5000);

    std::printf("== UI thread blocked (1 ms heartbeat; a gap is the time between two beats); %d cores, load "
                "average %s\n",
                QThread::idealThreadCount(), qPrintable(LoadAverage()));
    int twice = -1;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--answering-twice")
            for (Family f : ALL_FAMILIES)
                if (args[i + 1].compare(QLatin1String(FAMILY_WORD[Index(f)]), Qt::CaseInsensitive) == 0)
                    twice = static_cast<int>(f);
    std::vector<Measured> searches, twiceSearches, switches, refreshes;
    auto searchTwice = [&](Family f) {
        const bool answeredTwice = static_cast<int>(f) == twice;
        std::vector<Measured>& kind = answeredTwice ? twiceSearches : searches;
        for (int i = 0; i < 2; ++i) {
            kind.push_back(bench.Search());
            Print(QString("search %1 (%2)%3")
                      .arg(FAMILY_WORD[Index(f)])
                      .arg(i + 1)
                      .arg(answeredTwice ? ", 2 answers each" : ""),
                  kind.back());
        }
    };
    searchTwice(Family::Relay);
    Family shown = Family::Relay;
    for (Family f : {Family::Ub, Family::Ub2, Family::Ub3, Family::Relay}) {
        switches.push_back(bench.SwitchTo(f));
        Print(QString("switch %1 to %2").arg(FAMILY_WORD[Index(shown)], FAMILY_WORD[Index(f)]),
              switches.back());
        shown = f;
        if (f != Family::Relay)
            searchTwice(f);
    }
    for (int i = 0; i < 3; ++i) {
        // Relay-0001 .. 0003 (10.0.0.1 ..) move to 10.0.1.1 ..
        const int before = bench.RelaySearches();
        refreshes.push_back(bench.RelayRefresh(i, 0x0A000101u + static_cast<std::uint32_t>(i)));
        Print(QString("relay refresh %1 (%2 searches)").arg(i + 1).arg(bench.RelaySearches() - before),
              refreshes.back());
    }

    std::printf("\n== UI thread blocked, worst per kind (goal: at most %.0f ms, one frame)\n", GOAL_MS);
    Summary("search", searches);
    Summary("search, 2 answers per unit", twiceSearches);
    Summary("family switch", switches);
    Summary("relay refresh", refreshes);
    std::printf("load average at the end: %s\n", qPrintable(LoadAverage()));
    if (!messages.isEmpty())
        std::printf("messages shown: %s\n", qPrintable(messages.join(" | ")));
    SetMessageSink({});
    SetQuestionSink({});
    SetDebugOutputSink({});
    return 0;
}
