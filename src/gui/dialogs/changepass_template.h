#pragma once
// Template 130: the change-password dialog, labelled in English and Korean.
#include "gui/base/dialog_template.h"
#include "gui/control_ids.h"

namespace orv {

extern const DialogTemplate CHANGEPASS_TEMPLATE;

} // namespace orv
