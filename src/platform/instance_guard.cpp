#include "platform/instance_guard.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

std::mutex g_overrideMutex;
std::optional<std::vector<GuardPlace>> g_override;

bool IsAbsolute(const char* path) {
    return path && path[0] == '/';
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); IsAbsolute(home))
        return home;
    // Without HOME, the password database knows it.
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        IsAbsolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "localhost";
    std::string out(name);
    for (char& c : out)
        if (c == '/')
            c = '_';
    return out;
}

// Creates the directory private to this user when it does not exist; an existing one is
// left as it is and judged by its owner and mode.
void CreatePrivateDirectory(const std::string& path) {
    ::mkdir(path.c_str(), 0700);
}

// The directory, opened without following a symbolic link, when it is one this user owns
// and no one else may enter; -1 otherwise.
int OpenTrustedDirectory(const std::string& path) {
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode))
        return -1; // missing, a symbolic link, or not a directory
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {};
    // Judge what was opened, and make sure it is what lstat saw: no swap in between.
    const bool trusted = ::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev &&
                         opened.st_ino == seen.st_ino && S_ISDIR(opened.st_mode) &&
                         opened.st_uid == ::geteuid() && (opened.st_mode & 0077) == 0;
    if (!trusted) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::vector<GuardPlace> DefaultGuardPlaces() {
    {
        std::lock_guard lock(g_overrideMutex);
        if (g_override)
            return *g_override;
    }
    std::vector<GuardPlace> out;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); IsAbsolute(runtime))
        out.emplace_back(runtime);
    out.push_back("/tmp/orvanta-" + std::to_string(::geteuid()));
    // A home directory may be shared by several machines: one directory per host, so a
    // copy running on another machine does not count.
    std::string cache;
    if (const char* c = std::getenv("XDG_CACHE_HOME"); IsAbsolute(c))
        cache = c;
    else if (const std::string home = HomeDirectory(); !home.empty())
        cache = home + "/.cache";
    if (!cache.empty())
        out.emplace_back(cache + "/OrvantaDetector-" + HostName(), true);
    return out;
}

void SetGuardPlacesOverride(std::vector<GuardPlace> places) {
    std::lock_guard lock(g_overrideMutex);
    if (places.empty())
        g_override.reset();
    else
        g_override = std::move(places);
}

CInstanceGuard::CInstanceGuard(const std::string& name) : CInstanceGuard(name, DefaultGuardPlaces()) {}

CInstanceGuard::CInstanceGuard(const std::string& name, const std::vector<GuardPlace>& places) {
    const std::string fileName = name + ".lock";
    for (const GuardPlace& place : places) {
        const int fd = OpenLockFile(place, fileName);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            m_path = place.directory + "/" + fileName;
            m_state = State::Acquired;
            return;
        }
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            m_state = State::HeldElsewhere;
            return;
        }
        // A file system without locks is no place for the guard either.
    }
    m_state = State::Unguarded;
}

CInstanceGuard::~CInstanceGuard() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int CInstanceGuard::OpenLockFile(const GuardPlace& place, const std::string& fileName) {
    const std::string& directory = place.directory;
    if (directory.empty() || directory[0] != '/')
        return -1;
    // A cache directory that was never used yet.
    if (const auto slash = directory.find_last_of('/'); place.createParent && slash != 0)
        CreatePrivateDirectory(directory.substr(0, slash));
    CreatePrivateDirectory(directory);
    const int dirFd = OpenTrustedDirectory(directory);
    if (dirFd < 0)
        return -1;
    const int fd = ::openat(dirFd, fileName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(dirFd);
    if (fd < 0)
        return -1;
    // A lock file someone else made could be held by them for ever.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace orv
