#pragma once
// Dialog templates as data: every control with its id, kind, labels in both languages,
// geometry in dialog units and initial flags. CDialogBase builds widgets from them.
#include <cstdint>
#include <span>

namespace orv {

enum class CtlKind {
    PushButton,
    DefPushButton,
    RadioButton,
    CheckBox,
    Edit,
    PasswordEdit,
    IpAddress, // CIpAddressCtrl: four octet fields
    DropList,  // drop-down list without an edit field
    ListView,  // report-style list of items
    ModelList, // report-style list over a model
    Static,    // text label
    GroupBox,  // frame without text
    Icon,      // the application icon
    ColorEdit, // CMyColorEdit
};

enum CtlFlag : std::uint32_t {
    CTL_NONE = 0,
    CTL_HIDDEN = 1u << 0,
    CTL_DISABLED = 1u << 1,
    CTL_CHECKED = 1u << 2,
    CTL_GROUP = 1u << 3, // starts a radio group
    CTL_READONLY = 1u << 4,
    CTL_MULTILINE = 1u << 5, // push button whose label may wrap
};

// The templates' own ids.
inline constexpr int IDD_ABOUT = 100;
inline constexpr int IDD_MAIN = 102;
inline constexpr int IDD_PASS = 129;
inline constexpr int IDD_CHANGEPASS = 130;
inline constexpr int IDD_SELECT_NETWORK = 132;

inline constexpr int ID_NONE = -1; // controls without an id (labels, frames)

// What a screen reader calls a control, in each language; "%1" stands for the control's label.
// The label of a button, check box, radio button or static text is its own text; an edit,
// address field, drop-down list or list view is labelled by the static text right before it
// in the template, as the Windows dialog manager does. BY_LABEL means the label alone; a
// text without "%1" is the name whatever the label says.
struct SpokenName {
    const char* english;
    const char* korean;
};
inline constexpr SpokenName BY_LABEL = {nullptr, nullptr};

struct ControlSpec {
    int id;
    CtlKind kind;
    const char* english; // label in English (UTF-8); nullptr when the control has none
    const char* korean;  // label in Korean (UTF-8)
    int x, y, w, h;      // dialog units
    std::uint32_t flags;
    SpokenName name; // for screen readers
};

struct DialogTemplate {
    int id;
    const char* captionEnglish;
    const char* captionKorean;
    int width, height; // dialog units
    const char* fontFamily;
    int fontPointSize;
    std::span<const ControlSpec> controls;
};

} // namespace orv
