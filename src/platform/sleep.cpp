/*
 * Runs the program's blocking waits: PlatformSleep reports the requested length to an optional
 * observer, then sleeps for that length times a global scale, an atomic that other threads may
 * change without the lock guarding the observer.
 */
#include "platform/sleep.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace orv {

namespace {
std::atomic<double> g_scale{1.0};
std::mutex g_mutex;
std::function<void(int)> g_observer;
} // namespace

void SetSleepObserver(std::function<void(int milliseconds)> observer) {
    std::lock_guard lock(g_mutex);
    g_observer = std::move(observer);
}

void SetSleepScale(double scale) {
    g_scale.store(scale);
}

int ScaledMilliseconds(int milliseconds) {
    // Rounds to the nearest millisecond: at scale 0.1 a wait of 250 becomes 25, and one of 4
    // becomes 0.
    return static_cast<int>(std::lround(milliseconds * g_scale.load()));
}

void NoteWait(int milliseconds) {
    // The observer runs with this lock held, so it must not call NoteWait, PlatformSleep or
    // SetSleepObserver: std::mutex is not recursive.
    std::lock_guard lock(g_mutex);
    if (g_observer)
        g_observer(milliseconds);
}

void PlatformSleep(int milliseconds) {
    NoteWait(milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(ScaledMilliseconds(milliseconds)));
}

} // namespace orv
