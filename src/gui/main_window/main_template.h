#pragma once
// Template 102: the main window's controls with both label sets.
#include "gui/base/dialog_template.h"

namespace orv {

extern const DialogTemplate MAIN_TEMPLATE;

} // namespace orv
