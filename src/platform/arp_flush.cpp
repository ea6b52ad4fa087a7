#include "platform/arp_flush.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace orv {

namespace {

std::mutex g_mutex;
std::function<void()> g_hook;
std::vector<std::string> g_utilityPaths = ARP_FLUSH_UTILITY_PATHS;
// Children whose reaper thread could not be started; collected on the next flush.
std::vector<pid_t> g_unreaped;
std::optional<bool> g_permittedOverride;

void* ReapChild(void* arg) {
    const auto pid = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(arg));
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

// A detached thread waits for the child, so the UI never does and no zombie stays.
bool StartReaper(pid_t pid) {
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0)
        return false;
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    ::pthread_attr_setstacksize(&attr, std::size_t{64} * 1024);
    pthread_t thread;
    // The child's pid travels as the thread's argument, the way pthreads passes a number.
    void* arg = reinterpret_cast<void*>(static_cast<std::intptr_t>(pid)); // NOLINT(performance-no-int-to-ptr)
    const bool started = ::pthread_create(&thread, &attr, ReapChild, arg) == 0;
    ::pthread_attr_destroy(&attr);
    return started;
}

void CollectUnreaped() {
    std::erase_if(g_unreaped, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

void SpawnFlush() {
    // A fixed vector: nothing from the user or the environment reaches the arguments.
    static const char* const ARGV[] = {"ip", "-s", "-s", "neigh", "flush", "all", nullptr};

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return;
    // Its report is of no use to anyone; keep it off the program's terminal.
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    int rc = ENOENT;
    // Never through PATH: only the system's own utility.
    for (const std::string& path : g_utilityPaths) {
        rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, const_cast<char* const*>(ARGV), environ);
        if (rc == 0)
            break;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) // no `ip` installed: nothing to clear with, and nothing to tell the user
        return;
    if (!StartReaper(pid))
        g_unreaped.push_back(pid);
}

} // namespace

bool NetAdminInStatus(const std::string& procStatus) {
    constexpr unsigned CAP_NET_ADMIN_BIT = 12;
    const std::string key = "\nCapEff:";
    const std::size_t at = ("\n" + procStatus).find(key);
    if (at == std::string::npos)
        return false;
    const char* hex = procStatus.c_str() + at + key.size() - 1;
    char* end = nullptr;
    errno = 0;
    const unsigned long long caps = std::strtoull(hex, &end, 16);
    if (end == hex || errno != 0)
        return false;
    return (caps >> CAP_NET_ADMIN_BIT) & 1U;
}

bool ArpFlushPermitted() {
    {
        std::lock_guard lock(g_mutex);
        if (g_permittedOverride)
            return *g_permittedOverride;
    }
    std::ifstream status("/proc/self/status");
    const std::string text((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
    return NetAdminInStatus(text);
}

void SetArpFlushPermittedOverride(std::optional<bool> permitted) {
    std::lock_guard lock(g_mutex);
    g_permittedOverride = permitted;
}

void SetArpFlushHook(std::function<void()> hook) {
    std::lock_guard lock(g_mutex);
    g_hook = std::move(hook);
}

void SetArpFlushUtilityPaths(std::vector<std::string> paths) {
    std::lock_guard lock(g_mutex);
    if (paths.empty())
        g_utilityPaths = ARP_FLUSH_UTILITY_PATHS;
    else
        g_utilityPaths = std::move(paths);
}

void StartArpFlush() {
    std::unique_lock lock(g_mutex);
    if (g_hook) {
        const std::function<void()> hook = g_hook;
        lock.unlock();
        hook();
        return;
    }
    CollectUnreaped();
    SpawnFlush();
}

} // namespace orv
