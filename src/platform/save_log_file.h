#pragma once
// The save log's files: save-log.jsonl in the user's data directory, one line per save or
// password change (see core/save_log.h), appended whole. It rotates: once the current file
// would pass SAVE_LOG_ROTATE_BYTES it becomes save-log.1.jsonl (and .1 becomes .2, ...;
// the oldest beyond SAVE_LOG_KEPT is dropped), so the log never takes more than about
// (SAVE_LOG_KEPT + 1) x SAVE_LOG_ROTATE_BYTES. Read back, newest entries first, for the
// window's viewer.
#include "core/save_log.h"
#include "platform/settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv {

inline constexpr qint64 SAVE_LOG_ROTATE_BYTES = qint64{2} * 1024 * 1024;
inline constexpr int SAVE_LOG_KEPT = 4; // save-log.1.jsonl (the newest) .. save-log.4.jsonl

// generation 0 is the file written to, n > 0 the n-th newest rotated one.
QString SaveLogPath(int generation = 0);

// Checked at start, before each append and before each read. A log that is not a file
// (a directory, a named pipe, a device, a link to one of them or to nothing) would hang a
// reader or lose every later save: it is renamed as a broken settings file is, so that a
// new log starts. messageId MSG_NONE when there is nothing to say.
SettingsProblem SetAsideBrokenSaveLog();

struct SaveLogWrite {
    bool written = false;
    QString error;          // why not, for the user
    SettingsProblem notice; // a log that was not a file, set aside (or not: then not written)
};

// Appends `line` and a line end in one write, creating the directory (and the file, for
// this user only) when needed, rotating first when the file would grow past its bound.
SaveLogWrite AppendSaveLogLine(const std::string& line);

struct SaveLogTail {
    bool read = true; // a missing file reads as no lines
    QString error;
    std::vector<QByteArray> buffers;   // the bytes read, which `lines` point into
    std::vector<QByteArrayView> lines; // oldest first, without line ends or blank lines
    bool older = false;                // older entries were left out: they did not fit
    SettingsProblem notice;            // a log that was not a file, set aside
};
// The newest entries of the current and the rotated files that fit in `maxBytes`, read from
// the end of each file, each file's part in one buffer. Never opens anything but a regular file, so it never
// waits on a pipe or a device. Stops early, with what it has, once `cancel` is set.
SaveLogTail ReadSaveLogTail(qint64 maxBytes, const std::atomic<bool>* cancel = nullptr);

struct SaveLogRead {
    bool read = false;
    QString error;
    QStringList lines; // oldest first, without line ends or blank lines
};
// Every entry kept.
SaveLogRead ReadSaveLog();

// A line of the log as an entry; nullopt for a line this program did not write.
std::optional<SaveLogEntry> ParseSaveLogLine(QByteArrayView line);
std::optional<SaveLogEntry> ParseSaveLogLine(const QString& line);

// Now, in ISO 8601 with the local UTC offset ("2025-03-04T10:15:30+09:00").
std::string SaveLogTime();
// Tests fix the clock; an empty function gives the real one back.
void SetSaveLogClock(std::function<QDateTime()> clock);

} // namespace orv
