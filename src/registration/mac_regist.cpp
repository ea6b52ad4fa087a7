// The MAC registration panel (1024-1027). Filled in with the registration client.
#include "app/main_window.h"

namespace orv {

void CZRDetectorDlg::ConnectRegistrationPanel() {}
void CZRDetectorDlg::OnBnClickedMacRegist() {}
void CZRDetectorDlg::OnEnSetfocusBuyerHint() {}
void CZRDetectorDlg::OnEnKillfocusBuyer() {}

} // namespace orv
