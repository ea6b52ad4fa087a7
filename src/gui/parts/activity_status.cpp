/*
 * Turns search and save events into one line of text on a label, and writes each followed save to
 * the save log when it finishes. A search shows its start, then a running count of units, then a
 * hint if the table is still empty once the wait is over. Follow hands the line to a save job: a
 * countdown, the renewed search, then a verdict. While a save is active, or its verdict is held by
 * m_holdResult, counts and hints stay off the line.
 */
#include "gui/parts/activity_status.h"

#include "core/formats.h"
#include "core/save_confirm.h"
#include "gui/controls/status_text.h"
#include "gui/parts/device_list.h"
#include "platform/save_log_file.h"
#include "platform/sleep.h"
#include "platform/string_table.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <array>

namespace orv {

CActivityStatus::CActivityStatus(CStatusText* label, const CEngine& engine, CDeviceList& list,
                                 const CTextCodec& codec, QObject* parent)
    : QObject(parent), m_label(label), m_engine(engine), m_list(list), m_codec(codec) {
    // The hint fires once for a finished search, while m_tick repeats until it is stopped.
    m_noAnswer.setSingleShot(true);
    connect(&m_noAnswer, &QTimer::timeout, this, [this] { OnNoAnswer(); });
    connect(&m_tick, &QTimer::timeout, this, [this] { OnTick(); });
}

QString CActivityStatus::Text() const {
    return m_label->text();
}

// A job that has reached Done counts as no save, even while m_save still points to it.
CSaveJob* CActivityStatus::Save() const {
    return m_save && m_save->Stage() != SaveStage::Done ? m_save.data() : nullptr;
}

void CActivityStatus::Show(const QString& text) {
    m_label->SetText(text);
}

void CActivityStatus::SearchStarted(Family family, const QString& familyName, const QString& adapter) {
    // A hint still pending from an earlier search would otherwise overwrite this one's text.
    m_noAnswer.stop();
    m_searched = family;
    m_adapter = adapter.isEmpty() ? LoadString(STR_NO_ADAPTER) : adapter;
    if (const CSaveJob* save = Save()) {
        // The searches between a save and the one it waits for keep its countdown; the
        // one it waits for says whom it looks for.
        if (save->Stage() == SaveStage::Searching)
            Show(LoadString(MSG_LOOKING_AGAIN).arg(m_saveMac));
        return;
    }
    m_holdResult = false;
    Show(LoadString(MSG_SEARCHING).arg(familyName, m_adapter));
}

void CActivityStatus::SearchDone(Family family) {
    // The save's answers are the job's to judge.
    if (m_searched != family || Save() || m_holdResult)
        return;
    // The count may still be 0 here; UnitsListed raises it as answers arrive, and the timer
    // replaces a lasting 0 with the hint.
    ShowCount(family);
    m_noAnswer.start(ScaledMilliseconds(ANSWER_WAIT_MS));
}

void CActivityStatus::UnitsListed(Family family) {
    if (Save())
        return;
    if (m_searched == family && !m_holdResult)
        ShowCount(family);
}

// The units come from the engine's table but the conflicts from the list, so the list must be
// rebuilt for this family first, as the window does before UnitsListed.
void CActivityStatus::ShowCount(Family family) {
    const std::uint32_t n = m_engine.Table(family).Count();
    QString text = n == 1 ? LoadString(MSG_ONE_UNIT) : LoadString(MSG_UNITS).arg(n);
    if (const int conflicts = m_list.AddressConflictCount(); conflicts > 0)
        text += QStringLiteral(", ") + (conflicts == 1 ? LoadString(MSG_ONE_ADDRESS_CONFLICT)
                                                       : LoadString(MSG_ADDRESS_CONFLICTS).arg(conflicts));
    Show(text);
}

void CActivityStatus::OnNoAnswer() {
    if (!m_searched || Save() || m_holdResult || m_engine.Table(*m_searched).Count() != 0)
        return;
    Show(LoadString(MSG_NO_ANSWER).arg(m_adapter).arg(Info(*m_searched).port));
}

// Expects a job already in its Waiting stage, since OnTick stops the countdown in any other, and a
// plan.before long enough to hold the six MAC bytes at the family's offset.
void CActivityStatus::Follow(CSaveJob& job) {
    m_noAnswer.stop();
    if (CSaveJob* before = Save())
        before->Cancel(SaveLogResult::AnotherSave);
    const SaveJobPlan& plan = job.Plan();
    SaveView save;
    save.family = plan.family;
    save.kind = plan.kind;
    std::array<std::uint8_t, 6> mac{};
    std::copy_n(plan.before.begin() + static_cast<std::ptrdiff_t>(Info(plan.family).macOffset), mac.size(),
                mac.begin());
    save.macText = QString::fromStdString(MacText(mac, true));
    save.changes = plan.kind == SendKind::Password
                       ? PasswordChangeFields()
                       : ChangedValues(plan.family, plan.before, plan.sent, m_codec);
    m_save = &job;
    m_saveMac = save.macText;
    m_holdResult = false;
    connect(&job, &CSaveJob::progress, this, [this, &job](SaveStage stage) {
        // The countdown ends when the search it counts down to starts.
        if (stage != SaveStage::Waiting && m_save == &job)
            m_tick.stop();
    });
    // The view is captured by value, so a save replaced by a later one is still logged under its
    // own MAC and changes. The pointer comparison keeps such an older job from clearing the newer
    // one or stopping its countdown.
    connect(&job, &CSaveJob::finished, this, [this, save, finished = &job](const SaveJobResult& result) {
        if (m_save == finished) {
            m_save = nullptr;
            m_tick.stop();
        }
        OnSaveFinished(save, result);
    });
    m_tick.start(ScaledMilliseconds(250));
    // Shows the countdown at once instead of after the first tick.
    OnTick();
}

void CActivityStatus::OnTick() {
    const CSaveJob* save = Save();
    if (!save || save->Stage() != SaveStage::Waiting) {
        m_tick.stop();
        return;
    }
    // Whole seconds left, rounded up (timers run faster in tests; the text counts seconds).
    const int second = std::max(ScaledMilliseconds(1000), 1);
    // With a second of 1000 ms, 4200 ms left gives 5199 / 1000 = 5, and 1 ms still gives 1. The
    // minimum of 1 above prevents a division by zero when scaling yields 0.
    const int left = (save->MillisecondsLeft() + second - 1) / second;
    Show(LoadString(MSG_WAITING_FOR_UNIT).arg(m_saveMac).arg(left));
}

void CActivityStatus::FamilyChanged(Family family) {
    if (CSaveJob* save = Save(); save && save->Plan().family != family)
        save->Cancel(SaveLogResult::FamilyChanged);
    if (m_searched && *m_searched != family) {
        // The count or hint was about the family no longer shown.
        m_noAnswer.stop();
        // With no searched family, late SearchDone and UnitsListed calls for the old one are
        // ignored.
        m_searched.reset();
        m_holdResult = false;
        Show(QString());
    }
}

void CActivityStatus::WindowClosing() {
    if (CSaveJob* save = Save())
        save->Cancel(SaveLogResult::WindowClosed);
}

void CActivityStatus::OnSaveFinished(const SaveView& save, const SaveJobResult& result) {
    // An abandoned save leaves the line as it is; only its log line tells.
    if (!result.cancelled)
        ShowVerdict(save, result);
    Log(save, result);
    // A negative index means there is no row to scroll to.
    if (!result.cancelled && result.unitIndex >= 0)
        m_list.ScrollToUnit(result.unitIndex);
}

void CActivityStatus::ShowVerdict(const SaveView& save, const SaveJobResult& result) {
    // Holds the verdict against late answers that would put a count over it; the next search, save
    // or family change releases it.
    m_holdResult = true;
    const QString& mac = save.macText;
    const SaveConfirmation& c = result.confirmation;
    switch (c.outcome) {
    case SaveConfirmation::Outcome::Confirmed:
        Show(LoadString(save.kind == SendKind::Password ? MSG_PASSWORD_CONFIRMED : MSG_SAVE_CONFIRMED)
                 .arg(mac));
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
}

void CActivityStatus::Log(const SaveView& save, const SaveJobResult& result) {
    SaveLogEntry entry;
    entry.time = SaveLogTime();
    entry.family = save.family;
    entry.mac = save.macText.toStdString();
    entry.event = save.kind == SendKind::Password ? SaveLogEvent::PasswordChange : SaveLogEvent::Save;
    entry.result = result.logResult;
    if (!result.cancelled)
        entry.differing = result.confirmation.differing;
    entry.changes = save.changes;
    const SaveLogWrite write = AppendSaveLogLine(SaveLogLine(entry));
    // An unusable log goes to the branch below even though nothing was written, because its notice
    // already explains the problem. A line written without any notice emits nothing.
    if (!write.written && write.notice.messageId != MSG_SAVE_LOG_UNUSABLE) {
        emit saveLogFailed(
            LoadString(MSG_SAVE_LOG_NOT_WRITTEN).arg(QDir::toNativeSeparators(SaveLogPath()), write.error));
    } else if (write.notice.messageId) {
        // A log that was not a file: set aside (this save starts the new one), or in the way.
        emit saveLogFailed(ProblemText(write.notice));
    }
}

} // namespace orv
