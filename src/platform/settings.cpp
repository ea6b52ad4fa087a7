#include "platform/settings.h"

#include "platform/string_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

MessageId BrokenReason(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return MSG_NONE; // absent, or a symbolic link to nothing: written afresh at the first save
    if (!info.isFile())
        return STR_SETTINGS_NOT_A_FILE;
    if (!info.isReadable())
        return STR_SETTINGS_NOT_READABLE;
    // The file on its own, every key of it: Qt parses a section only when a key of it is
    // asked for, and only then finds what is wrong with it.
    const QSettings s(path, QSettings::IniFormat);
    s.allKeys();
    if (s.status() == QSettings::FormatError)
        return STR_SETTINGS_NOT_INI;
    if (s.status() == QSettings::AccessError)
        return STR_SETTINGS_NOT_READABLE;
    return MSG_NONE;
}

} // namespace

SettingsProblem SetAsideBrokenSettings() {
    // Where the store keeps it, found without reading it: Qt parses a changed file once, and
    // only the settings object that parses it learns of a format error.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
                         QLatin1String(SETTINGS_ORGANISATION) + '/' + QLatin1String(SETTINGS_APPLICATION) +
                         QStringLiteral(".ini");
    const MessageId reason = BrokenReason(path);
    if (reason == MSG_NONE)
        return {};
    const QString why = LoadString(reason);
    const QString aside = SetFileAside(path);
    if (!aside.isEmpty())
        return {MSG_SETTINGS_SET_ASIDE, {why, aside}};
    return {MSG_SETTINGS_UNUSABLE, {path, why}};
}

QString ProblemText(const SettingsProblem& problem) {
    QString text = LoadString(problem.messageId);
    for (const QString& arg : problem.args)
        text = text.arg(arg);
    return text;
}

QString SetFileAside(const QString& path) {
    for (int n = 1; n <= 100; ++n) {
        QString aside = path + (n == 1 ? QStringLiteral(".broken") : QStringLiteral(".broken-%1").arg(n));
        const QByteArray asideName = QFile::encodeName(aside);
        struct stat st {};
        if (::lstat(asideName.constData(), &st) == 0)
            continue; // never replace what an earlier start set aside
        if (::rename(QFile::encodeName(path).constData(), asideName.constData()) != 0)
            break;
        return aside;
    }
    return {};
}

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

void WriteSetting(const QString& key, const QVariant& value) {
    auto s = Store();
    KeepPrivate(s.fileName(), true);
    s.setValue(key, value);
}

} // namespace orv
