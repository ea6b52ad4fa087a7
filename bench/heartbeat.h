#pragma once
// The window thread's heartbeat, shared by the benchmarks that measure how long the window
// could not answer: a 1 ms timer on that thread, whose longest time between two beats is the
// longest the thread was held. The machine is shared, so each gap also records the thread's
// time on a CPU and its wait for one: what is left after the wait is the thread's own time,
// which other work on the machine does not inflate.
#include "e2e_support.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <vector>

namespace orvbench {

// Create it on the thread to watch: its timer beats there and its scheduler figures are that
// thread's (/proc/thread-self).
class CHeartbeat {
public:
    // A gap up to 2 ms is the 1 ms timer's usual pace, not a hold: not kept.
    static constexpr qint64 KEPT_GAP_NS = 2'000'000;

    struct Gap {
        qint64 from = 0, to = 0; // monotonic ns on the heartbeat's clock (Now())
        qint64 running = 0;      // the thread's time on a CPU in the gap
        qint64 waiting = 0;      // and its time runnable, waiting for a CPU (other work's)
        double Ms() const { return orvbench::Ms(to - from); }
        // The thread's own time (running or asleep): all of the gap but its wait for a core.
        double OwnMs() const { return orvbench::Ms(to - from - waiting); }
        // Neither running nor waiting for a CPU: blocked in a call that waits.
        double AsleepMs() const { return orvbench::Ms(to - from - running - waiting); }
    };

    CHeartbeat() {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Beat(); });
        m_last = Now();
        m_lastCpu = ThreadCpuNs();
        m_lastWaiting = m_sched.Read().waiting;
        m_timer.start();
    }
    CHeartbeat(const CHeartbeat&) = delete;
    CHeartbeat& operator=(const CHeartbeat&) = delete;

    qint64 Now() const { return m_clock.nsecsElapsed(); }

    // The longest gap (wall time, waits for a core included) that overlaps [from, to].
    Gap Longest(qint64 from, qint64 to) const {
        Gap worst;
        for (const Gap& g : m_gaps)
            if (g.to > from && g.from < to && g.to - g.from > worst.to - worst.from)
                worst = g;
        return worst;
    }
    // The longest gap that began at `from` or later and before `to`.
    Gap LongestBegunIn(qint64 from, qint64 to) const {
        Gap worst;
        for (const Gap& g : m_gaps)
            if (g.from >= from && g.from < to && g.to - g.from > worst.to - worst.from)
                worst = g;
        return worst;
    }
    // The gap overlapping [from, to] with the most of the thread's own time (its wait for a
    // core subtracted): the figure a goal is judged on, since other work does not inflate it.
    Gap MostOwnTime(qint64 from, qint64 to) const {
        Gap worst;
        for (const Gap& g : m_gaps)
            if (g.to > from && g.from < to &&
                g.to - g.from - g.waiting > worst.to - worst.from - worst.waiting)
                worst = g;
        return worst;
    }

private:
    void Beat() {
        const qint64 now = Now();
        // The scheduler's count of CPU time lags behind while the thread runs; its wait
        // for a CPU is up to date once the thread runs.
        const qint64 cpu = ThreadCpuNs();
        const qint64 waiting = m_sched.Read().waiting;
        if (now - m_last > KEPT_GAP_NS)
            m_gaps.push_back({m_last, now, cpu - m_lastCpu, waiting - m_lastWaiting});
        m_last = now;
        m_lastCpu = cpu;
        m_lastWaiting = waiting;
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    CSchedStat m_sched;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_lastWaiting = 0;
    std::vector<Gap> m_gaps;
};

} // namespace orvbench
