#include "gui/main_window/main_template.h"

#include "core/families.h"
#include "gui/control_ids.h"

namespace orv {

namespace {

using K = CtlKind;

// Names of controls without a label of their own.
constexpr SpokenName RELAY_FRAME = {"Relay Server Address", "중계서버 주소"};
constexpr SpokenName NETWORK_FRAME = {"Network", "네트워크"};
constexpr SpokenName WIFI_FRAME = {"Wi-Fi", "Wi-Fi"};
constexpr SpokenName DEVICES = {"Devices", "장비 목록"};
constexpr SpokenName FILTER = {"Filter the list by name, MAC or IP address",
                               "이름, MAC, IP 주소로 목록 거르기"};
constexpr SpokenName REGISTRATION_TYPE = {"Registration Type", "등록유형"};
constexpr SpokenName BUYER_NAME = {"Buyer Name", "Buyer 이름"};
constexpr SpokenName BUYER = {"Buyer", "Buyer"};
// The station fields share their labels with the unit's own; the name says which they are.
constexpr SpokenName STATION = {"STA %1", "STA %1"};

// Creation order is tab order: adapter and Search, families, the list filter, the list, the
// panel's frames top to bottom, then the commands. Labels without an id sit left of the field
// they name, right before it here, so that it takes its name from them.
// IDC_FAMILY_UB3, IDC_AP_MODE and IDC_STA_MODE are wider than on Windows (57, 53 and 53 units):
// the Linux font and indicator need the room, and nothing lies to their right.
constexpr ControlSpec MAIN_CONTROLS[] = {
    // Frames around the relay-address, network and Wi-Fi blocks.
    {ID_NONE, K::GroupBox, nullptr, nullptr, 6, 193, 339, 63, CTL_NONE, RELAY_FRAME},
    {ID_NONE, K::GroupBox, nullptr, nullptr, 6, 258, 339, 92, CTL_NONE, NETWORK_FRAME},
    {ID_NONE, K::GroupBox, nullptr, nullptr, 6, 351, 514, 90, CTL_NONE, WIFI_FRAME},

    {ID_NONE, K::Static, "Network Adapter", "Network Adapter", 8, 8, 60, 8, CTL_NONE, BY_LABEL},
    {IDC_ADAPTER, K::DropList, nullptr, nullptr, 71, 6, 389, 276, CTL_NONE, BY_LABEL},
    {IDC_SETTING, K::PushButton, "Setting", "설 정", 447, 22, 29, 15, CTL_HIDDEN, BY_LABEL},
    {IDC_SEARCH, K::PushButton, "Search", "찾 기", 481, 22, 30, 15, CTL_NONE, BY_LABEL},

    {IDC_FAMILY_RELAY, K::RadioButton, PRODUCT_NAMES[0].english, PRODUCT_NAMES[0].korean, 22, 27, 74, 10,
     CTL_GROUP | CTL_CHECKED, BY_LABEL},
    {IDC_FAMILY_UB, K::RadioButton, PRODUCT_NAMES[1].english, PRODUCT_NAMES[1].korean, 119, 27, 60, 10,
     CTL_NONE, BY_LABEL},
    {IDC_FAMILY_UB2, K::RadioButton, PRODUCT_NAMES[2].english, PRODUCT_NAMES[2].korean, 201, 27, 74, 10,
     CTL_NONE, BY_LABEL},
    {IDC_FAMILY_UB3, K::RadioButton, PRODUCT_NAMES[3].english, PRODUCT_NAMES[3].korean, 299, 27, 66, 10,
     CTL_NONE, BY_LABEL},

    // In the free room right of the family buttons (the hidden Setting button keeps its own).
    {IDC_FILTER, K::Edit, nullptr, nullptr, 369, 23, 74, 13, CTL_NONE, FILTER},

    {IDC_LIST, K::ModelList, nullptr, nullptr, 2, 40, 511, 149, CTL_GROUP, DEVICES},

    // Relay-address block.
    {IDC_RELAY1_LABEL, K::Static, "Orvanta RL 1", "Orvanta RL주소1", 11, 206, 61, 8, CTL_NONE, BY_LABEL},
    {IDC_RELAY1, K::Edit, nullptr, nullptr, 77, 201, 97, 14, CTL_DISABLED, BY_LABEL},
    {ID_NONE, K::Static, "Port", "포트", 11, 223, 60, 8, CTL_NONE, BY_LABEL},
    {IDC_PORT, K::Edit, nullptr, nullptr, 77, 220, 97, 14, CTL_DISABLED, BY_LABEL},
    {IDC_RELAY2_LABEL, K::Static, "Orvanta RL 2", "Orvanta RL주소2", 7, 241, 63, 8, CTL_NONE, BY_LABEL},
    {IDC_RELAY2, K::Edit, nullptr, nullptr, 77, 238, 97, 14, CTL_DISABLED, BY_LABEL},
    {IDC_MODE_CLIENT, K::RadioButton, "Client Mode", "Client Mode", 182, 203, 73, 10,
     CTL_GROUP | CTL_CHECKED | CTL_HIDDEN, BY_LABEL},
    {IDC_MODE_STANDALONE, K::RadioButton, "Standalone Mode", "Standalone Mode", 182, 222, 73, 10, CTL_HIDDEN,
     BY_LABEL},
    {IDC_MODE_SERVER, K::RadioButton, "Server Mode", "Server Mode", 182, 239, 73, 10, CTL_HIDDEN, BY_LABEL},

    // Network block.
    {ID_NONE, K::Static, "IP Address", "IP Address", 11, 269, 62, 8, CTL_GROUP, BY_LABEL},
    {IDC_IP, K::IpAddress, nullptr, nullptr, 78, 267, 96, 13, CTL_NONE, BY_LABEL},
    {ID_NONE, K::Static, "Subnet Mask", "Subnet Mask", 11, 284, 62, 8, CTL_NONE, BY_LABEL},
    {IDC_NETMASK, K::IpAddress, nullptr, nullptr, 78, 282, 96, 13, CTL_NONE, BY_LABEL},
    {ID_NONE, K::Static, "Gateway", "Gateway", 11, 299, 62, 8, CTL_NONE, BY_LABEL},
    {IDC_GATEWAY, K::IpAddress, nullptr, nullptr, 78, 297, 96, 13, CTL_NONE, BY_LABEL},
    {ID_NONE, K::Static, "MAC Address", "MAC Address", 11, 315, 62, 8, CTL_NONE, BY_LABEL},
    {IDC_MAC, K::Edit, nullptr, nullptr, 78, 312, 96, 14, CTL_READONLY, BY_LABEL},
    {ID_NONE, K::Static, "Name", "Name", 11, 331, 62, 8, CTL_NONE, BY_LABEL},
    {IDC_NAME, K::Edit, nullptr, nullptr, 78, 328, 96, 14, CTL_DISABLED, BY_LABEL},
    {IDC_DHCP, K::CheckBox, "DHCP", "DHCP 사용", 187, 269, 53, 10, CTL_NONE, BY_LABEL},
    {IDC_COMPANY_ID_LABEL, K::Static, "Com ID", "회사ID", 240, 299, 30, 8, CTL_HIDDEN, BY_LABEL},
    {IDC_COMPANY_ID, K::Edit, nullptr, nullptr, 278, 297, 32, 14, CTL_HIDDEN | CTL_DISABLED, BY_LABEL},

    // Wi-Fi block: access point.
    {IDC_AP_MODE, K::CheckBox, "Use AP Mode", "AP 모드 사용", 61, 364, 66, 10, CTL_DISABLED, BY_LABEL},
    {IDC_AP_SSID_LABEL, K::Static, "AP SSID", "AP SSID", 11, 384, 48, 8, CTL_NONE, BY_LABEL},
    {IDC_AP_SSID, K::Edit, nullptr, nullptr, 61, 381, 76, 14, CTL_DISABLED, BY_LABEL},
    {IDC_AP_AUTH_LABEL, K::Static, "AP Auth type", "AP Auth type", 11, 400, 48, 8, CTL_NONE, BY_LABEL},
    {IDC_AP_AUTH, K::DropList, nullptr, nullptr, 61, 398, 76, 116, CTL_DISABLED, BY_LABEL},
    {IDC_AP_PASSWORD_LABEL, K::Static, "AP Password", "AP Password", 11, 417, 48, 8, CTL_NONE, BY_LABEL},
    {IDC_AP_PASSWORD, K::PasswordEdit, nullptr, nullptr, 61, 415, 76, 14, CTL_DISABLED, BY_LABEL},

    // Wi-Fi block: station.
    {IDC_STA_MODE, K::CheckBox, "Use STA Mode", "STA 모드 사용", 205, 365, 68, 10, CTL_DISABLED, BY_LABEL},
    {IDC_STA_SSID_LABEL, K::Static, "STA SSID", "STA SSID", 143, 384, 60, 8, CTL_NONE, BY_LABEL},
    {IDC_STA_SSID, K::Edit, nullptr, nullptr, 205, 381, 76, 14, CTL_DISABLED, BY_LABEL},
    {IDC_STA_AUTH_LABEL, K::Static, "STA Auth type", "STA Auth type", 143, 400, 60, 8, CTL_NONE, BY_LABEL},
    {IDC_STA_AUTH, K::DropList, nullptr, nullptr, 205, 398, 76, 116, CTL_DISABLED, BY_LABEL},
    {IDC_STA_PASSWORD_LABEL, K::Static, "STA Password", "STA Password", 143, 417, 60, 8, CTL_NONE, BY_LABEL},
    {IDC_STA_PASSWORD, K::PasswordEdit, nullptr, nullptr, 205, 415, 76, 14, CTL_DISABLED, BY_LABEL},
    {ID_NONE, K::Static, "IP Address", "IP Address", 287, 374, 57, 8, CTL_NONE, BY_LABEL},
    {IDC_STA_IP, K::IpAddress, nullptr, nullptr, 346, 372, 96, 13, CTL_DISABLED, STATION},
    {ID_NONE, K::Static, "Subnet Mask", "Subnet Mask", 287, 389, 57, 8, CTL_NONE, BY_LABEL},
    {IDC_STA_NETMASK, K::IpAddress, nullptr, nullptr, 346, 387, 96, 13, CTL_DISABLED, STATION},
    {ID_NONE, K::Static, "Gateway", "Gateway", 287, 404, 57, 8, CTL_NONE, BY_LABEL},
    {IDC_STA_GATEWAY, K::IpAddress, nullptr, nullptr, 346, 402, 96, 13, CTL_DISABLED, STATION},
    {ID_NONE, K::Static, "MAC Address", "MAC Address", 287, 420, 57, 8, CTL_NONE, BY_LABEL},
    {IDC_STA_MAC, K::Edit, nullptr, nullptr, 346, 417, 96, 14, CTL_READONLY, STATION},
    {IDC_STA_DHCP, K::CheckBox, "DHCP", "DHCP 사용", 452, 373, 53, 10, CTL_DISABLED, STATION},

    // Registration and commands on the right, after the panel they act on.
    {IDC_REG_TYPE, K::DropList, nullptr, nullptr, 351, 242, 73, 116, CTL_HIDDEN, REGISTRATION_TYPE},
    {IDC_BUYER, K::Edit, nullptr, nullptr, 352, 264, 72, 13, CTL_HIDDEN, BUYER_NAME},
    {IDC_BUYER_HINT, K::ColorEdit, "BUYER", "BUYER", 352, 262, 72, 13, CTL_HIDDEN, BUYER},
    {IDC_MAC_REGIST, K::PushButton, "MAC Regist.", "MAC 등록", 358, 280, 60, 15, CTL_HIDDEN, BY_LABEL},
    {IDC_CHANGE_PASSWORD, K::PushButton, "Change Password", "비밀번호변경하기", 436, 214, 68, 18, CTL_HIDDEN,
     BY_LABEL},
    {IDC_SAVE_SETTING, K::PushButton, "Save Setting", "설정저장", 436, 305, 68, 28, CTL_MULTILINE, BY_LABEL},

    {IDC_CLOSE, K::PushButton, "Close", "닫 기", 462, 445, 53, 19, CTL_NONE, BY_LABEL},
};

} // namespace

const DialogTemplate MAIN_TEMPLATE = {
    IDD_MAIN, "Orvanta Detector - Halvery", "Orvanta Detector - Halvery", 518, 470, "돋움", 9, MAIN_CONTROLS,
};

} // namespace orv
