#include "platform/save_log_file.h"

#include "core/unit_fields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace orv {

namespace {

std::function<QDateTime()>& Clock() {
    static std::function<QDateTime()> clock;
    return clock;
}

std::optional<std::string> Text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString().toStdString();
}

} // namespace

QString SaveLogPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("save-log.jsonl"));
}

SaveLogWrite AppendSaveLogLine(const std::string& line) {
    const QString path = SaveLogPath();
    // When the folder cannot be made, opening the file says why in the system's words.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return {false, file.errorString()};
    // It names the units of a site and their addresses: for this user only.
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string whole = line + '\n';
    if (file.write(whole.data(), static_cast<qint64>(whole.size())) != static_cast<qint64>(whole.size()) ||
        !file.flush())
        return {false, file.errorString()};
    return {true, {}};
}

SaveLogRead ReadSaveLog() {
    QFile file(SaveLogPath());
    if (!file.exists())
        return {true, {}, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {false, file.errorString(), {}};
    SaveLogRead read{true, {}, {}};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            read.lines << QString::fromUtf8(line);
    if (file.error() != QFileDevice::NoError)
        return {false, file.errorString(), {}};
    return read;
}

std::optional<SaveLogEntry> ParseSaveLogLine(const QString& line) {
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const auto time = Text(o, "time"), family = Text(o, "family"), mac = Text(o, "mac"),
               event = Text(o, "event"), result = Text(o, "result");
    if (!time || !family || !mac || !event || !result)
        return std::nullopt;
    SaveLogEntry e;
    const auto f = FamilyFromName(*family);
    const auto ev = SaveLogEventFromName(*event);
    const auto r = SaveLogResultFromName(*result);
    if (!f || !ev || !r)
        return std::nullopt;
    e.time = *time;
    e.family = *f;
    e.mac = *mac;
    e.event = *ev;
    e.result = *r;
    for (const QJsonValue v : o.value(QLatin1String("differing")).toArray())
        e.differing.push_back(v.toString().toStdString());
    for (const QJsonValue v : o.value(QLatin1String("changes")).toArray()) {
        const QJsonObject c = v.toObject();
        const auto field = Text(c, "field");
        if (!field)
            return std::nullopt;
        e.changes.push_back({*field, Text(c, "old"), Text(c, "new")});
    }
    return e;
}

std::string SaveLogTime() {
    const QDateTime now = Clock() ? Clock()() : QDateTime::currentDateTime();
    // Local time with its offset written out: readable on site, unambiguous elsewhere.
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

void SetSaveLogClock(std::function<QDateTime()> clock) {
    Clock() = std::move(clock);
}

} // namespace orv
