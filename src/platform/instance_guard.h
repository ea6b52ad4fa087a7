#pragma once
// System-wide single-instance guard: an exclusive flock on a lock file named after the
// guard text. The kernel releases it when the process ends, also after a crash.
//
// The lock file lives only in a directory that no other user can have prepared: owned by
// this user, reachable without a symbolic link, closed to group and others (0700). The
// places are tried in order; when none can be trusted the program runs unguarded rather
// than refuse to start, and says so.
#include <string>
#include <vector>

namespace orv {

inline constexpr const char* INSTANCE_GUARD_NAME = "_HALVERY_OrvantaDetector_APP_123454321_";

// A directory the guard may use. It is created (0700) when missing; its parent only when
// `createParent` says so, for a place under the user's home that may not exist yet.
struct GuardPlace {
    GuardPlace(std::string dir, bool parent = false) : directory(std::move(dir)), createParent(parent) {}
    std::string directory;
    bool createParent;
};

// $XDG_RUNTIME_DIR, /tmp/orvanta-<uid>, then a per-host directory in the user's cache
// directory under the home directory.
std::vector<GuardPlace> DefaultGuardPlaces();
// Tests replace the default places; empty restores them.
void SetGuardPlacesOverride(std::vector<GuardPlace> places);

class CInstanceGuard {
public:
    enum class State {
        Acquired,      // this process holds the guard
        HeldElsewhere, // another copy of the program holds it
        Unguarded,     // no trustworthy place for the lock file: a second copy cannot be prevented
    };

    // Uses the default places (or the tests' override).
    explicit CInstanceGuard(const std::string& name = INSTANCE_GUARD_NAME);
    CInstanceGuard(const std::string& name, const std::vector<GuardPlace>& places);
    ~CInstanceGuard();
    CInstanceGuard(const CInstanceGuard&) = delete;
    CInstanceGuard& operator=(const CInstanceGuard&) = delete;

    State Status() const { return m_state; }
    bool Acquired() const { return m_state == State::Acquired; }
    bool HeldElsewhere() const { return m_state == State::HeldElsewhere; }
    bool Unguarded() const { return m_state == State::Unguarded; }
    // The lock file in use; empty when unguarded.
    const std::string& Path() const { return m_path; }

private:
    // The lock file in `directory`, or -1 when the directory or the file cannot be trusted.
    static int OpenLockFile(const GuardPlace& place, const std::string& fileName);

    std::string m_path;
    int m_fd = -1;
    State m_state = State::Unguarded;
};

} // namespace orv
