#pragma once
// CCommissionJob: the saves of many units of one family in one pass. It flushes the ARP
// cache once, sends the units' records one after another (`sendEveryMs` apart, so that a
// cancel stops before the next one), then searches the family again until every unit sent
// to has its verdict. Each sent unit is one CSaveJob, with the same verdict as a single
// save: the batch only decides when each one is sent and when the family is searched.
// Units whose record is not to go out (unchanged, a wrong password, refused) keep the
// state they were given and get nothing.
#include "core/commission_report.h"
#include "core/datagrams.h"
#include "core/families.h"
#include "engine/engine.h"
#include "engine/save_job.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

struct CommissionItem {
    Bytes before; // the unit's stored answer
    Bytes sent;   // the record to send (Waiting items only)
    CommissionState state = CommissionState::Waiting;
};

struct CommissionPlan {
    Family family = Family::Ub3;
    SendKind kind = SendKind::DeviceSet;
    std::vector<CommissionItem> items;
    int sendEveryMs = 30; // between two sends
    // The first look after the last send, then one every `lookEveryMs`; each unit's
    // verdict comes at the latest `confirmWaitMs` after the last send.
    int firstLookMs = 1000;
    int lookEveryMs = 500;
    int confirmWaitMs = 5000;
    int answerWaitMs = 1500;
    // The face makes the searches through its own search path (the window): lookWanted()
    // asks for one. Otherwise the job searches the engine itself.
    bool callerLooks = false;
};

// What the save log says of a unit of a batch: the state of one that got nothing, the
// verdict of one sent, or why its wait ended (a cancel, the window closed).
SaveLogResult CommissionLogResult(CommissionState state, const SaveJobResult& result);

class CCommissionJob : public QObject {
    Q_OBJECT
public:
    CCommissionJob(CEngine& engine, CommissionPlan plan, QObject* parent = nullptr);
    ~CCommissionJob() override;

    void Start();
    // Sends nothing more: the units not sent yet become NotSent; those sent keep being
    // searched for until their verdict.
    void Cancel();
    // Ends at once: the units still awaiting a verdict end NotConfirmed with `why` as
    // their log result (the window closed, another family).
    void Abort(SaveLogResult why);

    const CommissionPlan& Plan() const { return m_plan; }
    std::size_t Count() const { return m_plan.items.size(); }
    CommissionState State(std::size_t i) const { return m_states[i]; }
    // The verdict of a sent unit (its CSaveJob's result); a default result otherwise.
    const SaveJobResult& Result(std::size_t i) const { return m_results[i]; }
    // The units whose record went out so far.
    std::size_t SentCount() const;
    std::size_t FinalCount() const;
    bool Done() const { return m_done; }
    bool Cancelled() const { return m_cancelled; }

signals:
    void stateChanged(std::size_t index, orv::CommissionState state);
    // Every unit has its final state.
    void finished();
    // A `callerLooks` plan: search the family now, through the face's search path.
    void lookWanted();

private:
    void SendNext();
    void AfterLastSend();
    void LookRound();
    void OnUnitFinished(std::size_t i, const SaveJobResult& result);
    void SetState(std::size_t i, CommissionState state);
    void FinishIfDone();
    std::size_t NextToSend(std::size_t from) const;

    CEngine& m_engine;
    CommissionPlan m_plan;
    std::vector<CommissionState> m_states;
    std::vector<SaveJobResult> m_results;
    std::vector<std::unique_ptr<CSaveJob>> m_jobs;
    std::size_t m_next = 0; // the next item to consider for sending
    QElapsedTimer m_flushClock;
    QElapsedTimer m_lastSend;
    QTimer m_send;
    QTimer m_look;
    bool m_started = false;
    bool m_sending = true;
    bool m_cancelled = false;
    bool m_done = false;
};

} // namespace orv
