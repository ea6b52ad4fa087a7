#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

QSettings Store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, SETTINGS_ORGANISATION, SETTINGS_APPLICATION);
}

// The file may hold the registration access word: it is for this user's eyes only. A file
// that others may read (one written before, or by hand) is closed to them; before a write a
// missing file is created private, and Qt keeps the mode of an existing file when it saves.
void KeepPrivate(const QString& path, bool create) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO in its place must not hang the program.
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
    int fd = ::open(name.constData(), flags, 0600);
    if (fd < 0 && create && errno == ENOENT) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        fd = ::open(name.constData(), flags, 0600);
    }
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
}

} // namespace

QString SettingsFilePath() {
    return Store().fileName();
}

QString ReadProfileString(const QString& section, const QString& entry) {
    auto s = Store();
    KeepPrivate(s.fileName(), false);
    return s.value(section + "/" + entry).toString();
}

void WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    auto s = Store();
    KeepPrivate(s.fileName(), true);
    s.setValue(section + "/" + entry, value);
}

QVariant ReadSetting(const QString& key, const QVariant& defaultValue) {
    auto s = Store();
    KeepPrivate(s.fileName(), false);
    return s.value(key, defaultValue);
}

} // namespace orv
