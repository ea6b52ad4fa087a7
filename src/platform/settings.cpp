#include "platform/settings.h"

#include <QSettings>

namespace orv {

namespace {
QSettings Store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, SETTINGS_ORGANISATION, SETTINGS_APPLICATION);
}
} // namespace

QString ReadProfileString(const QString& section, const QString& entry) {
    return Store().value(section + "/" + entry).toString();
}

void WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    auto s = Store();
    s.setValue(section + "/" + entry, value);
}

QVariant ReadSetting(const QString& key, const QVariant& defaultValue) {
    return Store().value(key, defaultValue);
}

} // namespace orv
