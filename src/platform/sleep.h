#pragma once
// The program's fixed waits. Tests may shorten all of them by one factor; the order of
// events stays the same.
#include <functional>

namespace orv {

void PlatformSleep(int milliseconds);
// 1.0 by default; 0.1 makes every wait a tenth as long.
void SetSleepScale(double scale);
int ScaledMilliseconds(int milliseconds);
// A wait that runs on a timer instead of blocking: the observer sees it like a sleep.
void NoteWait(int milliseconds);
// Tests may watch the waits, unscaled, as they happen; empty stops watching.
void SetSleepObserver(std::function<void(int milliseconds)> observer);

} // namespace orv
