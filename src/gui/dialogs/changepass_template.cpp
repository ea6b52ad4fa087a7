#include "gui/dialogs/changepass_template.h"

namespace orv {

namespace {

constexpr SpokenName FRAME_NAME = {"Passwords", "비밀번호"};

// Each label comes right before the edit it names. The labels and the Change Password button
// are wider than on Windows (the Linux fonts need the room); a label ends short of its edit.
constexpr ControlSpec CHANGEPASS_CONTROLS[] = {
    {ID_NONE, CtlKind::Static, "Current Password", "현재 비밀번호", 49, 33, 54, 8, CTL_NONE, BY_LABEL},
    {IDC_CHPASS_CURRENT, CtlKind::PasswordEdit, nullptr, nullptr, 106, 30, 94, 14, CTL_NONE, BY_LABEL},
    {ID_NONE, CtlKind::Static, "New Password", "새 비밀번호", 56, 54, 45, 8, CTL_NONE, BY_LABEL},
    {IDC_CHPASS_NEW, CtlKind::PasswordEdit, nullptr, nullptr, 106, 52, 94, 14, CTL_NONE, BY_LABEL},
    {ID_NONE, CtlKind::Static, "Retype New Password", "새 비밀번호 확인", 35, 77, 69, 8, CTL_NONE, BY_LABEL},
    {IDC_CHPASS_RETYPE, CtlKind::PasswordEdit, nullptr, nullptr, 106, 73, 94, 14, CTL_NONE, BY_LABEL},
    {IDC_CHPASS_APPLY, CtlKind::PushButton, "Change Password", "적용 및 저장", 226, 49, 62, 18, CTL_NONE,
     BY_LABEL},
    {IDC_CHPASS_CLOSE, CtlKind::PushButton, "Close", "닫   기", 113, 135, 85, 16, CTL_NONE, BY_LABEL},
    {ID_NONE, CtlKind::GroupBox, nullptr, nullptr, 10, 6, 295, 109, CTL_NONE, FRAME_NAME},
};

} // namespace

const DialogTemplate CHANGEPASS_TEMPLATE = {
    IDD_CHANGEPASS, "Change Password", "비밀번호 변경", 316, 180, "돋움", 9, CHANGEPASS_CONTROLS,
};

} // namespace orv
