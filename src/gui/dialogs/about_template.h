#pragma once
// Template 100: the About box.
#include "gui/base/dialog_template.h"

namespace orv {

inline constexpr int IDC_ABOUT_OK = 1;

extern const DialogTemplate ABOUT_TEMPLATE;

} // namespace orv
