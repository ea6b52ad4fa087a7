// A settings file the program cannot use: set aside with a message, defaults from then on,
// and the next save works. A good file is left alone.
#include "platform/settings.h"
#include "platform/string_table.h"
#include "platform/ui_language.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// One settings directory for the whole run: Qt takes XDG_CONFIG_HOME once.
const QString& ConfigHome() {
    static const QString dir = [] {
        char name[] = "/tmp/orv-settings-test-XXXXXX";
        const QString made = QString::fromLocal8Bit(mkdtemp(name));
        setenv("XDG_CONFIG_HOME", name, 1);
        return made;
    }();
    return dir;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        SetUiLanguage(UiLanguage::English);
        QDir(ConfigHome()).removeRecursively();
        QDir().mkpath(QFileInfo(Path()).absolutePath());
    }
    static void TearDownTestSuite() { QDir(ConfigHome()).removeRecursively(); }

    static QString Path() {
        ConfigHome();
        return SettingsFilePath();
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString Adapter() { return ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP); }
};

QByteArray Garbage() {
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(static_cast<char>((i * 7919 + 13) % 256));
    return bytes;
}

TEST_F(SettingsFile, AFileThatCannotBeUsedIsSetAsideAndTheDefaultsApply) {
    struct Case {
        const char* what;
        QByteArray content; // written as the file
        char kind;          // 'f' that file, 'd' a directory in its place, 'p' a named pipe
        MessageId reason;
    } cases[] = {
        {"a directory in its place", {}, 'd', STR_SETTINGS_NOT_A_FILE},
        {"a named pipe in its place (reading it would wait for ever)", {}, 'p', STR_SETTINGS_NOT_A_FILE},
        {"random bytes", Garbage(), 'f', STR_SETTINGS_NOT_INI},
        {"a section header left open", "[ZROVDetector\nAdapterIP=10.0.0.9\n", 'f', STR_SETTINGS_NOT_INI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const QString path = Path();
        if (c.kind == 'd')
            ASSERT_TRUE(QDir().mkpath(path));
        else if (c.kind == 'p')
            ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            Write(path, c.content);

        const SettingsProblem problem = SetAsideBrokenSettings();
        EXPECT_EQ(problem.messageId, MSG_SETTINGS_SET_ASIDE);
        EXPECT_EQ(problem.args, QStringList({LoadString(c.reason), path + ".broken"}));
        EXPECT_FALSE(QFileInfo::exists(path));
        if (c.kind == 'd')
            EXPECT_TRUE(QFileInfo(path + ".broken").isDir());
        else if (c.kind == 'p')
            EXPECT_FALSE(QFileInfo(path + ".broken").isFile());
        else
            EXPECT_EQ(Read(path + ".broken"), c.content) << "the old file is kept as it was";

        EXPECT_EQ(Adapter(), QString());
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, "10.214.0.1");
        EXPECT_EQ(Adapter(), QString("10.214.0.1"));
        EXPECT_EQ(SetAsideBrokenSettings().messageId, 0) << "the file written afresh is fine";
    }
}

TEST_F(SettingsFile, AnEarlierSetAsideFileIsNeverReplaced) {
    const QString path = Path();
    Write(path + ".broken", "first");
    Write(path + ".broken-2", "second");
    Write(path, Garbage());
    const SettingsProblem problem = SetAsideBrokenSettings();
    EXPECT_EQ(problem.messageId, MSG_SETTINGS_SET_ASIDE);
    EXPECT_EQ(problem.args.value(1), path + ".broken-3");
    EXPECT_EQ(Read(path + ".broken"), QByteArray("first"));
    EXPECT_EQ(Read(path + ".broken-2"), QByteArray("second"));
    EXPECT_EQ(Read(path + ".broken-3"), Garbage());
}

TEST_F(SettingsFile, AFileThatCannotBeMovedIsNamedWithTheReason) {
    const QString path = Path();
    ASSERT_TRUE(QDir().mkpath(path)); // a directory: not a file
    // Every name it may be moved to is taken already.
    Write(path + ".broken", "x");
    for (int n = 2; n <= 100; ++n)
        Write(path + QString(".broken-%1").arg(n), "x");
    const SettingsProblem problem = SetAsideBrokenSettings();
    EXPECT_EQ(problem.messageId, MSG_SETTINGS_UNUSABLE);
    EXPECT_EQ(problem.args, QStringList({path, LoadString(STR_SETTINGS_NOT_A_FILE)}));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(Adapter(), QString()) << "the defaults, and no crash";
}

TEST_F(SettingsFile, AGoodFileOrNoneIsLeftAlone) {
    const QString path = Path();
    EXPECT_EQ(SetAsideBrokenSettings().messageId, 0) << "no file yet";

    const QByteArray good = "[ZROVDetector]\nAdapterIP=10.0.0.9\n[Registration]\nPort=not-a-number\n";
    Write(path, good);
    EXPECT_EQ(SetAsideBrokenSettings().messageId, 0);
    EXPECT_EQ(Read(path), good);
    EXPECT_EQ(Adapter(), QString("10.0.0.9"));

    // Kept elsewhere and linked in (as dot-file managers do): used through the link.
    const QString elsewhere = ConfigHome() + "/elsewhere.ini";
    ASSERT_TRUE(QFile::rename(path, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, path));
    EXPECT_EQ(SetAsideBrokenSettings().messageId, 0);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(Adapter(), QString("10.0.0.9"));
}

// Root reads every file: as root, the settings are looked at with the file-system ids of
// another user (this thread's only), who owns the settings directories and so may set the
// file aside as the user whose settings they are would.
class FileSystemIdsOfAnotherUser {
public:
    static constexpr uid_t OTHER_ID = 65534; // nobody
    explicit FileSystemIdsOfAnotherUser(const QStringList& ownDirectories) {
        if (geteuid() != 0)
            return;
        for (const QString& dir : ownDirectories)
            if (chown(QFile::encodeName(dir).constData(), OTHER_ID, OTHER_ID) != 0)
                return;
        setfsgid(OTHER_ID);
        setfsuid(OTHER_ID);
        m_bActive = true;
    }
    ~FileSystemIdsOfAnotherUser() {
        if (m_bActive) {
            setfsuid(0);
            setfsgid(0);
        }
    }
    FileSystemIdsOfAnotherUser(const FileSystemIdsOfAnotherUser&) = delete;
    FileSystemIdsOfAnotherUser& operator=(const FileSystemIdsOfAnotherUser&) = delete;
    // Whether files are now seen as a user who is not root sees them.
    bool Effective() const {
        // setfsuid(-1) changes nothing and answers the current file-system uid.
        return geteuid() != 0 || (m_bActive && setfsuid(static_cast<uid_t>(-1)) == OTHER_ID);
    }

private:
    bool m_bActive = false;
};

TEST_F(SettingsFile, AnUnreadableFileIsSetAside) {
    const QString path = Path();
    Write(path, "[ZROVDetector]\nAdapterIP=10.0.0.9\n");
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
    const FileSystemIdsOfAnotherUser notRoot({ConfigHome(), QFileInfo(path).absolutePath()});
    ASSERT_TRUE(notRoot.Effective()) << "cannot look at the file as a user who is not root";
    const SettingsProblem problem = SetAsideBrokenSettings();
    EXPECT_EQ(problem.messageId, MSG_SETTINGS_SET_ASIDE);
    EXPECT_EQ(problem.args.value(0), LoadString(STR_SETTINGS_NOT_READABLE));
    EXPECT_EQ(Adapter(), QString());
}

} // namespace
} // namespace orv
