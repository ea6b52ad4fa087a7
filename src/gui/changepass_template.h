#pragma once
// Template 130: the change-password dialog, labelled in English and Korean.
#include "gui/control_ids.h"
#include "gui/dialog_template.h"

namespace orv {

extern const DialogTemplate CHANGEPASS_TEMPLATE;

} // namespace orv
