#pragma once
// The save log's file: save-log.jsonl in the user's data directory, one line per save or
// password change (see core/save_log.h), appended whole; read back for the window's viewer.
#include "core/save_log.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

namespace orv {

QString SaveLogPath();

struct SaveLogWrite {
    bool written = false;
    QString error; // why not, for the user
};

// Appends `line` and a line end in one write, creating the directory (and the file, for
// this user only) when needed.
SaveLogWrite AppendSaveLogLine(const std::string& line);

struct SaveLogRead {
    bool read = false; // a missing file reads as no lines
    QString error;
    QStringList lines; // oldest first, without line ends or blank lines
};
SaveLogRead ReadSaveLog();

// A line of the log as an entry; nullopt for a line this program did not write.
std::optional<SaveLogEntry> ParseSaveLogLine(const QString& line);

// Now, in ISO 8601 with the local UTC offset ("2025-03-04T10:15:30+09:00").
std::string SaveLogTime();
// Tests fix the clock; an empty function gives the real one back.
void SetSaveLogClock(std::function<QDateTime()> clock);

} // namespace orv
