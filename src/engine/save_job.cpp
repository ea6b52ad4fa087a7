#include "engine/save_job.h"

#include "platform/arp_flush.h"
#include "platform/sleep.h"

#include <algorithm>

namespace orv {

CSaveJob::CSaveJob(CEngine& engine, SaveJobPlan plan, QObject* parent)
    : QObject(parent), m_engine(engine), m_plan(std::move(plan)) {
    const std::size_t at = Info(m_plan.family).macOffset;
    if (m_plan.before.size() >= at + m_mac.size())
        std::copy_n(m_plan.before.begin() + static_cast<std::ptrdiff_t>(at), m_mac.size(), m_mac.begin());
    for (QTimer* t : {&m_flush, &m_look, &m_deadline, &m_answers})
        t->setSingleShot(true);
    // The pause after the flush is a minimum: a coarse timer may end it up to 5 % early.
    m_flush.setTimerType(Qt::PreciseTimer);
    connect(&m_flush, &QTimer::timeout, this, [this] { Send(); });
    connect(&m_look, &QTimer::timeout, this, [this] { Look(); });
    connect(&m_answers, &QTimer::timeout, this, [this] { Check(m_deadlinePassed); });
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_deadlinePassed = true;
        m_look.stop();
        // The search out now gets its answers; without one, one last search is made.
        if (m_answers.isActive() || m_engine.SearchPending(m_plan.family))
            return;
        if (m_ownSearch)
            Check(true);
        else
            Look();
    });
    connect(&m_engine, &CEngine::searchStarted, this, [this](Family f) { OnSearchStarted(f); });
    connect(&m_engine, &CEngine::searchDone, this, [this](Family f) { OnSearchDone(f); });
    connect(&m_engine, &CEngine::unitStored, this, [this](Family f) {
        if (f == m_plan.family)
            Check(false);
    });
    connect(&m_engine, &CEngine::relayAcknowledged, this, [this] {
        // The server took the request: look at once instead of at the next tick.
        if (!m_plan.callerLooks && (m_stage == SaveStage::Waiting || m_stage == SaveStage::Searching))
            Look();
    });
}

void CSaveJob::Start() {
    SetStage(SaveStage::Flushing);
    int pause = ScaledMilliseconds(ARP_FLUSH_PAUSE_MS);
    if (!m_plan.arpFlushStarted) {
        // A unit whose address changes must be reached afresh, not through a stale ARP entry.
        StartArpFlush();
    } else if (m_plan.arpFlushStarted->isValid()) {
        pause -= int(std::min<qint64>(m_plan.arpFlushStarted->elapsed(), pause));
    } else {
        pause = 0;
    }
    // The caller's flush may have started long enough ago (a password prompt was open).
    if (pause <= 0) {
        Send();
        return;
    }
    m_flush.start(pause);
}

void CSaveJob::Cancel(SaveLogResult why) {
    if (m_stage == SaveStage::Done)
        return;
    m_result.cancelled = true;
    m_result.logResult = why;
    Finish();
}

int CSaveJob::MillisecondsLeft() const {
    if (m_stage == SaveStage::Done)
        return 0;
    const int total = ScaledMilliseconds(OneLook() ? m_plan.firstLookMs : m_plan.confirmWaitMs);
    if (!m_sentClock.isValid())
        return total;
    return std::max(0, total - int(m_sentClock.elapsed()));
}

void CSaveJob::Send() {
    if (m_plan.kind == SendKind::RelaySet)
        m_engine.ExpectRelayAck(true);
    if (!m_engine.Send(m_plan.family, m_plan.kind, m_plan.sent)) {
        m_engine.ExpectRelayAck(false);
        Finish();
        return;
    }
    m_result.sent = true;
    m_sentClock.start();
    SetStage(SaveStage::Waiting);
    if (m_stage == SaveStage::Done) // cancelled by a follower of the stage
        return;
    if (!m_plan.callerLooks)
        m_look.start(ScaledMilliseconds(m_plan.firstLookMs));
    if (!OneLook())
        m_deadline.start(ScaledMilliseconds(m_plan.confirmWaitMs));
}

void CSaveJob::Look() {
    if (m_stage == SaveStage::Done || !m_result.sent)
        return;
    m_look.stop();
    // The one look is the last: its answers bring the verdict.
    if (OneLook())
        m_deadlinePassed = true;
    if (m_plan.callerLooks) {
        // Said first, so that the search the caller starts now counts as ours.
        SetStage(SaveStage::Searching);
        emit lookWanted();
        if (m_stage == SaveStage::Done)
            return;
        if (!m_engine.SearchPending(m_plan.family)) {
            // No search could start (the family's socket is closed, or the caller searched
            // another family): the unit cannot answer.
            Finish();
            return;
        }
        // A search of the family already under way goes out after this moment: it counts.
        m_ownSearch = true;
        return;
    }
    if (!m_engine.SearchPending(m_plan.family) && !m_engine.Search(m_plan.family)) {
        // The family's socket is closed: the unit cannot answer.
        Finish();
        return;
    }
    SetStage(SaveStage::Searching);
    if (!m_deadlinePassed)
        m_look.start(ScaledMilliseconds(m_plan.lookEveryMs));
}

void CSaveJob::OnSearchStarted(Family f) {
    if (f != m_plan.family || !m_result.sent || m_stage == SaveStage::Done)
        return;
    // The caller's searches before its look may have started before the unit took the record.
    if (m_plan.callerLooks && m_stage != SaveStage::Searching)
        return;
    m_ownSearch = true;
    m_answers.stop();
}

void CSaveJob::OnSearchDone(Family f) {
    if (f != m_plan.family || !m_ownSearch || m_stage == SaveStage::Done)
        return;
    m_answers.start(ScaledMilliseconds(m_plan.answerWaitMs));
    Check(false);
}

void CSaveJob::Check(bool final) {
    if (m_stage == SaveStage::Done || !m_ownSearch || m_engine.SearchPending(m_plan.family))
        return;
    const CDeviceTable& table = m_engine.Table(m_plan.family);
    const std::size_t at = Info(m_plan.family).macOffset;
    int found = -1;
    for (std::uint32_t i = 0; i < table.Count(); ++i) {
        const auto r = table.Record(i);
        if (std::equal(m_mac.begin(), m_mac.end(), r.begin() + static_cast<std::ptrdiff_t>(at))) {
            m_lastAnswer.assign(r.begin(), r.end());
            found = static_cast<int>(i);
            break;
        }
    }
    // The last answer of any of the searches counts: a unit may miss one broadcast.
    SaveConfirmation c;
    if (!m_lastAnswer.empty())
        c = m_plan.kind == SendKind::Password
                ? ConfirmPasswordChange(m_plan.sent, m_lastAnswer)
                : ConfirmSave(m_plan.family, m_plan.before, m_plan.sent, m_lastAnswer);
    if (c.outcome != SaveConfirmation::Outcome::Confirmed && !final)
        return;
    using O = SaveConfirmation::Outcome;
    m_result.logResult = c.outcome == O::Confirmed  ? SaveLogResult::Confirmed
                         : c.outcome == O::NotFound ? SaveLogResult::NoAnswer
                                                    : SaveLogResult::NotTaken;
    m_result.unitIndex = found;
    m_result.confirmation = std::move(c);
    Finish();
}

void CSaveJob::Finish() {
    for (QTimer* t : {&m_flush, &m_look, &m_deadline, &m_answers})
        t->stop();
    // A caller that makes the looks ends the wait for the acknowledgement with its search.
    if (m_plan.kind == SendKind::RelaySet && !m_plan.callerLooks)
        m_engine.ExpectRelayAck(false);
    SetStage(SaveStage::Done);
    emit finished(m_result);
}

void CSaveJob::SetStage(SaveStage stage) {
    if (m_stage == stage && stage != SaveStage::Flushing)
        return;
    m_stage = stage;
    emit progress(stage);
}

} // namespace orv
