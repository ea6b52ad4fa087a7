/*
 * Chooses which text one label shows while searches and saves run, and writes a log line for the
 * end of each save. Without a pending save, a search shows its own text, then a unit count, then a
 * hint if no unit has answered. A pending save in m_save takes precedence: Sent starts a
 * countdown, SaveSearchStarting ends it, and CheckSave compares the unit's new answer with what
 * was sent. The verdict then stays on the label, through m_holdResult, until the next search or
 * save starts or the family changes.
 */
#include "gui/activity_status.h"

#include "core/formats.h"
#include "core/save_confirm.h"
#include "gui/device_list.h"
#include "platform/save_log_file.h"
#include "platform/sleep.h"
#include "platform/string_table.h"

#include <QDir>
#include <QLabel>
#include <QStringList>
#include <QTreeView>
#include <algorithm>

namespace orv {

CActivityStatus::CActivityStatus(QLabel* label, const CEngine& engine, CDeviceList& list,
                                 const CTextCodec& codec, QObject* parent)
    : QObject(parent), m_label(label), m_engine(engine), m_list(list), m_codec(codec) {
    // m_tick is left out, since it has to repeat. m_saveWait gets no timeout handler here: OnTick
    // just reads its remaining time for the countdown.
    for (QTimer* t : {&m_noAnswer, &m_saveWait, &m_judge})
        t->setSingleShot(true);
    connect(&m_noAnswer, &QTimer::timeout, this, [this] { OnNoAnswer(); });
    connect(&m_tick, &QTimer::timeout, this, [this] { OnTick(); });
    connect(&m_judge, &QTimer::timeout, this, [this] { CheckSave(true); });
}

QString CActivityStatus::Text() const {
    return m_label->text();
}

bool CActivityStatus::SaveAwaited() const {
    // A search that never started (no socket) leaves nothing to wait for.
    return m_save && (!m_save->searching || m_judge.isActive() || m_engine.SearchPending(m_save->family));
}

// The label itself holds the current text, which Text() reads back. An empty text still leaves an
// accessible name, taken from STR_ACTIVITY.
void CActivityStatus::Show(const QString& text) {
    m_label->setText(text);
    m_label->setToolTip(text);
    m_label->setAccessibleName(text.isEmpty() ? LoadString(STR_ACTIVITY) : text);
}

void CActivityStatus::SearchStarted(Family family, const QString& familyName, const QString& adapter) {
    m_noAnswer.stop();
    // Recorded even while a save is pending, because SearchDone ignores a family that differs from
    // m_searched and would then never start m_judge.
    m_searched = family;
    m_adapter = adapter.isEmpty() ? LoadString(STR_NO_ADAPTER) : adapter;
    if (m_save) {
        // The searches between a save and the one it waits for keep its countdown; the
        // one it waits for says whom it looks for.
        if (m_save->searching)
            Show(LoadString(MSG_LOOKING_AGAIN).arg(m_save->macText));
        return;
    }
    m_holdResult = false;
    Show(LoadString(MSG_SEARCHING).arg(familyName, m_adapter));
}

void CActivityStatus::SearchDone(Family family) {
    if (m_searched != family)
        return;
    if (m_save) {
        // The answers get ANSWER_WAIT_MS from here; CheckSave may confirm the save earlier,
        // otherwise m_judge forces the verdict.
        if (m_save->searching && m_save->family == family)
            m_judge.start(ScaledMilliseconds(ANSWER_WAIT_MS));
        return;
    }
    if (m_holdResult)
        return;
    ShowCount(family);
    m_noAnswer.start(ScaledMilliseconds(ANSWER_WAIT_MS));
}

void CActivityStatus::UnitsListed(Family family) {
    if (m_save) {
        // A newly stored answer can confirm the save at once, but one that doesn't match yet
        // leaves the wait running.
        if (m_save->family == family)
            CheckSave(false);
        return;
    }
    if (m_searched == family && !m_holdResult)
        ShowCount(family);
}

void CActivityStatus::ShowCount(Family family) {
    const std::uint32_t n = m_engine.Table(family).Count();
    Show(n == 1 ? LoadString(MSG_ONE_UNIT) : LoadString(MSG_UNITS).arg(n));
}

void CActivityStatus::OnNoAnswer() {
    // The state is tested again because units, a save or a verdict may have arrived since the
    // timer was started.
    if (!m_searched || m_save || m_holdResult || m_engine.Table(*m_searched).Count() != 0)
        return;
    Show(LoadString(MSG_NO_ANSWER).arg(m_adapter).arg(Info(*m_searched).port));
}

// `before` must reach at least six bytes past the family's macOffset: the MAC is copied from it
// without a length check. A save still pending is logged as replaced before the new one takes its
// place.
void CActivityStatus::Sent(Family family, SendKind kind, std::span<const std::uint8_t> before,
                           std::span<const std::uint8_t> sent, int waitMs) {
    m_noAnswer.stop();
    m_judge.stop();
    if (m_save)
        Log(*m_save, SaveLogResult::AnotherSave);
    PendingSave save;
    save.family = family;
    save.kind = kind;
    save.before.assign(before.begin(), before.end());
    save.sent.assign(sent.begin(), sent.end());
    std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(Info(family).macOffset), 6, save.mac.begin());
    save.macText = QString::fromStdString(MacText(save.mac, true));
    save.changes =
        kind == SendKind::Password ? PasswordChangeFields() : ChangedValues(family, before, sent, m_codec);
    m_save = std::move(save);
    m_holdResult = false;
    m_saveWait.start(waitMs);
    m_tick.start(ScaledMilliseconds(250));
    // Shows the countdown without waiting for the first tick; m_save and m_saveWait must both be
    // set by now, as OnTick reads them.
    OnTick();
}

void CActivityStatus::OnTick() {
    if (!m_save || m_save->searching) {
        m_tick.stop();
        return;
    }
    // Whole seconds left, rounded up (timers run faster in tests; the text counts seconds).
    const int second = std::max(ScaledMilliseconds(1000), 1);
    // With 2400 ms left and a second of 1000 ms, (2400 + 999) / 1000 gives 3; with 0 left it gives
    // 0. An inactive timer reports -1, which counts as 0.
    const int left = (std::max(m_saveWait.remainingTime(), 0) + second - 1) / second;
    Show(LoadString(MSG_WAITING_FOR_UNIT).arg(m_save->macText).arg(left));
}

// Has to run before the save's search starts: `searching` is what makes SearchStarted name the
// unit and SearchDone start the answer wait.
void CActivityStatus::SaveSearchStarting() {
    if (!m_save)
        return;
    m_save->searching = true;
    m_tick.stop();
}

// With neither a search pending nor the answer wait running, no search came of the request. The
// save ends now, and passing false keeps an older record in the table from being judged as its
// answer.
void CActivityStatus::SaveSearchAsked() {
    if (m_save && m_save->searching && !m_judge.isActive() && !m_engine.SearchPending(m_save->family))
        CheckSave(true, false);
}

void CActivityStatus::FamilyChanged(Family family) {
    if (m_save && m_save->family != family)
        Abandon(SaveLogResult::FamilyChanged);
    if (m_searched && *m_searched != family) {
        // The count or hint was about the family no longer shown.
        m_noAnswer.stop();
        m_searched.reset();
        m_holdResult = false;
        Show(QString());
    }
}

void CActivityStatus::WindowClosing() {
    if (m_save)
        Abandon(SaveLogResult::WindowClosed);
}

// Needs a pending save. It is taken out of m_save before logging, because Log may emit a signal
// and its receivers should find no save pending.
void CActivityStatus::Abandon(SaveLogResult why) {
    const PendingSave save = std::move(*m_save);
    m_save.reset();
    m_tick.stop();
    m_judge.stop();
    Log(save, why);
}

void CActivityStatus::Log(const PendingSave& save, SaveLogResult result, std::vector<std::string> differing) {
    SaveLogEntry entry;
    entry.time = SaveLogTime();
    entry.family = save.family;
    entry.mac = save.macText.toStdString();
    entry.event = save.kind == SendKind::Password ? SaveLogEvent::PasswordChange : SaveLogEvent::Save;
    entry.result = result;
    entry.differing = std::move(differing);
    entry.changes = save.changes;
    const SaveLogWrite write = AppendSaveLogLine(SaveLogLine(entry));
    // An unusable log goes to the second branch, which reports its notice, so a save raises at
    // most one signal. A line that was written can still carry a notice.
    if (!write.written && write.notice.messageId != MSG_SAVE_LOG_UNUSABLE) {
        emit saveLogFailed(
            LoadString(MSG_SAVE_LOG_NOT_WRITTEN).arg(QDir::toNativeSeparators(SaveLogPath()), write.error));
    } else if (write.notice.messageId) {
        // A log that was not a file: set aside (this save starts the new one), or in the way.
        emit saveLogFailed(ProblemText(write.notice));
    }
}

// Returns the table index of the first record with this MAC, or -1 when there is none.
int CActivityStatus::FindUnit(Family family, std::span<const std::uint8_t, 6> mac) const {
    const CDeviceTable& table = m_engine.Table(family);
    const std::size_t at = Info(family).macOffset;
    for (std::uint32_t i = 0; i < table.Count(); ++i) {
        const auto r = table.Record(i);
        if (std::equal(mac.begin(), mac.end(), r.begin() + static_cast<std::ptrdiff_t>(at)))
            return static_cast<int>(i);
    }
    return -1;
}

// Called with `final` false on each new answer and true when the wait is over; only a confirmed
// outcome ends the save early.
void CActivityStatus::CheckSave(bool final, bool searched) {
    if (!m_save)
        return;
    // Only the answers to the search the save waits for count: earlier ones may predate it.
    if (!m_save->searching || m_engine.SearchPending(m_save->family))
        return;
    const int unit = searched ? FindUnit(m_save->family, m_save->mac) : -1;
    SaveConfirmation c;
    if (unit >= 0) {
        const auto now = m_engine.Table(m_save->family).Record(static_cast<std::uint32_t>(unit));
        c = m_save->kind == SendKind::Password
                ? ConfirmPasswordChange(m_save->sent, now)
                : ConfirmSave(m_save->family, m_save->before, m_save->sent, now);
    }
    if (c.outcome != SaveConfirmation::Outcome::Confirmed && !final)
        return; // the wait is not over
    // The save is cleared and the result held before anything is shown or logged, so calls
    // arriving from here on neither judge it twice nor replace the verdict with a unit count.
    const PendingSave save = std::move(*m_save);
    const QString mac = save.macText;
    const SendKind kind = save.kind;
    m_save.reset();
    m_judge.stop();
    m_holdResult = true;
    switch (c.outcome) {
    case SaveConfirmation::Outcome::Confirmed:
        Show(LoadString(kind == SendKind::Password ? MSG_PASSWORD_CONFIRMED : MSG_SAVE_CONFIRMED).arg(mac));
        break;
    case SaveConfirmation::Outcome::NotFound:
        Show(LoadString(MSG_SAVE_NOT_FOUND).arg(mac));
        break;
    case SaveConfirmation::Outcome::Differs: {
        QStringList fields;
        for (const std::string& f : c.differing)
            fields << QString::fromStdString(f);
        Show(LoadString(MSG_SAVE_NOT_TAKEN).arg(mac, fields.join(QStringLiteral(", "))));
        break;
    }
    }
    using O = SaveConfirmation::Outcome;
    Log(save,
        c.outcome == O::Confirmed  ? SaveLogResult::Confirmed
        : c.outcome == O::NotFound ? SaveLogResult::NoAnswer
                                   : SaveLogResult::NotTaken,
        c.differing);
    if (unit >= 0)
        m_list.ScrollToUnit(unit);
}

} // namespace orv
