#include "gui/dialogs/select_network_template.h"

namespace orv {

namespace {

constexpr SpokenName ADAPTERS_NAME = {"Network Adapters", "네트워크 어댑터 목록"};

// The caption label is wider than on Windows (73 units): the fixed-pitch stand-in font needs
// the room, and nothing lies to its right.
constexpr ControlSpec SELECT_NETWORK_CONTROLS[] = {
    {ID_NONE, CtlKind::Static, "Select Network Adapter", "Select Network Adapter", 15, 14, 120, 8, CTL_NONE,
     BY_LABEL},
    {IDC_ADAPTER_LIST, CtlKind::ListView, nullptr, nullptr, 15, 25, 297, 147, CTL_GROUP, ADAPTERS_NAME},
    // Not a default button: Enter never confirms this dialog.
    {IDC_ADAPTER_OK, CtlKind::PushButton, "OK", "OK", 182, 178, 37, 14, CTL_NONE, BY_LABEL},
    {IDC_ADAPTER_CANCEL, CtlKind::PushButton, "Cancel", "Cancel", 278, 177, 37, 14, CTL_NONE, BY_LABEL},
};

} // namespace

const DialogTemplate SELECT_NETWORK_TEMPLATE = {
    IDD_SELECT_NETWORK,      "Select Network Adapter", "Select Network Adapter", 327, 206, "Consolas", 9,
    SELECT_NETWORK_CONTROLS,
};

} // namespace orv
