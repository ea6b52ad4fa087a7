// The save log read back from its end: lines across the current and the rotated files,
// oldest first, as many of the newest as fit, and nothing but regular files opened.
#include "platform/save_log_file.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>

namespace orv {
namespace {

// Writes a log and up to two rotated files by hand, then checks what ReadSaveLogTail makes of
// them: the lines, whether older ones were left out, and whether the read succeeded. The suite
// points XDG_DATA_HOME at a temporary directory before a test asks for SaveLogPath, since the
// fixture deletes the whole directory that path lies in. Each test starts with that directory
// empty.
class SaveLogFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QCoreApplication::setOrganizationName(QString::fromLatin1(SETTINGS_ORGANISATION));
        QCoreApplication::setApplicationName(QString::fromLatin1(SETTINGS_APPLICATION));
        // A data directory of the test's own, never the user's.
        static char dir[] = "/tmp/orv-save-log-test-XXXXXX";
        // mkdtemp replaces the X's in the array itself, so the array must be writable and holds
        // the real name only after this call.
        ASSERT_NE(::mkdtemp(dir), nullptr);
        ::setenv("XDG_DATA_HOME", dir, 1);
    }
    static void TearDownTestSuite() {
        QDir(QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME"))).removeRecursively();
    }
    void SetUp() override {
        QDir(QFileInfo(SaveLogPath()).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(SaveLogPath()).absolutePath());
    }
    void TearDown() override { QDir(QFileInfo(SaveLogPath()).absolutePath()).removeRecursively(); }
    static void Write(int generation, const QByteArray& bytes) {
        // Generation 0 is the current file, 1 and 2 the rotated ones, 2 being the oldest.
        QFile f(SaveLogPath(generation));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// The lines of a tail are views that own no bytes; copies can be compared with the expected
// arrays.
std::vector<QByteArray> Owned(const SaveLogTail& tail) {
    std::vector<QByteArray> out;
    for (const QByteArrayView line : tail.lines)
        out.push_back(line.toByteArray());
    return out;
}

std::vector<QByteArray> Lines(std::initializer_list<const char*> texts) {
    std::vector<QByteArray> out;
    for (const char* t : texts)
        out.emplace_back(t);
    return out;
}

TEST_F(SaveLogFile, TheNewestLinesThatFitAreReadOldestFirst) {
    const QByteArray huge(300 * 1024, 'x'); // longer than a read block, and than all that may be kept
    const struct {
        const char* what;
        QByteArray current, first, second; // save-log.jsonl, .1, .2
        // Counted in bytes with the line ends: in the row with 5, "c\n" takes 2 and "bb\n" 3, so
        // nothing is left for "aaa\n".
        qint64 budget;
        std::vector<QByteArray> lines;
        bool older;
    } cases[] = {
        {"no line end after the last line", "a\nb", {}, {}, 100, Lines({"a", "b"}), false},
        {"blank lines are passed over", "a\n\n  \nb\n\n", {}, {}, 100, Lines({"a", "b"}), false},
        {"the rotated files come first, oldest first", "e\nf\n", "c\nd\n", "a\nb\n", 100,
         Lines({"a", "b", "c", "d", "e", "f"}), false},
        {"only the newest that fit (a line and its end)",
         "aaa\nbb\nc\n",
         {},
         {},
         5,
         Lines({"bb", "c"}),
         true},
        {"what does not fit from a rotated file", "cc\n", "aa\nbb\n", {}, 6, Lines({"bb", "cc"}), true},
        {"an older file that does not fit at all", "cc\n", "bb\n", {}, 3, Lines({"cc"}), true},
        {"one line longer than the budget", huge + "\nb\n", {}, {}, 1024, Lines({"b"}), true},
        {"a long line across read blocks",
         "a\n" + huge + "\nb\n",
         {},
         {},
         1024 * 1024,
         {QByteArray("a"), huge, QByteArray("b")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one test, so the directory is emptied by hand; otherwise a rotated file
        // of an earlier row would be read in a later one.
        SetUp();
        Write(0, c.current);
        // An empty array stands for no rotated file, not for an empty one.
        if (!c.first.isEmpty())
            Write(1, c.first);
        if (!c.second.isEmpty())
            Write(2, c.second);
        const SaveLogTail tail = ReadSaveLogTail(c.budget);
        EXPECT_TRUE(tail.read);
        EXPECT_EQ(Owned(tail), c.lines);
        EXPECT_EQ(tail.older, c.older);
        EXPECT_EQ(tail.notice.messageId, 0);
    }
}

TEST_F(SaveLogFile, AMissingLogIsNoEntries) {
    const SaveLogTail tail = ReadSaveLogTail(100);
    EXPECT_TRUE(tail.read);
    EXPECT_TRUE(tail.lines.empty());
    EXPECT_FALSE(tail.older);
}

TEST_F(SaveLogFile, ReadingStopsWhenCancelled) {
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "line\n";
    Write(0, many);
    // Set before the read begins. The 100000 lines of 5 bytes would fit the budget of 1048576, so
    // only the flag can account for an empty result.
    const std::atomic<bool> cancel{true};
    EXPECT_TRUE(ReadSaveLogTail(1024 * 1024, &cancel).lines.empty());
}

} // namespace
} // namespace orv
