#include "engine/commission_job.h"

#include "platform/arp_flush.h"
#include "platform/sleep.h"

#include <algorithm>

namespace orv {

SaveLogResult CommissionLogResult(CommissionState state, const SaveJobResult& result) {
    switch (state) {
    case CommissionState::Confirmed:
        return SaveLogResult::Confirmed;
    case CommissionState::Unchanged:
        return SaveLogResult::Unchanged;
    case CommissionState::WrongPassword:
        return SaveLogResult::WrongPassword;
    default:
        // Not confirmed (no answer, not taken, its wait ended) or not sent (cancelled before
        // its turn, or the send failed): as the unit's job ended.
        return result.logResult;
    }
}

CCommissionJob::CCommissionJob(CEngine& engine, CommissionPlan plan, QObject* parent)
    : QObject(parent), m_engine(engine), m_plan(std::move(plan)) {
    m_states.reserve(m_plan.items.size());
    for (const CommissionItem& item : m_plan.items)
        m_states.push_back(item.state);
    m_results.resize(m_plan.items.size());
    m_jobs.resize(m_plan.items.size());
    m_send.setSingleShot(true);
    // The pause after the flush is a minimum: a coarse timer may end it early.
    m_send.setTimerType(Qt::PreciseTimer);
    m_look.setSingleShot(true);
    connect(&m_send, &QTimer::timeout, this, [this] { SendNext(); });
    connect(&m_look, &QTimer::timeout, this, [this] { LookRound(); });
}

CCommissionJob::~CCommissionJob() {
    // The unit jobs must not report into a half-destroyed batch.
    for (auto& job : m_jobs)
        if (job)
            job->disconnect(this);
}

void CCommissionJob::Start() {
    if (m_started)
        return;
    m_started = true;
    m_next = NextToSend(0);
    if (m_next == m_plan.items.size()) {
        // Nothing to send: every unit already has its state.
        m_sending = false;
        FinishIfDone();
        return;
    }
    // One flush for the batch: every unit whose address changes is reached afresh.
    StartArpFlush();
    m_flushClock.start();
    m_send.start(ScaledMilliseconds(CSaveJob::ARP_FLUSH_PAUSE_MS));
}

std::size_t CCommissionJob::NextToSend(std::size_t from) const {
    while (from < m_plan.items.size() && m_states[from] != CommissionState::Waiting)
        ++from;
    return from;
}

void CCommissionJob::SendNext() {
    if (!m_sending || m_next >= m_plan.items.size())
        return;
    const std::size_t i = m_next;
    m_next = NextToSend(i + 1);
    // Each unit's verdict is due `confirmWaitMs` after the last send, not after its own.
    std::size_t later = 0;
    for (std::size_t k = m_next; k < m_plan.items.size(); ++k)
        later += m_states[k] == CommissionState::Waiting ? 1 : 0;

    SaveJobPlan plan;
    plan.family = m_plan.family;
    plan.kind = m_plan.kind;
    plan.before = m_plan.items[i].before;
    plan.sent = m_plan.items[i].sent;
    plan.firstLookMs = m_plan.firstLookMs;
    plan.lookEveryMs = std::max(1, m_plan.lookEveryMs);
    plan.confirmWaitMs = m_plan.confirmWaitMs + static_cast<int>(later) * m_plan.sendEveryMs;
    plan.answerWaitMs = m_plan.answerWaitMs;
    // The batch makes the looks for all its units at once.
    plan.callerLooks = true;
    plan.arpFlushStarted = m_flushClock;
    auto job = std::make_unique<CSaveJob>(m_engine, std::move(plan));
    CSaveJob* raw = job.get();
    m_jobs[i] = std::move(job);
    connect(raw, &CSaveJob::progress, this, [this, i](SaveStage stage) {
        if (stage == SaveStage::Waiting)
            SetState(i, CommissionState::Sent);
    });
    connect(raw, &CSaveJob::finished, this, [this, i](const SaveJobResult& r) { OnUnitFinished(i, r); });
    connect(raw, &CSaveJob::lookWanted, this, [this] {
        if (m_engine.SearchPending(m_plan.family))
            return;
        if (m_plan.callerLooks)
            emit lookWanted();
        else
            m_engine.Search(m_plan.family);
    });
    raw->Start();
    if (m_next < m_plan.items.size() && m_sending)
        m_send.start(ScaledMilliseconds(m_plan.sendEveryMs));
    else
        AfterLastSend();
}

void CCommissionJob::AfterLastSend() {
    m_sending = false;
    m_send.stop();
    if (FinalCount() == m_plan.items.size()) {
        FinishIfDone();
        return;
    }
    m_lastSend.start();
    m_look.start(ScaledMilliseconds(m_plan.firstLookMs));
}

void CCommissionJob::LookRound() {
    // Past the wait each unit makes its own last look and judges its answers: a search
    // of the batch now would only keep restarting the wait for them.
    if (m_lastSend.elapsed() >= ScaledMilliseconds(m_plan.confirmWaitMs))
        return;
    bool waiting = false;
    for (auto& job : m_jobs) {
        if (!job || job->Stage() == SaveStage::Done)
            continue;
        waiting = true;
        // The first unit's look starts the search; the others join it.
        job->Look();
    }
    if (waiting)
        m_look.start(ScaledMilliseconds(std::max(1, m_plan.lookEveryMs)));
}

void CCommissionJob::Cancel() {
    if (!m_sending)
        return;
    m_sending = false;
    m_cancelled = true;
    m_send.stop();
    for (std::size_t k = 0; k < m_plan.items.size(); ++k)
        if (m_states[k] == CommissionState::Waiting) {
            m_results[k].logResult = SaveLogResult::Cancelled;
            SetState(k, CommissionState::NotSent);
        }
    if (!m_started) {
        FinishIfDone();
        return;
    }
    AfterLastSend();
}

void CCommissionJob::Abort(SaveLogResult why) {
    Cancel();
    m_look.stop();
    for (auto& job : m_jobs)
        if (job)
            job->Cancel(why);
    FinishIfDone();
}

void CCommissionJob::OnUnitFinished(std::size_t i, const SaveJobResult& result) {
    m_results[i] = result;
    if (!result.sent)
        SetState(i, CommissionState::NotSent);
    else if (!result.cancelled && result.confirmation.outcome == SaveConfirmation::Outcome::Confirmed)
        SetState(i, CommissionState::Confirmed);
    else
        SetState(i, CommissionState::NotConfirmed);
    FinishIfDone();
}

void CCommissionJob::SetState(std::size_t i, CommissionState state) {
    if (m_states[i] == state)
        return;
    m_states[i] = state;
    emit stateChanged(i, state);
}

void CCommissionJob::FinishIfDone() {
    if (m_done || m_sending || FinalCount() != m_plan.items.size())
        return;
    m_done = true;
    m_look.stop();
    if (m_plan.kind == SendKind::RelaySet)
        m_engine.ExpectRelayAck(false);
    emit finished();
}

std::size_t CCommissionJob::SentCount() const {
    // A unit's result comes with its verdict; the jobs know whether theirs went out.
    return static_cast<std::size_t>(
        std::ranges::count_if(m_jobs, [](const auto& job) { return job && job->Result().sent; }));
}

std::size_t CCommissionJob::FinalCount() const {
    return static_cast<std::size_t>(std::ranges::count_if(m_states, IsFinal));
}

} // namespace orv
