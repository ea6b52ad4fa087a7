#include "gui/dialogs/pass_template.h"

namespace orv {

namespace {

// The order is the tab order: OK comes first, so it has the focus when the prompt opens. Each
// label comes right before the edit it names.
constexpr ControlSpec PASS_CONTROLS[] = {
    {IDC_PASS_OK, CtlKind::PushButton, "OK", "OK", 83, 75, 42, 14, CTL_NONE, BY_LABEL},
    {IDC_PASS_CANCEL, CtlKind::PushButton, "CANCEL", "CANCEL", 133, 75, 42, 14, CTL_NONE, BY_LABEL},
    {IDC_PASS_ID_LABEL, CtlKind::Static, "ID", "ID", 65, 25, 8, 8, CTL_NONE, BY_LABEL},
    {IDC_PASS_ID, CtlKind::PasswordEdit, nullptr, nullptr, 83, 24, 85, 12, CTL_NONE, BY_LABEL},
    {ID_NONE, CtlKind::Static, "Password", "Password", 41, 41, 32, 8, CTL_NONE, BY_LABEL},
    {IDC_PASS_PASSWORD, CtlKind::PasswordEdit, nullptr, nullptr, 83, 39, 85, 12, CTL_NONE, BY_LABEL},
};

} // namespace

const DialogTemplate PASS_TEMPLATE = {
    IDD_PASS, "Password", "Password", 231, 114, "돋움", 9, PASS_CONTROLS,
};

} // namespace orv
