#pragma once
// CSaveJob: one save (or password change) of one unit, from the ARP flush to the verdict.
// It flushes the ARP cache, sends the record at least 30 ms later, then searches the
// unit's family again (first after `firstLookMs`, then every `lookEveryMs`, at once when
// a relay server acknowledges) and ends as soon as the unit reports what was sent, or
// with the last answer seen once `confirmWaitMs` after the send has passed and the search
// running then has had its answers. Cancel stops it before the send or stops waiting.
// The caller's event loop runs it; it reports by signals.
#include "core/datagrams.h"
#include "core/families.h"
#include "core/save_confirm.h"
#include "engine/engine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>

namespace orv {

struct SaveJobPlan {
    Family family = Family::Relay;
    SendKind kind = SendKind::DeviceSet;
    Bytes before; // the unit's stored answer the save started from
    Bytes sent;   // the record sent: a relay set request, a SETT or a PASS record
    int firstLookMs = 1000;
    int lookEveryMs = 500;
    int confirmWaitMs = 5000;
    // How long the answers to a search are awaited after it went out, before the verdict.
    int answerWaitMs = 1500;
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
};

class CSaveJob : public QObject {
    Q_OBJECT
public:
    // The ARP flush waits this long before the record goes out (unscaled).
    static constexpr int ARP_FLUSH_PAUSE_MS = 30;

    CSaveJob(CEngine& engine, SaveJobPlan plan, QObject* parent = nullptr);

    void Start();
    void Cancel();
    SaveStage Stage() const { return m_stage; }
    const SaveJobResult& Result() const { return m_result; }
    // Milliseconds until the verdict is due at the latest (0 once done).
    int MillisecondsLeft() const;

signals:
    void progress(orv::SaveStage stage);
    void finished(const orv::SaveJobResult& result);

private:
    void Send();
    void Look();
    void OnSearchStarted(Family f);
    void OnSearchDone(Family f);
    // Judges the answer now in the table; `final` ends the job whatever it says.
    void Check(bool final);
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
