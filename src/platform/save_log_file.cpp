#include "platform/save_log_file.h"

#include "core/unit_fields.h"
#include "platform/string_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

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

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Opens the log file `name` only when it is a regular file, or a link to one: never waits on
// a named pipe or a device put in its place (errno EINVAL then). A file of the log that
// others may read is closed to them. -1 with errno set when not opened.
int OpenRegular(const QByteArray& name, int flags) {
    struct stat st {};
    bool link = false;
    if (::lstat(name.constData(), &st) == 0) {
        link = S_ISLNK(st.st_mode);
        if (!link && !S_ISREG(st.st_mode)) {
            errno = EINVAL;
            return -1;
        }
        // Only ever created as a file of its own, never through a link.
        if (link)
            flags &= ~O_CREAT;
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        return -1;
    } else {
        flags |= O_EXCL;
    }
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC | (link ? 0 : O_NOFOLLOW), 0600);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // It names the units of a site and their addresses: for this user only.
    if ((st.st_mode & 0077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    return fd;
}

// save-log.jsonl becomes save-log.1.jsonl, .1 becomes .2, ...; the oldest is replaced.
void Rotate() {
    for (int n = SAVE_LOG_KEPT; n >= 1; --n)
        ::rename(QFile::encodeName(SaveLogPath(n - 1)).constData(),
                 QFile::encodeName(SaveLogPath(n)).constData());
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the end of the open file `fd` that fits in `budget` bytes into `buffer` (one
// allocation, in pieces so that a cancel is seen) and adds the whole lines in it to `lines`,
// oldest first; sets `older` when the file holds more. False when reading failed.
bool ReadTail(int fd, qint64& budget, const std::atomic<bool>* cancel, QByteArray& buffer,
              std::vector<QByteArrayView>& lines, bool& older) {
    constexpr qint64 PIECE = qint64{1024} * 1024;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    const bool cut = st.st_size > budget;
    // One byte more than fits tells whether the first line in it is whole.
    const qint64 length = cut ? budget + 1 : st.st_size;
    const qint64 from = st.st_size - length;
    buffer = QByteArray(length, Qt::Uninitialized);
    char* data = buffer.data();
    qint64 got = 0;
    while (got < length) {
        if (cancel && cancel->load()) {
            buffer.clear();
            return true;
        }
        const ssize_t n =
            ::pread(fd, data + got, static_cast<std::size_t>(std::min(PIECE, length - got)), from + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break; // cut short meanwhile
        got += n;
    }
    buffer.truncate(got);
    const char* const bytes = buffer.constData();
    qsizetype start = 0;
    if (cut) {
        older = true;
        const qsizetype firstEnd = buffer.indexOf('\n');
        start = firstEnd < 0 ? buffer.size() : firstEnd + 1;
    }
    budget -= buffer.size() - start;
    while (start < buffer.size()) {
        qsizetype end = buffer.indexOf('\n', start);
        if (end < 0)
            end = buffer.size();
        const QByteArrayView line(bytes + start, end - start);
        if (!line.trimmed().isEmpty())
            lines.push_back(line);
        start = end + 1;
    }
    return true;
}

} // namespace

QString SaveLogPath(int generation) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(generation == 0 ? QStringLiteral("save-log.jsonl")
                                  : QStringLiteral("save-log.%1.jsonl").arg(generation));
}

SettingsProblem SetAsideBrokenSaveLog() {
    const QString path = SaveLogPath();
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    // A link to a file is used through it, as the settings file is.
    if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return {};
    const QString why = LoadString(STR_SETTINGS_NOT_A_FILE);
    const QString aside = SetFileAside(path);
    if (!aside.isEmpty())
        return {MSG_SAVE_LOG_SET_ASIDE, {why, aside}};
    return {MSG_SAVE_LOG_UNUSABLE, {QDir::toNativeSeparators(path), why}};
}

SaveLogWrite AppendSaveLogLine(const std::string& line) {
    const QString path = SaveLogPath();
    // When the folder cannot be made, opening the file says why in the system's words.
    QDir().mkpath(QFileInfo(path).absolutePath());
    SaveLogWrite result;
    result.notice = SetAsideBrokenSaveLog();
    if (result.notice.messageId == MSG_SAVE_LOG_UNUSABLE)
        return result;
    const QByteArray name = QFile::encodeName(path);
    const std::string whole = line + '\n';
    int fd = OpenRegular(name, O_WRONLY | O_APPEND | O_CREAT);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 &&
        st.st_size + static_cast<qint64>(whole.size()) > SAVE_LOG_ROTATE_BYTES) {
        ::close(fd);
        Rotate();
        fd = OpenRegular(name, O_WRONLY | O_APPEND | O_CREAT);
    }
    if (fd < 0) {
        result.error = SystemError();
        return result;
    }
    const bool allWritten = WriteAll(fd, whole);
    const QString error = SystemError();
    ::close(fd);
    if (!allWritten) {
        result.error = error;
        return result;
    }
    result.written = true;
    return result;
}

SaveLogTail ReadSaveLogTail(qint64 maxBytes, const std::atomic<bool>* cancel) {
    SaveLogTail out;
    out.notice = SetAsideBrokenSaveLog();
    std::vector<std::vector<QByteArrayView>> files; // the newest file first
    qint64 budget = maxBytes;
    for (int n = 0; n <= SAVE_LOG_KEPT; ++n) {
        const int fd = OpenRegular(QFile::encodeName(SaveLogPath(n)), O_RDONLY);
        if (fd < 0) {
            // A missing file is no entries; a rotated one that cannot be read is passed over.
            if (n == 0 && errno != ENOENT && errno != ELOOP && errno != EINVAL) {
                out.read = false;
                out.error = SystemError();
            }
            continue;
        }
        if (out.older || budget <= 0) {
            // Something older exists that did not fit.
            out.older = true;
            ::close(fd);
            break;
        }
        out.buffers.emplace_back();
        files.emplace_back();
        if (!ReadTail(fd, budget, cancel, out.buffers.back(), files.back(), out.older) && n == 0) {
            out.read = false;
            out.error = SystemError();
        }
        ::close(fd);
        if (cancel && cancel->load())
            break;
    }
    for (auto file = files.rbegin(); file != files.rend(); ++file)
        out.lines.insert(out.lines.end(), file->begin(), file->end());
    return out;
}

SaveLogRead ReadSaveLog() {
    const SaveLogTail tail = ReadSaveLogTail(std::numeric_limits<qint64>::max());
    SaveLogRead read{tail.read, tail.error, {}};
    for (const QByteArrayView line : tail.lines)
        read.lines << QString::fromUtf8(line);
    return read;
}

std::optional<SaveLogEntry> ParseSaveLogLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    return ParseSaveLogLine(QByteArrayView(bytes));
}

std::optional<SaveLogEntry> ParseSaveLogLine(QByteArrayView line) {
    // The bytes are only read: no copy of them.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()));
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
