#pragma once
// The per-user settings store: an INI file named after the organisation and
// application, with the adapter address in group ZROVDetector.
#include <QString>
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

} // namespace orv
