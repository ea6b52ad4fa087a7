#pragma once
// System-wide single-instance guard: an exclusive flock on a lock file named after the
// guard text. The kernel releases it when the process ends, also after a crash.
#include <string>

namespace orv {

inline constexpr const char* INSTANCE_GUARD_NAME = "_HALVERY_OrvantaDetector_APP_123454321_";

class CInstanceGuard {
public:
    explicit CInstanceGuard(std::string name = INSTANCE_GUARD_NAME, std::string directory = {});
    ~CInstanceGuard();
    CInstanceGuard(const CInstanceGuard&) = delete;
    CInstanceGuard& operator=(const CInstanceGuard&) = delete;

    // False when another process holds the guard.
    bool Acquired() const { return m_acquired; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_acquired = false;
};

} // namespace orv
