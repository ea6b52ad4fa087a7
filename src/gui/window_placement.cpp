// The main window's place and size: kept in the settings when it closes and taken up again
// at the next start, always within the screen it opens on.
#include "gui/main_window.h"
#include "platform/settings.h"

#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace orv {

namespace {
constexpr const char* PLACEMENT_KEY = "Window/Geometry";
// Room the window manager's frame and title bar take around a window not shown yet.
constexpr QMargins ASSUMED_FRAME{4, 32, 4, 4};
constexpr QSize SMALLEST{360, 240};
} // namespace

void CZRDetectorDlg::RestorePlacement() {
    setMinimumSize(SMALLEST);
    const QByteArray saved = QByteArray::fromBase64(ReadSetting(PLACEMENT_KEY, QByteArray()).toByteArray());
    if (!saved.isEmpty())
        restoreGeometry(saved); // Qt keeps a restored window on a screen that still exists
    const QScreen* on = screen();
    if (!on)
        return;
    const QMargins frame =
        frameGeometry() != geometry()
            ? QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                       frameGeometry().right() - geometry().right(),
                       frameGeometry().bottom() - geometry().bottom())
            : ASSUMED_FRAME;
    const QRect room = on->availableGeometry().marginsRemoved(frame);
    QSize fitted = size().boundedTo(room.size()).expandedTo(SMALLEST);
    // Too short for the controls: they scroll up and down, and the scroll bar gets its own
    // room rather than hiding the right edge.
    if (fitted.height() < size().height() && fitted.width() == size().width())
        fitted.rwidth() =
            std::min(room.width(), fitted.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    if (fitted != size())
        resize(fitted);
    if (saved.isEmpty() || room.contains(geometry()))
        return; // a new window goes where the window manager puts it
    // Pulled back whole onto the screen: a window that was on a larger screen before.
    const auto within = [](int at, int low, int high) { return std::max(low, std::min(at, high)); };
    move(within(x(), room.left(), room.right() + 1 - width()),
         within(y(), room.top(), room.bottom() + 1 - height()));
}

void CZRDetectorDlg::SavePlacement() const {
    WriteSetting(PLACEMENT_KEY, saveGeometry().toBase64());
}

} // namespace orv
