#include "app/application.h"

#include "app/main_window.h"
#include "platform/instance_guard.h"
#include "platform/message_box.h"

namespace orv {

int RunDetector() {
    // Held while the window runs; the kernel drops the lock even after a crash.
    const CInstanceGuard guard;
    if (!guard.Acquired()) {
        ShowMessage(107);
        return 0;
    }
    CZRDetectorDlg window;
    window.OnInitDialog();
    window.exec();
    return 0;
}

} // namespace orv
