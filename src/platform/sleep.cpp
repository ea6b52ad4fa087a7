#include "platform/sleep.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace orv {

namespace {
std::atomic<double> g_scale{1.0};
}

void SetSleepScale(double scale) {
    g_scale.store(scale);
}

int ScaledMilliseconds(int milliseconds) {
    return static_cast<int>(std::lround(milliseconds * g_scale.load()));
}

void PlatformSleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ScaledMilliseconds(milliseconds)));
}

} // namespace orv
