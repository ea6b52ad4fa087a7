#pragma once
// Where a window goes on a screen so that all of it, its frame too, can be seen.
#include <QMargins>
#include <QRect>
#include <QSize>

namespace orv {

struct WindowNeeds {
    QSize smallest;         // never smaller than this
    int shortestWhole = 0;  // below this height its controls scroll
    int scrollBarWidth = 0; // the room a vertical scroll bar takes
};

// The window's place and size, frame left out, such that the window and its frame lie within
// `room` (the screen's free area): no larger than the room leaves inside the frame, never
// smaller than `needs.smallest`. A window that the room cuts too short to show its controls
// gets the width of the scroll bar it then needs, rather than have it hide its right edge. A
// window that sticks out is moved back whole; one that does not stays where it is.
QRect FitWindow(const QRect& window, const QMargins& frame, const QRect& room, const WindowNeeds& needs);

} // namespace orv
