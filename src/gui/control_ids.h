#pragma once
// Control ids of the window and its dialogs; which button stands for a family and a mode.
#include "core/families.h"

#include <array>
#include <cstddef>

namespace orv {

enum MainControlId : int {
    IDC_SEARCH = 1000,
    IDC_LIST = 1001,
    IDC_SAVE_SETTING = 1002,
    IDC_IP = 1003,
    IDC_NETMASK = 1004,
    IDC_GATEWAY = 1005,
    IDC_CLOSE = 1006,
    IDC_FAMILY_RELAY = 1007,
    IDC_FAMILY_UB = 1008,
    IDC_MAC = 1009,
    IDC_RELAY1 = 1010,
    IDC_DHCP = 1011,
    IDC_NAME = 1012,
    IDC_FAMILY_UB2 = 1013,
    IDC_RELAY1_LABEL = 1014,
    IDC_PORT = 1015,
    IDC_COMPANY_ID = 1016,
    IDC_CHANGE_PASSWORD = 1017,
    IDC_MODE_CLIENT = 1018,
    IDC_MODE_STANDALONE = 1019,
    IDC_MODE_SERVER = 1020,
    IDC_COMPANY_ID_LABEL = 1021,
    IDC_RELAY2_LABEL = 1022,
    IDC_RELAY2 = 1023,
    IDC_MAC_REGIST = 1024,
    IDC_REG_TYPE = 1025,
    IDC_BUYER = 1026,
    IDC_BUYER_HINT = 1027,
    IDC_SETTING = 1028,
    IDC_FAMILY_UB3 = 1029,
    IDC_AP_AUTH = 1030,
    IDC_STA_AUTH = 1031,
    IDC_AP_MODE = 1032,
    IDC_ADAPTER = 1033,
    IDC_AP_SSID = 1034,
    IDC_AP_PASSWORD = 1035,
    // The labels of the Wi-Fi fields.
    IDC_AP_SSID_LABEL = 1036,
    IDC_AP_AUTH_LABEL = 1037,
    IDC_AP_PASSWORD_LABEL = 1038,
    IDC_STA_SSID_LABEL = 1039,
    IDC_STA_AUTH_LABEL = 1040,
    IDC_STA_PASSWORD_LABEL = 1041,
    IDC_STA_SSID = 1042,
    IDC_STA_PASSWORD = 1043,
    IDC_STA_MODE = 1044,
    IDC_STA_IP = 1045,
    IDC_STA_NETMASK = 1046,
    IDC_STA_GATEWAY = 1047,
    IDC_STA_MAC = 1048,
    IDC_STA_DHCP = 1049,
    // Added by this program: narrows the list as the user types.
    IDC_FILTER = 1050,
};

// Controls of the change-password dialog (template 130).
inline constexpr int IDC_CHPASS_CURRENT = 1015;
inline constexpr int IDC_CHPASS_APPLY = 1016;
inline constexpr int IDC_CHPASS_NEW = 1017;
inline constexpr int IDC_CHPASS_RETYPE = 1018;
inline constexpr int IDC_CHPASS_CLOSE = 1019;

// The family radio buttons, in the order of the families.
inline constexpr std::array<int, 4> FAMILY_BUTTONS = {IDC_FAMILY_RELAY, IDC_FAMILY_UB, IDC_FAMILY_UB2,
                                                      IDC_FAMILY_UB3};
constexpr int FamilyButton(Family f) {
    return FAMILY_BUTTONS[static_cast<std::size_t>(f)];
}
// The mode radio buttons, by the mode a unit reports (the index of MODE_VIEWS).
inline constexpr std::array<int, 3> MODE_BUTTONS = {IDC_MODE_CLIENT, IDC_MODE_STANDALONE, IDC_MODE_SERVER};

inline constexpr int ID_TIMER_SEARCH = 676;
inline constexpr int IDM_ABOUTBOX = 16; // system-menu command

} // namespace orv
