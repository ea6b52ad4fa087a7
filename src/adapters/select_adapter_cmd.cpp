// The "Setting" command (1028): the select-adapter dialog. Filled in with the dialog.
#include "app/main_window.h"

namespace orv {

void CZRDetectorDlg::OnBnClickedSetting() {}

} // namespace orv
