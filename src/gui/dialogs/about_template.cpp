/*
 * Describes the About box as constant data: an icon, two lines of text and the OK button, whose id
 * lets CAboutDlg find it.
 */
#include "gui/dialogs/about_template.h"

namespace orv {

namespace {

// The icon entry has no label text, so its spoken name is given here.
constexpr SpokenName ICON_NAME = {"Application icon", "프로그램 아이콘"};

constexpr ControlSpec ABOUT_CONTROLS[] = {
    {ID_NONE, CtlKind::Icon, nullptr, nullptr, 14, 14, 20, 20, CTL_NONE, ICON_NAME},
    {ID_NONE, CtlKind::Static, "OrvantaDetector, Version 2019.02.14", "OrvantaDetector, Version 2019.02.14",
     42, 14, 140, 8, CTL_NONE, BY_LABEL},
    {ID_NONE, CtlKind::Static, "Copyright (C) Halvery Co., Ltd.", "Copyright (C) Halvery Co., Ltd.", 42, 26,
     140, 8, CTL_NONE, BY_LABEL},
    {IDC_ABOUT_OK, CtlKind::DefPushButton, "OK", "OK", 73, 42, 50, 14, CTL_GROUP, BY_LABEL},
};

} // namespace

const DialogTemplate ABOUT_TEMPLATE = {
    IDD_ABOUT, "About Orvanta Detector", "About Orvanta Detector", 199, 63, "돋움", 9, ABOUT_CONTROLS,
};

} // namespace orv
