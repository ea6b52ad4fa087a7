/*
 * Shrinks a window to the room inside its frame, then shifts it just far enough to fit.
 */
#include "gui/base/window_fit.h"

#include <algorithm>

namespace orv {

QRect FitWindow(const QRect& window, const QMargins& frame, const QRect& room, const WindowNeeds& needs) {
    const QRect inside = room.marginsRemoved(frame);
    QSize fitted = window.size().boundedTo(inside.size()).expandedTo(needs.smallest);
    if (fitted.height() < window.height() && fitted.height() < needs.shortestWhole &&
        fitted.width() == window.width())
        fitted.rwidth() = std::min(inside.width(), fitted.width() + needs.scrollBarWidth);
    QRect placed(window.topLeft(), fitted);
    if (inside.contains(placed))
        return placed;
    // The low bound wins, so a window kept larger than the room by needs.smallest still shows its
    // top left corner.
    const auto within = [](int at, int low, int high) { return std::max(low, std::min(at, high)); };
    // QRect::right() is left + width - 1: for 0 and 100 it is 99, so a window 30 wide stops at 70.
    placed.moveTo(within(placed.x(), inside.left(), inside.right() + 1 - placed.width()),
                  within(placed.y(), inside.top(), inside.bottom() + 1 - placed.height()));
    return placed;
}

} // namespace orv
