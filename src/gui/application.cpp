#include "gui/application.h"

#include "gui/base/message_box.h"
#include "gui/main_window/main_window.h"
#include "platform/instance_guard.h"
#include "platform/string_table.h"

namespace orv {

int RunDetector() {
    // Held while the window runs; the kernel drops the lock even after a crash.
    const CInstanceGuard guard;
    if (guard.HeldElsewhere()) {
        ShowMessage(MSG_ALREADY_RUNNING);
        return 0;
    }
    CZRDetectorDlg window;
    window.OnInitDialog();
    if (guard.Unguarded()) {
        // Whatever the start-up said already stays readable after it.
        const QString said = window.StatusText();
        window.ShowStatus(said.isEmpty() ? LoadString(MSG_UNGUARDED)
                                         : LoadString(MSG_UNGUARDED) + QStringLiteral("  ") + said);
    }
    window.exec();
    return 0;
}

} // namespace orv
