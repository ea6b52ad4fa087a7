#pragma once
// The left part of the status line: what the window is doing for the user right now. It
// says which family is being searched on which adapter, then how many units answered, or
// a hint with the usual causes when none did; after a save it counts down the wait for
// the unit, and once the unit answered the search that follows, says whether it reports
// what was sent, with its row scrolled into view. Each save's fate, decided or abandoned,
// goes to the save log.
#include "core/datagrams.h"
#include "core/families.h"
#include "core/save_log.h"
#include "core/text_codec.h"
#include "engine/engine.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <optional>
#include <span>

class QLabel;

namespace orv {

class CDeviceList;

class CActivityStatus : public QObject {
    Q_OBJECT
public:
    CActivityStatus(QLabel* label, const CEngine& engine, CDeviceList& list, const CTextCodec& codec,
                    QObject* parent);

    // The family on screen is being searched for through `adapter`.
    void SearchStarted(Family family, const QString& familyName, const QString& adapter);
    // The family's search datagram went out.
    void SearchDone(Family family);
    // The list of the family on screen grew.
    void UnitsListed(Family family);
    // A record went to the unit whose stored answer is `before`; the search that shows
    // whether it took it starts in `waitMs`.
    void Sent(Family family, SendKind kind, std::span<const std::uint8_t> before,
              std::span<const std::uint8_t> sent, int waitMs);
    // The search a save waits for is starting.
    void SaveSearchStarting();
    // It was asked for: when it could not start (the family's socket is closed), the unit
    // cannot answer, and the save is judged now rather than never.
    void SaveSearchAsked();
    // The user turned to another family: a save of the one before is not looked at again.
    void FamilyChanged(Family family);
    // The window is closing: a save still waiting is logged as not confirmed.
    void WindowClosing();

    QString Text() const;
    // A unit saved to is still to answer the search that shows whether it took the save.
    bool SaveAwaited() const;

    // How long after a search went out the answers are awaited before saying that none
    // came, and before judging a save (unscaled milliseconds).
    static constexpr int ANSWER_WAIT_MS = 3000;

signals:
    // The save log could not be written; the text says so and what to do.
    void saveLogFailed(const QString& notice);

private:
    struct PendingSave {
        Family family = Family::Relay;
        SendKind kind = SendKind::DeviceSet;
        std::array<std::uint8_t, 6> mac{};
        Bytes before;
        Bytes sent;
        bool searching = false; // the search it waits for has started
        QString macText;
        std::vector<FieldChange> changes; // for the save log, taken when it was sent
    };

    void Show(const QString& text);
    void ShowCount(Family family);
    void OnTick();
    void OnNoAnswer();
    // Looks for the saved unit in its family's table; `final` when the wait is over.
    // `searched`: the search the save waits for ran; without it the table holds only
    // answers from before the save, and the unit counts as not found.
    void CheckSave(bool final, bool searched = true);
    // The table index of the unit with this MAC, or -1.
    int FindUnit(Family family, std::span<const std::uint8_t, 6> mac) const;
    // Appends the save's line to the save log; a failure is said, the save is not affected.
    void Log(const PendingSave& save, SaveLogResult result, std::vector<std::string> differing = {});
    // Ends the wait for a save that will not be judged, and logs it with `why`.
    void Abandon(SaveLogResult why);

    QLabel* m_label;
    const CEngine& m_engine;
    CDeviceList& m_list;
    const CTextCodec& m_codec;
    std::optional<Family> m_searched; // the family whose count the line shows
    QString m_adapter;
    std::optional<PendingSave> m_save;
    // The save's result stays until the user searches again.
    bool m_holdResult = false;
    QTimer m_noAnswer;
    QTimer m_tick;
    QTimer m_saveWait;
    QTimer m_judge;
};

} // namespace orv
