#include "gui/application.h"

#include "gui/main_window.h"
#include "gui/message_box.h"
#include "platform/instance_guard.h"
#include "platform/string_table.h"

namespace orv {

namespace {
constexpr int UNGUARDED_STATUS = 151;
}

int RunDetector() {
    // Held while the window runs; the kernel drops the lock even after a crash.
    const CInstanceGuard guard;
    if (guard.HeldElsewhere()) {
        ShowMessage(107);
        return 0;
    }
    CZRDetectorDlg window;
    window.OnInitDialog();
    if (guard.Unguarded()) {
        // Whatever the start-up said already stays readable after it.
        const QString said = window.StatusText();
        window.ShowStatus(said.isEmpty() ? LoadString(UNGUARDED_STATUS)
                                         : LoadString(UNGUARDED_STATUS) + QStringLiteral("  ") + said);
    }
    window.exec();
    return 0;
}

} // namespace orv
