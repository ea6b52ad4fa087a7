#pragma once
// The per-user settings store: an INI file named after the organisation and
// application, with the adapter address in group ZROVDetector.
#include "core/message_ids.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace orv {

inline constexpr const char* SETTINGS_ORGANISATION = "Halvery_OrvantaDetector";
inline constexpr const char* SETTINGS_APPLICATION = "OrvantaDetector";
inline constexpr const char* PROFILE_SECTION = "ZROVDetector";
inline constexpr const char* PROFILE_ADAPTER_IP = "AdapterIP";

// The INI file itself; only this user may read or write it (mode 0600).
QString SettingsFilePath();
// Empty text when absent.
QString ReadProfileString(const QString& section, const QString& entry);
void WriteProfileString(const QString& section, const QString& entry, const QString& value);
// Other settings, with their built-in default.
QVariant ReadSetting(const QString& key, const QVariant& defaultValue);
void WriteSetting(const QString& key, const QVariant& value);

struct SettingsProblem {
    MessageId messageId = MSG_NONE; // MSG_NONE: the file is fine (or absent)
    QStringList args;               // for the message's placeholders
};

// Checked once at start. A settings file that cannot be used (not a file, not readable,
// not in INI format) would leave the program on defaults that it could never save again:
// it is renamed to "<file>.broken" (or "<file>.broken-N" when that is taken) so that the
// program starts from the built-in defaults and saves afresh, and the user is told where
// the old file went. Returns which message to show; messageId MSG_NONE when there is nothing to say.
SettingsProblem SetAsideBrokenSettings();
// The message of a problem, in the interface language.
QString ProblemText(const SettingsProblem& problem);

// Renames `path` (whatever it is: a file, a directory, a named pipe, a link) to
// "<path>.broken", or "<path>.broken-N" when that is taken, never replacing anything.
// Returns the new name; empty when it could not be moved.
QString SetFileAside(const QString& path);

} // namespace orv
