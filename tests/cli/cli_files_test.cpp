// The orvanta program and the files it is given: a settings file that is not a file (a named
// pipe would hang its first read) is set aside as the window sets it aside, and `set --from`
// takes at most 1 MiB, from a file, a pipe or /dev/stdin, and never waits without end. Runs
// the built program with a settings directory of its own, in a network namespace with only
// loopback, so a command that gets past its files stops at "no network adapter".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1; // 124: still running after the time the test allows
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CliFiles : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/orv-cli-files.XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        m_dir = name;
        fs::create_directories(ConfigDir());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path ConfigDir() const { return m_dir / "config" / "Halvery_OrvantaDetector"; }
    fs::path SettingsFile() const { return ConfigDir() / "OrvantaDetector.ini"; }

    // `shell` is a shell command line in which $ORVANTA is the program; it runs in the test's
    // directory with its own HOME and XDG directories, and is ended after 30 s.
    Result Run(const std::string& shell) const {
        const std::string d = m_dir.string();
        const std::string cmd = "cd '" + d + "' && env HOME='" + d + "' XDG_CONFIG_HOME='" + d +
                                "/config' XDG_DATA_HOME='" + d + "/data' LANG=C LC_ALL=C ORVANTA='" +
                                std::getenv("ORVANTA") + "' timeout 30 sh -c '" + shell + "' 2>'" + d +
                                "/err'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(m_dir / "err")};
    }

    fs::path m_dir;
};

const std::string NO_ADAPTERS =
    "orvanta: no network adapter with an IPv4 address: connect one, then try again.\n";

TEST_F(CliFiles, ASettingsFileThatIsNotAFileIsSetAsideAndTheCommandGoesOn) {
    const struct {
        const char* what;
        bool pipe; // else a directory
    } cases[] = {{"a named pipe", true}, {"a directory", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ConfigDir());
        fs::create_directories(ConfigDir());
        if (c.pipe)
            ASSERT_EQ(::mkfifo(SettingsFile().c_str(), 0600), 0);
        else
            fs::create_directory(SettingsFile());
        // `list` reads the window's adapter from the settings first.
        const Result r = Run("\"$ORVANTA\" list");
        EXPECT_EQ(r.code, 5) << r.err;
        EXPECT_EQ(r.err,
                  "orvanta: The settings file could not be used (it is not a file), so the program starts "
                  "with its default settings. The old file was kept as " +
                      SettingsFile().string() + ".broken.\n" + NO_ADAPTERS);
        struct stat st {};
        ASSERT_EQ(::lstat((SettingsFile().string() + ".broken").c_str(), &st), 0);
        EXPECT_EQ(S_ISFIFO(st.st_mode), c.pipe);
        EXPECT_FALSE(fs::exists(SettingsFile()));
    }
}

TEST_F(CliFiles, FromTakesAtMostOneMebibyteAndNeverWaitsWithoutEnd) {
    auto refused = [](const std::string& what) {
        return "orvanta: --from " + what +
               ": it is longer than 1048576 bytes (1 MiB), the most a unit's settings take. Give the file "
               "that "
               "'orvanta show MAC --format json' wrote.\n";
    };
    // A JSON object padded to `size` bytes.
    auto write = [&](const std::string& name, std::size_t size) {
        std::ofstream(m_dir / name, std::ios::binary)
            << std::string(size - 13, ' ') << R"({"port":"1"})" << '\n';
    };
    write("limit.json", 1024 * 1024);
    write("over.json", 1024 * 1024 + 1);
    ASSERT_EQ(::mkfifo((m_dir / "silent").c_str(), 0600), 0);
    const std::string set = "\"$ORVANTA\" set 00:1a:2b:3c:4d:5e --from ";
    const struct {
        const char* what;
        std::string shell;
        int code;
        std::string err;
    } cases[] = {
        {"a file of exactly 1 MiB is taken", set + "limit.json", 5, NO_ADAPTERS},
        {"one byte more is refused", set + "over.json", 1, refused("over.json")},
        {"/dev/zero is refused", set + "/dev/zero", 1, refused("/dev/zero")},
        {"a unit's settings through a pipe on /dev/stdin", "cat limit.json | " + set + "/dev/stdin", 5,
         NO_ADAPTERS},
        {"an endless pipe on /dev/stdin is refused", "cat /dev/zero | " + set + "/dev/stdin", 1,
         refused("/dev/stdin")},
        {"a named pipe nobody writes to is given up", set + "silent", 1,
         "orvanta: --from silent: nothing came from it for 10 s. Give a file, or start what writes to it "
         "before "
         "orvanta.\n"},
        {"a directory", set + ".", 1,
         "orvanta: --from .: it cannot be read (Is a directory). Check its name and that you may read it.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Run(c.shell);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace
