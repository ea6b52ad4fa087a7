#pragma once
// Template 132: the select-adapter dialog (English texts in either interface language).
#include "gui/base/dialog_template.h"

namespace orv {

inline constexpr int IDC_ADAPTER_LIST = 1001;
inline constexpr int IDC_ADAPTER_OK = 1032;
inline constexpr int IDC_ADAPTER_CANCEL = 1033;

extern const DialogTemplate SELECT_NETWORK_TEMPLATE;

} // namespace orv
