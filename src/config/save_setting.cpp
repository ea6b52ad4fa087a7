/*
 * Defines four handlers of the dialog class with empty bodies.
 */
#include "app/main_window.h"

namespace orv {

void CZRDetectorDlg::OnSaveSetting() {}
void CZRDetectorDlg::OnChangePassword() {}
void CZRDetectorDlg::OnBnClickedStaMode() {}
void CZRDetectorDlg::OnBnClickedStaDhcp() {}

} // namespace orv
