#pragma once
// Template 130: the change-password dialog, labelled in English and Korean.
#include "gui/dialog_template.h"

namespace orv {

inline constexpr int IDC_CHPASS_CURRENT = 1015;
inline constexpr int IDC_CHPASS_APPLY = 1016;
inline constexpr int IDC_CHPASS_NEW = 1017;
inline constexpr int IDC_CHPASS_RETYPE = 1018;
inline constexpr int IDC_CHPASS_CLOSE = 1019;

extern const DialogTemplate CHANGEPASS_TEMPLATE;

} // namespace orv
