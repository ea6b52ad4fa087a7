#pragma once
// Template 100: the About box.
#include "gui/dialog_template.h"

namespace orv {

extern const DialogTemplate ABOUT_TEMPLATE;

} // namespace orv
