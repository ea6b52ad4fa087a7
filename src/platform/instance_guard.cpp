#include "platform/instance_guard.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {
std::string RuntimeDirectory() {
    if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d)
        return d;
    // Without a runtime directory fall back to a per-user name in /tmp.
    return "/tmp/orvanta-" + std::to_string(::getuid());
}
} // namespace

CInstanceGuard::CInstanceGuard(std::string name, std::string directory) {
    if (directory.empty())
        directory = RuntimeDirectory();
    ::mkdir(directory.c_str(), 0700);
    m_path = directory + "/" + name + ".lock";
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // If the file cannot be opened at all there is nothing to guard with; let the
    // program run rather than refuse to start.
    m_acquired = m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

CInstanceGuard::~CInstanceGuard() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace orv
