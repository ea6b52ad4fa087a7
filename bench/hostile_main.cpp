// The window on a hostile segment, on real UDP: run by scripts/hostile-run inside
// scripts/e2e-netns. Per family one unit-sim plays the genuine units and records what it
// receives (so the program's search broadcasts can be counted), and one hostile unit-sim
// streams junk, spoofed answers, forged quits and, on the relay-server port, forged set
// acknowledgements at the program, from the second search of its family for a fixed time.
//
// The real main window runs offscreen, bound to the namespace's adapter. A 1 ms heartbeat
// timer on the UI thread measures how long the window could not handle events; the time
// the user asked for is told apart, since a search holds the window by design: the user's
// own clicks (family button and Search, or Save) and the waits of the searches a save
// brings. The UI thread's CPU time in each gap tells a busy window from a machine whose
// cores are taken by other work. Phases: before the attack (one search per family),
// during it (a few rounds of searches of every family, and one relay-server save), and
// after it (one more round).
//
// Usage: hostile_bench --records DIR [--units N] [--save-mac MAC] [--seconds S] [--rounds R]
//                      [--settle MS]
//   --records DIR  where the genuine sims write their --record files, FAMILY.rec
//   --units N      genuine units per family (default 40; MACs 02:00:00:00:00:01 upwards)
//   --save-mac MAC a further genuine relay server, not spoofed: during the attack the user
//                  switches it to DHCP and saves, so its acknowledgement is awaited while
//                  forged ones arrive
//   --seconds S    how long each hostile stream lasts (to know how long to wait; default 45)
//   --rounds R     rounds of searches during the attack (default 3)
//   --settle MS    how long to watch the list after each search (default 3000)
#include "core/datagrams.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/debug_output.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

using namespace orv;

namespace {

const char* const FAMILY_WORD[] = {"relay", "ub", "ub2", "ub3"};
const char* const FAMILY_NAME[] = {"relay", "UB", "UB2", "UB3"};

struct Settings {
    QString records;
    QString saveMac;
    int units = 40;
    int seconds = 45;
    int rounds = 3;
    int settleMs = 3000;
};

bool ParseArgs(const QStringList& args, Settings& s) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return false;
        const QString v = args[++i];
        if (a == "--records")
            s.records = v;
        else if (a == "--save-mac")
            s.saveMac = v.toLower();
        else if (a == "--units")
            s.units = v.toInt();
        else if (a == "--seconds")
            s.seconds = v.toInt();
        else if (a == "--rounds")
            s.rounds = v.toInt();
        else if (a == "--settle")
            s.settleMs = v.toInt();
        else
            return false;
    }
    return !s.records.isEmpty() && s.units > 0 && s.units < 128 && s.rounds > 0 && s.settleMs > 0;
}

struct Memory {
    long rssKiB = -1;
    long peakKiB = -1;
};

Memory ReadMemory() {
    Memory m;
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            m.rssKiB = line.mid(6).trimmed().split(' ').first().toLong();
        if (line.startsWith("VmHWM:"))
            m.peakKiB = line.mid(6).trimmed().split(' ').first().toLong();
    }
    return m;
}

// The 1-minute load average: other work on the machine also delays the window's thread.
QString LoadAverage() {
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly))
        return "n/a";
    return QString::fromLatin1(f.readAll().split(' ').value(0));
}

QString MiB(long kib) {
    return QString("%1 MiB").arg(kib / 1024.0, 0, 'f', 1);
}

QString Hex(const Bytes& bytes) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
            .toHex());
}

// Search broadcasts the genuine sim of a family has received so far.
int SearchesRecorded(const QString& dir, Family f) {
    QFile file(dir + "/" + FAMILY_WORD[Index(f)] + ".rec");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray search = Hex(BuildSearchDatagram(f)).toLatin1();
    int n = 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.endsWith(" " + search))
            ++n;
    return n;
}

std::array<int, 4> AllSearchesRecorded(const QString& dir) {
    std::array<int, 4> n{};
    for (Family f : ALL_FAMILIES)
        n[Index(f)] = SearchesRecorded(dir, f);
    return n;
}

// What the hostile sims printed about their streams, by family word.
struct StreamReport {
    bool started = false;
    QString end; // "ended after ...", or empty
    long long datagrams = 0;
    long long acks = 0;
    long long failed = 0;
};

std::map<QString, StreamReport> ReadStreams() {
    std::map<QString, StreamReport> out;
    const QString dir = qEnvironmentVariable("ORV_E2E_SIM_OUT");
    const QRegularExpression started("family (\\w+): hostile stream to \\S+ started");
    const QRegularExpression ended("family (\\w+): hostile stream ((ended|stopped) after [0-9.]+ s): (\\d+) "
                                   "datagrams \\(([^)]*)\\), (\\d+) forged acknowledgements, (\\d+) failed");
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        QFile f(dir + "/" + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (const auto m = started.match(line); m.hasMatch())
                out[m.captured(1)].started = true;
            if (const auto m = ended.match(line); m.hasMatch()) {
                StreamReport& r = out[m.captured(1)];
                r.end = m.captured(2) + " (" + m.captured(5) + ")";
                r.datagrams = m.captured(4).toLongLong();
                r.acks = m.captured(6).toLongLong();
                r.failed = m.captured(7).toLongLong();
            }
        }
    }
    return out;
}

// The UI thread's heartbeat: every gap between two beats longer than this is kept.
constexpr qint64 KEPT_GAP_NS = 2'000'000;

// CPU time the calling thread has used: tells a window that is busy from one that waits for a core.
qint64 ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Wall-clock times in ns since the start, and the UI thread's CPU time at both ends.
struct Gap {
    qint64 from, to;
    qint64 cpuFrom, cpuTo;
};
using Interval = Gap;

enum Phase { BEFORE, DURING, AFTER, PHASES };
const char* const PHASE_NAME[] = {"before the attack", "during the attack", "after the attack"};

struct ListCheck {
    Family family;
    Phase phase;
    int rows = 0;
    int genuine = 0;      // rows whose MAC is a genuine unit's
    int spoofedFirst = 0; // of those, rows that show the spoofed answer (address octet >= 128)
    int marked = 0;       // rows marked "2 different answers for this MAC"
    double allListedMs = -1;
};

class CHostileBench {
public:
    CHostileBench(const Settings& s, CZRDetectorDlg& w) : m_settings(s), m_w(w) {
        m_clock.start();
        m_last = 0;
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        m_heartbeat.setInterval(1);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { Beat(); });
        for (QSet<QString>& macs : m_genuineMacs)
            for (int i = 1; i <= s.units; ++i)
                macs.insert(QString("02:00:00:00:00:%1").arg(i, 2, 16, QChar('0')));
        if (!s.saveMac.isEmpty())
            m_genuineMacs[Index(Family::Relay)].insert(s.saveMac);
    }

    int Genuine(Family f) const { return static_cast<int>(m_genuineMacs[Index(f)].size()); }

    void StartHeartbeat() {
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = ThreadCpuNs();
        m_heartbeat.start();
    }

    qint64 Now() const { return m_clock.nsecsElapsed(); }

    // Runs the event loop for `ms`, as the program's own loop would: asleep until an event comes.
    static void Wait(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // What the user clicks, timed: the window's thread is the user's for this long.
    template <class Clicks> qint64 UserAction(Phase phase, Clicks clicks) {
        const qint64 from = Now();
        const qint64 cpuFrom = ThreadCpuNs();
        m_inUserAction = true;
        clicks();
        m_inUserAction = false;
        const qint64 to = Now();
        m_userActions.push_back({from, to, cpuFrom, ThreadCpuNs()});
        m_userActionMs[phase].push_back((to - from) / 1e6);
        return from;
    }

    void Click(int id) { QTest::mouseClick(m_w.control(id), Qt::LeftButton, {}, QPoint(5, 5)); }

    // The user picks the family and presses Search; then watches the list for the settle time.
    ListCheck Search(Family f, Phase phase) {
        const qint64 from = UserAction(phase, [&] {
            Click(FamilyButton(f));
            Click(IDC_SEARCH);
        });
        ++m_asked[phase][Index(f)];

        // When the last genuine unit shows up.
        double allListedMs = -1;
        const auto connection =
            QObject::connect(m_w.List()->model(), &QAbstractItemModel::rowsInserted, [&, f, phase] {
                if (allListedMs < 0 && Inspect(f, phase).genuine == Genuine(f))
                    allListedMs = (Now() - from) / 1e6;
            });
        Wait(m_settings.settleMs);
        QObject::disconnect(connection);
        ListCheck check = Inspect(f, phase);
        check.allListedMs = allListedMs;
        m_checks.push_back(check);
        return check;
    }

    ListCheck Inspect(Family f, Phase phase) const {
        ListCheck c;
        c.family = f;
        c.phase = phase;
        QTreeView* list = m_w.List();
        const QAbstractItemModel* rows = list->model();
        c.rows = rows->rowCount();
        for (int i = 0; i < c.rows; ++i) {
            if (!m_genuineMacs[Index(f)].contains(rows->index(i, 2).data().toString()))
                continue;
            ++c.genuine;
            if (rows->index(i, 3).data().toString().section('.', 3).toInt() >= 128)
                ++c.spoofedFirst;
            if (!rows->index(i, 0).data(Qt::AccessibleDescriptionRole).toString().isEmpty())
                ++c.marked;
        }
        return c;
    }

    // With the relay servers on screen: the user selects the unit, ticks DHCP and saves. The
    // window then awaits that unit's acknowledgement while forged ones keep coming, searches
    // again (twice), and once more 5 s after the save. Watched for 7 s.
    void SaveRelay(Phase phase) {
        QTreeView* list = m_w.List();
        const QModelIndexList found = list->model()->match(list->model()->index(0, 2), Qt::DisplayRole,
                                                           m_settings.saveMac, 1, Qt::MatchExactly);
        if (found.isEmpty()) {
            m_saveNote = "the unit to save was not listed: no save";
            return;
        }
        const std::array<int, 4> before = AllSearchesRecorded(m_settings.records);
        const qint64 from = UserAction(phase, [&] {
            list->scrollTo(found.first());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
            Click(IDC_DHCP);
            Click(IDC_SAVE_SETTING);
        });
        m_saveWindow = {from, from + qint64(SAVE_WATCH_MS) * 1'000'000};
        Wait(SAVE_WATCH_MS);
        const std::array<int, 4> after = AllSearchesRecorded(m_settings.records);
        for (Family f : ALL_FAMILIES)
            m_saveSearches += after[Index(f)] - before[Index(f)];
        // The unit took it: its next answer reports DHCP on and the address fields as sent (0.0.0.0).
        const auto now = list->findItems(m_settings.saveMac, Qt::MatchExactly, 2);
        const QString shown =
            now.isEmpty()
                ? "not listed"
                : QString("address %1, DHCP column \"%2\"").arg(now.first()->text(3), now.first()->text(6));
        m_saveNote = QString("%1 searches followed (expected 3: two right after the acknowledgement, one "
                             "5 s after the save); the unit's row afterwards: %2")
                         .arg(m_saveSearches)
                         .arg(shown);
    }
    static constexpr int SAVE_WATCH_MS = 7000;

    void BeginPhase(Phase p) {
        m_phaseStart[p] = Now();
        m_recordedAtStart[p] = AllSearchesRecorded(m_settings.records);
    }
    void EndPhase(Phase p) {
        Wait(200); // a broadcast sent just now is in the sims' files by then
        m_phaseEnd[p] = Now();
        m_recordedAtEnd[p] = AllSearchesRecorded(m_settings.records);
        m_memory[p] = ReadMemory();
    }
    // From now on, sleeps on the UI thread outside the user's clicks are counted.
    void StartCounting() { m_counting = true; }
    void SetMemoryBefore(Memory m) { m_memoryAtStart = m; }

    // Called before the program sleeps, on whichever thread sleeps.
    void OnSleep(int ms) {
        // Only the window's own thread counts, and only outside the user's clicks.
        if (!m_counting || QThread::currentThread() != qApp->thread() || m_inUserAction)
            return;
        const qint64 now = Now();
        const bool forSave = now >= m_saveWindow.first && now < m_saveWindow.second;
        m_sleeps.push_back({now, now + qint64(ms) * 1'000'000, forSave});
    }
    void OnMessage(const QString& text) { m_messages << text; }

    void Report(const std::map<QString, StreamReport>& streams, int ignoredAcks, int receiverExits,
                const std::array<bool, 4>& running) const;

private:
    const Settings& m_settings;
    CZRDetectorDlg& m_w;
    QElapsedTimer m_clock;
    QTimer m_heartbeat;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    std::vector<Gap> m_gaps;
    std::vector<Interval> m_userActions;
    bool m_inUserAction = false;
    bool m_counting = false;
    std::array<QSet<QString>, 4> m_genuineMacs;
    std::array<std::vector<double>, PHASES> m_userActionMs;
    std::array<std::array<int, 4>, PHASES> m_asked{};
    std::array<qint64, PHASES> m_phaseStart{}, m_phaseEnd{};
    std::array<std::array<int, 4>, PHASES> m_recordedAtStart{}, m_recordedAtEnd{};
    std::array<Memory, PHASES> m_memory{};
    Memory m_memoryAtStart;
    std::vector<ListCheck> m_checks;
    struct Sleep {
        qint64 from, to;
        bool forSave; // inside the searches a save brings
    };
    std::vector<Sleep> m_sleeps;
    std::pair<qint64, qint64> m_saveWindow{-1, -1};
    int m_saveSearches = 0;
    QString m_saveNote = "no save";
    QStringList m_messages;

    void Beat() {
        const qint64 now = Now();
        const qint64 cpu = ThreadCpuNs();
        if (now - m_last > KEPT_GAP_NS)
            m_gaps.push_back({m_last, now, m_lastCpu, cpu});
        m_last = now;
        m_lastCpu = cpu;
    }

    // The part of a gap spent inside the user's own clicks, and in the waits of the searches
    // that the user's save brings.
    qint64 UserTimeIn(const Gap& g) const {
        qint64 inside = 0;
        for (const Interval& a : m_userActions)
            inside += std::max<qint64>(0, std::min(g.to, a.to) - std::max(g.from, a.from));
        for (const Sleep& z : m_sleeps)
            if (z.forSave)
                inside += std::max<qint64>(0, std::min(g.to, z.to) - std::max(g.from, z.from));
        return inside;
    }
    // The UI thread's CPU time inside the user's clicks within a gap (a click lies wholly in one gap).
    qint64 UserCpuIn(const Gap& g) const {
        qint64 inside = 0;
        for (const Interval& a : m_userActions)
            if (a.from >= g.from && a.to <= g.to)
                inside += a.cpuTo - a.cpuFrom;
        return inside;
    }

    // The last click that ended before `t`, or -1.
    qint64 LastClickEnd(qint64 t) const {
        qint64 end = -1;
        for (const Interval& a : m_userActions)
            if (a.to <= t)
                end = std::max(end, a.to);
        return end;
    }

    struct Stalls {
        double maxGap = 0;      // any gap, what the user asked for included
        double maxUnasked = 0;  // the longest gap with nothing the user asked for in it
        double maxResidual = 0; // the longest gap less the asked-for time inside it
        double maxSave = 0;     // the longest gap holding a search that the save brought
        int over50 = 0;         // gaps over 50 ms after taking out the asked-for time
        int over100 = 0;
        double maxBusy = 0;   // the most CPU time the UI thread spent in one gap, less the clicks'
        QStringList longOnes; // each gap over 50 ms less asked-for time: how long, and when
    };
    Stalls StallsIn(Phase p) const {
        Stalls s;
        for (const Gap& g : m_gaps) {
            if (g.to <= m_phaseStart[p] || g.to > m_phaseEnd[p])
                continue;
            const double gap = (g.to - g.from) / 1e6;
            const qint64 user = UserTimeIn(g);
            const double residual = (g.to - g.from - user) / 1e6;
            s.maxGap = std::max(s.maxGap, gap);
            if (user == 0)
                s.maxUnasked = std::max(s.maxUnasked, gap);
            for (const Sleep& z : m_sleeps)
                if (z.forSave && z.from < g.to && z.to > g.from)
                    s.maxSave = std::max(s.maxSave, gap);
            s.maxResidual = std::max(s.maxResidual, residual);
            s.over50 += residual > 50;
            s.over100 += residual > 100;
            const double busy = (g.cpuTo - g.cpuFrom - UserCpuIn(g)) / 1e6;
            s.maxBusy = std::max(s.maxBusy, busy);
            if (residual > 50) {
                const qint64 click = LastClickEnd(g.from);
                s.longOnes << QString("%1 ms, the UI thread running %2 ms of it, starting %3 ms after the "
                                      "last click ended")
                                  .arg(residual, 0, 'f', 1)
                                  .arg(busy, 0, 'f', 1)
                                  .arg(click < 0 ? -1.0 : (g.from - click) / 1e6, 0, 'f', 0);
            }
        }
        return s;
    }
};

void CHostileBench::Report(const std::map<QString, StreamReport>& streams, int ignoredAcks, int receiverExits,
                           const std::array<bool, 4>& running) const {
    std::printf("\n== What the hostile sims sent\n");
    long long datagrams = 0, acks = 0;
    for (Family f : ALL_FAMILIES) {
        const auto it = streams.find(FAMILY_WORD[Index(f)]);
        if (it == streams.end() || !it->second.started) {
            std::printf("%-5s stream never started\n", FAMILY_NAME[Index(f)]);
            continue;
        }
        const StreamReport& r = it->second;
        std::printf("%-5s %lld datagrams, %lld forged acknowledgements, %lld failed: %s\n",
                    FAMILY_NAME[Index(f)], r.datagrams, r.acks, r.failed,
                    qPrintable(r.end.isEmpty() ? "still running" : r.end));
        datagrams += r.datagrams;
        acks += r.acks;
    }
    std::printf("total %lld datagrams and %lld forged acknowledgements\n", datagrams, acks);
    std::printf("forged acknowledgements the window saw and ignored: %d\n", ignoredAcks);

    std::printf("\n== Searches (broadcasts counted by the genuine sims)\n");
    for (int p = 0; p < PHASES; ++p) {
        int asked = 0, sent = 0;
        QStringList per;
        for (Family f : ALL_FAMILIES) {
            const int i = Index(f);
            const int s = m_recordedAtEnd[p][i] - m_recordedAtStart[p][i];
            asked += m_asked[p][i];
            sent += s;
            per << QString("%1 %2/%3").arg(FAMILY_NAME[i]).arg(s).arg(m_asked[p][i]);
        }
        const int bySave = p == DURING ? m_saveSearches : 0;
        std::printf(
            "%-18s sent %d, asked for %d by a click and %d by the save, not asked for %d (sent/clicks: "
            "%s)\n",
            PHASE_NAME[p], sent, asked, bySave, sent - asked - bySave, qPrintable(per.join(", ")));
    }
    int saveSleeps = 0, otherSleeps = 0;
    double saveSleepMs = 0, otherSleepMs = 0;
    for (const Sleep& z : m_sleeps) {
        (z.forSave ? saveSleeps : otherSleeps) += 1;
        (z.forSave ? saveSleepMs : otherSleepMs) += (z.to - z.from) / 1e6;
    }
    std::printf("the relay-server save during the attack: %s\n", qPrintable(m_saveNote));
    std::printf("waits on the UI thread outside the user's clicks: %d (%.0f ms) in the searches the save "
                "brings, %d (%.0f ms) elsewhere\n",
                saveSleeps, saveSleepMs, otherSleeps, otherSleepMs);
    std::printf("messages shown: %s\n", m_messages.isEmpty() ? "none" : qPrintable(m_messages.join(" | ")));

    std::printf("\n== Window responsiveness (1 ms heartbeat on the UI thread)\n");
    for (int p = 0; p < PHASES; ++p) {
        const Stalls s = StallsIn(static_cast<Phase>(p));
        const auto& clicks = m_userActionMs[p];
        const double maxClick = clicks.empty() ? 0 : *std::max_element(clicks.begin(), clicks.end());
        std::printf("%s:\n", PHASE_NAME[p]);
        std::printf("    longest gap %.1f ms; longest clicks (family button + Search) %.1f ms of %zu\n",
                    s.maxGap, maxClick, clicks.size());
        if (s.maxSave > 0)
            std::printf("    longest gap holding a search that the save brought %.1f ms\n", s.maxSave);
        std::printf(
            "    longest gap with nothing asked for in it %.1f ms; longest gap less the asked-for time "
            "in it %.1f ms; gaps over 50/100 ms less asked-for time: %d/%d\n",
            s.maxUnasked, s.maxResidual, s.over50, s.over100);
        std::printf("    most UI-thread CPU time in one gap, less the clicks' %.1f ms\n", s.maxBusy);
        for (const QString& g : s.longOnes)
            std::printf("    gap of %s\n", qPrintable(g));
    }

    std::printf("\n== Genuine units listed (%d per family, %d relay servers)\n", Genuine(Family::Ub),
                Genuine(Family::Relay));
    for (const ListCheck& c : m_checks)
        std::printf("%-18s %-5s rows %3d, genuine %3d, showing a spoofed first answer %3d, marked %3d, all "
                    "listed after %s\n",
                    PHASE_NAME[c.phase], FAMILY_NAME[Index(c.family)], c.rows, c.genuine, c.spoofedFirst,
                    c.marked,
                    c.allListedMs < 0 ? "never" : qPrintable(QString("%1 ms").arg(c.allListedMs, 0, 'f', 0)));

    std::printf("\n== Memory and receivers\n");
    std::printf("resident memory: at start-up %s, before the attack %s, at its end %s, after it %s; "
                "peak %s\n",
                qPrintable(MiB(m_memoryAtStart.rssKiB)), qPrintable(MiB(m_memory[BEFORE].rssKiB)),
                qPrintable(MiB(m_memory[DURING].rssKiB)), qPrintable(MiB(m_memory[AFTER].rssKiB)),
                qPrintable(MiB(m_memory[AFTER].peakKiB)));
    QStringList states;
    for (Family f : ALL_FAMILIES)
        states << QString("%1 %2").arg(FAMILY_NAME[Index(f)], running[Index(f)] ? "running" : "ENDED");
    std::printf("receivers at the end: %s; receivers that ended by themselves: %d\n",
                qPrintable(states.join(", ")), receiverExits);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Settings settings;
    if (!ParseArgs(app.arguments(), settings)) {
        std::fprintf(stderr, "usage: hostile_bench --records DIR [--units N] [--save-mac MAC] [--seconds S] "
                             "[--rounds R] [--settle MS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("ORV_E2E_ADAPTER")) {
        std::fprintf(stderr, "hostile_bench: run it through scripts/hostile-run\n");
        return 2;
    }
    QStandardPaths::setTestModeEnabled(true);
    SetUiLanguage(UiLanguage::English);
    std::atomic<int> receiverExits{0};
    SetDebugOutputSink([&](std::string_view line) {
        if (line.rfind("HHHHH Detector", 0) == 0 &&
            line.find(" exit..............") != std::string_view::npos)
            ++receiverExits;
    });
    WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());

    CZRDetectorDlg w;
    CHostileBench bench(settings, w);
    SetSleepObserver([&](int ms) { bench.OnSleep(ms); });
    // A message or question would wait for a click nobody makes: note it and go on.
    SetMessageSink([&](int, const QString& text) { bench.OnMessage(text); });
    SetQuestionSink([&](int, const QString& text) {
        bench.OnMessage(text);
        return true;
    });
    const Memory atStart = ReadMemory();
    w.show();
    w.OnInitDialog();
    if (w.AdapterIp() != qEnvironmentVariable("ORV_E2E_ADAPTER")) {
        std::fprintf(stderr, "hostile_bench: bound to %s, not the test adapter\n", qPrintable(w.AdapterIp()));
        return 1;
    }
    bench.SetMemoryBefore(atStart);
    std::printf("Window bound to %s; %d genuine units per family; hostile streams of %d s; %d rounds of "
                "searches, each watched for %d ms; %d cores, load average %s\n",
                qPrintable(w.AdapterIp()), settings.units, settings.seconds, settings.rounds,
                settings.settleMs, QThread::idealThreadCount(), qPrintable(LoadAverage()));

    // The start-up search lists the relay servers; the measurements start after it.
    CHostileBench::Wait(settings.settleMs);
    const ListCheck startup = bench.Inspect(Family::Relay, BEFORE);
    bench.StartHeartbeat();
    bench.StartCounting();

    // Before: one search of each device family.
    bench.BeginPhase(BEFORE);
    for (Family f : {Family::Ub, Family::Ub2, Family::Ub3})
        bench.Search(f, BEFORE);
    bench.EndPhase(BEFORE);

    // During: the second search of each family starts its hostile stream. Right after the
    // first relay-server search under attack, the user saves one relay server.
    bench.BeginPhase(DURING);
    for (int round = 0; round < settings.rounds; ++round)
        for (Family f : ALL_FAMILIES) {
            bench.Search(f, DURING);
            if (round == 0 && f == Family::Relay && !settings.saveMac.isEmpty())
                bench.SaveRelay(DURING);
        }
    // Wait for every stream to end, watching the window all the while.
    QElapsedTimer waited;
    waited.start();
    const qint64 limit = qint64(settings.seconds + 30) * 1000;
    for (;;) {
        const auto streams = ReadStreams();
        int over = 0;
        for (const char* word : FAMILY_WORD)
            if (auto it = streams.find(word); it != streams.end() && !it->second.end.isEmpty())
                ++over;
        if (over == 4 || waited.elapsed() > limit)
            break;
        CHostileBench::Wait(250);
    }
    bench.EndPhase(DURING);

    // After: what is still queued is worked off; then a round of searches.
    bench.BeginPhase(AFTER);
    CHostileBench::Wait(1000);
    for (Family f : ALL_FAMILIES)
        bench.Search(f, AFTER);
    bench.EndPhase(AFTER);

    std::array<bool, 4> running{};
    for (Family f : ALL_FAMILIES)
        running[Index(f)] = w.ReceiverRunning(f);
    std::printf("\n== Relay servers after the start-up search: rows %d, genuine %d\n", startup.rows,
                startup.genuine);
    bench.Report(ReadStreams(), w.IgnoredAcks(), receiverExits.load(), running);
    std::printf("load average at the end: %s\n", qPrintable(LoadAverage()));
    SetSleepObserver({});
    SetMessageSink({});
    SetQuestionSink({});
    SetDebugOutputSink({});
    return 0;
}
