#include "gui/dialogs/changepass_template.h"

namespace orv {

namespace {

constexpr SpokenName FRAME_NAME = {"Passwords", "비밀번호"};

// Each label comes right before the edit it names.
constexpr ControlSpec CHANGEPASS_CONTROLS[] = {
    {ID_NONE, CtlKind::Static, "Current Password", "현재 비밀번호", 49, 33, 51, 8, CTL_NONE, BY_LABEL},
    {IDC_CHPASS_CURRENT, CtlKind::PasswordEdit, nullptr, nullptr, 106, 30, 94, 14, CTL_NONE, BY_LABEL},
    {ID_NONE, CtlKind::Static, "New Password", "새 비밀번호", 56, 54, 43, 8, CTL_NONE, BY_LABEL},
    {IDC_CHPASS_NEW, CtlKind::PasswordEdit, nullptr, nullptr, 106, 52, 94, 14, CTL_NONE, BY_LABEL},
    {ID_NONE, CtlKind::Static, "Retype New Password", "새 비밀번호 확인", 40, 77, 61, 8, CTL_NONE, BY_LABEL},
    {IDC_CHPASS_RETYPE, CtlKind::PasswordEdit, nullptr, nullptr, 106, 73, 94, 14, CTL_NONE, BY_LABEL},
    {IDC_CHPASS_APPLY, CtlKind::PushButton, "Change Password", "적용 및 저장", 229, 49, 56, 18, CTL_NONE,
     BY_LABEL},
    {IDC_CHPASS_CLOSE, CtlKind::PushButton, "Close", "닫   기", 113, 135, 85, 16, CTL_NONE, BY_LABEL},
    {ID_NONE, CtlKind::GroupBox, nullptr, nullptr, 10, 6, 295, 109, CTL_NONE, FRAME_NAME},
};

} // namespace

const DialogTemplate CHANGEPASS_TEMPLATE = {
    IDD_CHANGEPASS, "Change Password", "비밀번호 변경", 316, 180, "돋움", 9, CHANGEPASS_CONTROLS,
};

} // namespace orv
