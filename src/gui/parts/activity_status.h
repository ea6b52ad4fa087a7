#pragma once
// The left part of the status line: what the window is doing for the user right now. It
// says which family is being searched on which adapter, then how many units answered, or
// a hint with the usual causes when none did. It is also the view of the save job under
// way (CSaveJob decides): it counts down the wait for the unit, then says whether the
// unit reports what was sent, with its row scrolled into view. Each save's fate, decided
// or abandoned, goes to the save log.
#include "core/datagrams.h"
#include "core/families.h"
#include "core/save_log.h"
#include "core/text_codec.h"
#include "engine/engine.h"
#include "engine/save_job.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <vector>

namespace orv {

class CDeviceList;
class CStatusText;

class CActivityStatus : public QObject {
    Q_OBJECT
public:
    CActivityStatus(CStatusText* label, const CEngine& engine, CDeviceList& list, const CTextCodec& codec,
                    QObject* parent);

    // The family on screen is being searched for through `adapter`.
    void SearchStarted(Family family, const QString& familyName, const QString& adapter);
    // The family's search datagram went out.
    void SearchDone(Family family);
    // The list of the family on screen grew.
    void UnitsListed(Family family);
    // The job's record went out: the line follows it until its verdict. A save still
    // followed ends as overtaken by this one.
    void Follow(CSaveJob& job);
    // The user turned to another family: a save of the one before is not looked at again.
    void FamilyChanged(Family family);
    // The window is closing: a save still waiting is logged as not confirmed.
    void WindowClosing();
    // The save followed, while it waits for its unit's answer; nullptr when none does.
    CSaveJob* Save() const;

    QString Text() const;
    // A unit saved to is still to answer the search that shows whether it took the save.
    bool SaveAwaited() const { return Save() != nullptr; }

    // How long after a search went out the answers are awaited before saying that none
    // came, and before judging a save (unscaled milliseconds).
    static constexpr int ANSWER_WAIT_MS = 3000;

signals:
    // The save log could not be written; the text says so and what to do.
    void saveLogFailed(const QString& notice);

private:
    // What the line and the save log say of a save, taken when it was sent.
    struct SaveView {
        Family family = Family::Relay;
        SendKind kind = SendKind::DeviceSet;
        QString macText;
        std::vector<FieldChange> changes;
    };

    void Show(const QString& text);
    void ShowCount(Family family);
    void OnTick();
    void OnNoAnswer();
    void OnSaveFinished(const SaveView& save, const SaveJobResult& result);
    // Shows the verdict of a save that was judged.
    void ShowVerdict(const SaveView& save, const SaveJobResult& result);
    // Appends the save's line to the save log; a failure is said, the save is not affected.
    void Log(const SaveView& save, const SaveJobResult& result);

    CStatusText* m_label;
    const CEngine& m_engine;
    CDeviceList& m_list;
    const CTextCodec& m_codec;
    std::optional<Family> m_searched; // the family whose count the line shows
    QString m_adapter;
    QPointer<CSaveJob> m_save; // the save followed until its verdict
    QString m_saveMac;
    // The save's result stays until the user searches again.
    bool m_holdResult = false;
    QTimer m_noAnswer;
    QTimer m_tick;
};

} // namespace orv
