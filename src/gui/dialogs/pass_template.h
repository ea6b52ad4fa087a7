#pragma once
// Template 129: the device password prompt. Its texts are the same in both languages.
#include "gui/base/dialog_template.h"

namespace orv {

inline constexpr int IDC_PASS_OK = 1004;
inline constexpr int IDC_PASS_CANCEL = 1005;
inline constexpr int IDC_PASS_ID = 1006;
inline constexpr int IDC_PASS_PASSWORD = 1007;
inline constexpr int IDC_PASS_ID_LABEL = 1017;

extern const DialogTemplate PASS_TEMPLATE;

} // namespace orv
