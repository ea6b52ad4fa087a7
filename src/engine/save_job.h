#pragma once
// CSaveJob: one save (or password change) of one unit, from the ARP flush to the verdict.
// It flushes the ARP cache, sends the record at least 30 ms later, then searches the
// unit's family again (first after `firstLookMs`, then every `lookEveryMs`, at once when
// a relay server acknowledges) and ends as soon as the unit reports what was sent, or
// with the last answer seen once `confirmWaitMs` after the send has passed and the search
// running then has had its answers. Cancel stops it before the send or stops waiting.
// The caller's event loop runs it; it reports by signals.
//
// The window's plan is another shape of the same job: the flush it started when Save was
// clicked, one look only (`lookEveryMs` 0) that the window's own search path makes when
// its search timer asks (`callerLooks`), and the verdict `answerWaitMs` after that search
// went out.
#include "core/datagrams.h"
#include "core/families.h"
#include "core/save_confirm.h"
#include "core/save_log.h"
#include "engine/engine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <optional>

namespace orv {

struct SaveJobPlan {
    Family family = Family::Relay;
    SendKind kind = SendKind::DeviceSet;
    Bytes before; // the unit's stored answer the save started from
    Bytes sent;   // the record sent: a relay set request, a SETT or a PASS record
    int firstLookMs = 1000;
    // 0: one look only, `firstLookMs` after the send; the verdict comes `answerWaitMs`
    // after its search went out (earlier when the unit reports what was sent), and
    // `confirmWaitMs` plays no part.
    int lookEveryMs = 500;
    int confirmWaitMs = 5000;
    // How long the answers to a search are awaited after it went out, before the verdict.
    int answerWaitMs = 1500;
    // The caller makes the looks through its own search path (the window, with its
    // restart pause): it calls Look() when one is due and the job follows that search
    // through the engine's signals. Searches the caller makes before are not the job's;
    // a relay server's acknowledgement and the end of its wait are the caller's too.
    bool callerLooks = false;
    // Not set: the job flushes the ARP cache when it starts. Set: the caller started the
    // flush then (the window, when Save is clicked, before the password prompt), and the
    // record waits only for what is left of the pause; an invalid clock: no flush to wait for.
    std::optional<QElapsedTimer> arpFlushStarted;
};

enum class SaveStage : std::uint8_t {
    Flushing,  // the ARP cache is being flushed; nothing sent yet
    Waiting,   // sent; the unit takes the settings
    Searching, // a confirming search is out
    Done,
};

struct SaveJobResult {
    SaveConfirmation confirmation; // NotFound also when nothing could be sent
    bool sent = false;             // the record went out
    bool cancelled = false;
    // The table index of the unit's answer the verdict judged; -1 when there was none.
    int unitIndex = -1;
    // How the save log tells the end: from the verdict, or the reason given to Cancel.
    SaveLogResult logResult = SaveLogResult::NoAnswer;
};

class CSaveJob : public QObject {
    Q_OBJECT
public:
    // The ARP flush waits this long before the record goes out (unscaled).
    static constexpr int ARP_FLUSH_PAUSE_MS = 30;

    CSaveJob(CEngine& engine, SaveJobPlan plan, QObject* parent = nullptr);

    void Start();
    // Ends the job; `why` is what its save log line says (the window: another family,
    // the window closed, another save sent).
    void Cancel(SaveLogResult why = SaveLogResult::NoAnswer);
    // Looks now: searches the family (a `callerLooks` plan: the caller's search path, by
    // lookWanted()). Ends the job unfound when no search could start.
    void Look();
    SaveStage Stage() const { return m_stage; }
    const SaveJobPlan& Plan() const { return m_plan; }
    const SaveJobResult& Result() const { return m_result; }
    // Milliseconds until the verdict is due at the latest, or for a one-look plan until
    // the look (0 once done or past it).
    int MillisecondsLeft() const;

signals:
    void progress(orv::SaveStage stage);
    void finished(const orv::SaveJobResult& result);
    // A `callerLooks` plan: search the family now, through the caller's search path.
    void lookWanted();

private:
    void Send();
    void OnSearchStarted(Family f);
    void OnSearchDone(Family f);
    // Judges the answer now in the table; `final` ends the job whatever it says.
    void Check(bool final);
    bool OneLook() const { return m_plan.lookEveryMs <= 0; }
    void Finish();
    void SetStage(SaveStage stage);

    CEngine& m_engine;
    SaveJobPlan m_plan;
    std::array<std::uint8_t, 6> m_mac{};
    SaveStage m_stage = SaveStage::Flushing;
    SaveJobResult m_result;
    bool m_ownSearch = false; // a search of ours started since the send: the table is fresh
    bool m_deadlinePassed = false;
    Bytes m_lastAnswer; // the unit's latest answer to a search of ours
    QElapsedTimer m_sentClock;
    QTimer m_flush;
    QTimer m_look;
    QTimer m_deadline;
    QTimer m_answers;
};

} // namespace orv
