/*
 * Turns a message id into the text shown to the user, in English or Korean. All texts sit in one
 * constant table, built at compile time, and a lookup walks it from the top until the id matches,
 * picks the column for the language and decodes it into a new QString. The one-argument lookup
 * only adds the current interface language and hands over to the other. Placeholders such as %1
 * come back unfilled: the caller supplies the values, as ProblemText in settings.cpp does. Nothing
 * here changes at run time, so lookups need no set-up call and no lock of their own.
 */
#include "platform/string_table.h"

namespace orv {

namespace {

// One row of the table: an id with its text in both languages. The two texts of a row must use the
// same placeholder numbers with the same meanings, because the caller fills them without knowing
// which language it got. Their order in the sentence is free: MSG_SEARCHING reads "Searching %1 on
// %2..." in English, while the Korean puts %2 first. A number may also appear twice, as %1 does in
// MSG_PLAN_FIELD_NOT_IN_FAMILY, since QString::arg replaces every occurrence of the lowest number
// left. Renumbering a text means changing the argument order wherever it is filled.
struct StringEntry {
    // The search key. It should appear in one row only: the lookup stops at the first match, so a
    // second row with the same id would compile without complaint and its texts would not be
    // shown.
    MessageId id;
    // Only a null pointer selects the Korean text instead. An empty literal "" is not null, so it
    // would be returned as it stands and the user would see a blank message. MSG_SOCKET4_FAILED is
    // the one row that uses nullptr.
    const char* english; // nullptr: the entry exists in Korean only
    // Must not be null, because it is also what English falls back to and no further fallback
    // exists: QString::fromUtf8 turns a null pointer into an empty string. Where a label has an
    // access key, the Korean text carries the same letter in brackets after the words, as in
    // "&Export..." and its Korean "(&E)", so the key works alike in both languages. Keep the two
    // letters equal when changing either text.
    const char* korean;
};

// UTF-8 texts, exactly as shown to the user.
constexpr StringEntry STRING_TABLE[] = {
    {STR_ABOUT_MENU, "About OrvantaDetector", "OrvantaDetector 정보(&A)..."},
    {MSG_SOCKETS_NOT_INITIALISED, "Windows Socket is not initialized.",
     "Windows 소켓을 초기화하지 못했습니다."},
    {MSG_PASSWORD_INCORRECT, "Password is incorrect.", "현재 비밀번호가 일치하지 않습니다."},
    {MSG_PASSWORDS_DIFFER, "The passwords you typed do not match. ", "새 비밀번호 확인이 일치하지 않습니다."},
    {MSG_PASSWORD_TOO_LONG, "Password must be under 15 characters long.",
     "비밀번호길이를 15자 이내로 하세요."},
    {MSG_ALREADY_RUNNING, "Program is already running.", "프로그램이 이미 실행 중입니다."},
    {MSG_SOCKET_STARTUP_FAILED, "Socket Creation failed. WSAStartup", "소켓 초기화 실패 WSAStartup"},
    {MSG_SOCKET1_FAILED, "Socket creation failed. Socket 1", "소켓 생성 실패 socket - 1"},
    {MSG_SOCKET2_FAILED, "Socket creation failed. Socket 2", "소켓 생성 실패 socket - 2"},
    {MSG_SOCKET3_FAILED, "Socket creation failed. Socket 3", "소켓 생성 실패 socket - 3"},
    {MSG_SERVER_NOT_SELECTED, "Server was not selected.", "선택된 서버가 없습니다."},
    {MSG_NOTHING_CHANGED, "No changes were made.", "변경된 내용이 없습니다."},
    {MSG_UB_NAME_MISSING, "Please input Name.", "Name을 입력하세요."},
    {MSG_UB_SERVER_ADDRESS_MISSING, "Please input the server address to be monitored.",
     "중계서버(감시대상) 주소를 입력하세요."},
    {MSG_UB_SERVER_PORT_MISSING, "Please input the server port to be monitored.",
     "중계서버(감시대상) 포트를 입력하세요."},
    {MSG_UB_SERVER_PORT_WRONG, "Server port is not correct.",
     "중계서버(감시대상) 포트번호 입력이 잘못되었습니다."},
    {MSG_UB_MAC_MISSING, "Input MAC Address, please.", "MAC 주소를 입력하세요."},
    {MSG_UB_MAC_FORMAT, "Please input MAC Address in 00:00:00:00:00:00 format.",
     "MAC 주소는 xx:xx:xx:xx:xx:xx 형식의 17자리 문자입니다."},
    {MSG_UB2_NAME_MISSING, "Input Name, please.", "Name을 입력하세요."},
    {MSG_UB2_RELAY1_MISSING, "Input Orvanta RL Server Address.", "중계서버1 주소를 입력하세요."},
    {MSG_UB2_RELAYS_EQUAL, "Orvanta RL servers address must not be duplicated.",
     "중계서버1, 2의 주소를 다르게 입력하세요."},
    {MSG_UB2_PORT_MISSING, "Please input the server port to be monitored.",
     "중계서버(감시대상) 포트를 입력하세요."},
    {MSG_UB2_PORT_WRONG, "Port number is not correct.", "중계서버(감시대상) 포트번호 입력이 잘못되었습니다."},
    {MSG_UB2_MAC_MISSING, "Input MAC Address.", "MAC 주소를 입력하세요."},
    {MSG_UB2_MAC_FORMAT, "Please input MAC Address in 00:00:00:00:00:00 format.",
     "MAC 주소는 xx:xx:xx:xx:xx:xx 형식의 17자리 문자입니다."},
    {MSG_COMPANY_ID_MISSING, "Input company ID.", "회사ID를 입력하세요."},
    {MSG_COMPANY_ID_TOO_LONG, "Company ID must be under 15 Characters long.",
     "회사ID는 15자리 이하로 하십시오."},
    {MSG_COMPANY_ID_HAS_SPACE, "Company ID must not contain any space.",
     "회사ID는 공백문자를 허용하지 않습니다."},
    {MSG_SELECT_DEVICE, "Select Orvanta PX™ device.", "Orvanta PX™ 장비를 선택하고 작업하세요."},
    {MSG_REG_TYPE_MISSING, "Please select the proper type.", "등록유형을 선택하세요."},
    {MSG_BUYER_MISSING, "Enter Buyer's name.", "Buyer를 입력하세요."},
    {MSG_REG_DUPLICATE, "Duplicated value error.", "값이 중복되어 있습니다."},
    {MSG_REG_FAILED, "Registration Error.", "등록이 실패하였습니다."},
    {MSG_REG_DONE, "Registered successfully.", "성공적으로 등록하였습니다."},
    {MSG_DEVICE_PASSWORD_WRONG, "Orvanta PX™ Password is not correct.", "Orvanta PX™ 비밀번호 오류입니다."},
    {MSG_SELECT_NETWORK_DEVICE, "Select Network Device", "네트워크 어댑터를 선택하세요."},
    {STR_RELAY1_LABEL_CLIENT, "Orvanta RL Address", "Orvanta RL주소"},
    {STR_RELAY1_LABEL_STANDALONE, "Target Server", "Target Server"},
    {STR_RELAY1_LABEL_SERVER, "Server Address", "서버주소"},
    {STR_RELAY1_LABEL_SMS, "Orvanta RL Address", "Orvanta RL주소"},
    {STR_DEVICE_PASSWORD_CAPTION, "Orvanta PX™ Password Authentification", "Orvanta PX™ 비밀번호 인증"},
    {MSG_SOCKET4_FAILED, nullptr, "소켓 생성 실패 socket - 4"},
    // Texts of this Linux program, kept apart from the product's ids above.
    {STR_STATUS_LINE, "Status", "상태"},
    {MSG_UNGUARDED, "A second copy of the program cannot be prevented: no private place for its lock file.",
     "잠금 파일을 둘 안전한 곳이 없어 프로그램이 두 번 실행되는 것을 막을 수 없습니다."},
    {MSG_PORT_NOT_BOUND, "Port %1 could not be bound: %2", "포트 %1을(를) 사용할 수 없습니다: %2"},
    {MSG_PORTS_NOT_BOUND, "Ports %1 could not be bound: %2", "포트 %1을(를) 사용할 수 없습니다: %2"},
    {STR_NO_ADAPTER_ADDRESS, "no network adapter address", "네트워크 어댑터 주소가 없습니다"},
    {MSG_REG_REQUEST_FAILED, "The registration request failed.", "등록 요청이 실패했습니다."},
    {MSG_REG_TIMED_OUT, "The registration server did not answer in time.",
     "등록 서버가 제시간에 응답하지 않았습니다."},
    {MSG_REG_REFUSED, "The registration server refused the connection.", "등록 서버가 연결을 거부했습니다."},
    {MSG_REG_ANSWER_TOO_LONG, "The registration server's answer was too long and was not read.",
     "등록 서버의 응답이 너무 길어 읽지 않았습니다."},
    {MSG_TEXT_NOT_STORABLE,
     "%1 has characters that the unit cannot store (code page %2). Change them, then save again. Nothing was "
     "sent.",
     "%1에 장비가 저장할 수 없는 문자가 있습니다(코드 페이지 %2). 문자를 바꾼 뒤 다시 저장하세요. 아무것도 "
     "보내지 않았습니다."},
    {MSG_TWO_ANSWERS, "2 different answers for this MAC", "이 MAC 주소로 서로 다른 응답 2개"},
    {MSG_TWO_ANSWERS_STATUS,
     "%1: 2 different answers for this MAC. The list shows the first; another device may be using this MAC "
     "address.",
     "%1: 이 MAC 주소로 서로 다른 응답이 2개 왔습니다. 목록에는 첫 응답을 표시합니다. 다른 장비가 같은 MAC "
     "주소를 쓰고 있을 수 있습니다."},
    {MSG_TWO_ANSWERS_CONFIRM,
     "%1 gave 2 different answers: another device may be using this MAC address, and the settings shown come "
     "from the first answer. Send to this MAC address anyway?",
     "%1 주소로 서로 다른 응답이 2개 왔습니다. 다른 장비가 같은 MAC 주소를 쓰고 있을 수 있으며, 표시된 "
     "설정은 첫 응답의 것입니다. 그래도 이 MAC 주소로 보내시겠습니까?"},
    {MSG_TABLE_FULL, "511 units: the list is full, some units may be missing",
     "511대: 목록이 가득 찼습니다. 일부 장비가 빠졌을 수 있습니다"},
    {MSG_SETTINGS_SET_ASIDE,
     "The settings file could not be used (%1), so the program starts with its default settings. The old "
     "file was kept as %2.",
     "설정 파일을 사용할 수 없어(%1) 기본 설정으로 시작합니다. 이전 파일은 %2(으)로 보관했습니다."},
    {MSG_SETTINGS_UNUSABLE,
     "The settings file %1 could not be used (%2), so the program starts with its default settings. "
     "Settings chosen now may not be kept.",
     "설정 파일 %1을(를) 사용할 수 없어(%2) 기본 설정으로 시작합니다. 지금 고른 설정은 저장되지 않을 수 "
     "있습니다."},
    {STR_SETTINGS_NOT_A_FILE, "it is not a file", "파일이 아님"},
    {STR_SETTINGS_NOT_READABLE, "it may not be read", "읽기 권한 없음"},
    {STR_SETTINGS_NOT_INI, "it is not in INI format", "INI 형식이 아님"},
    {STR_ACTIVITY, "Activity", "진행 상태"},
    {MSG_SEARCHING, "Searching %1 on %2...", "%2에서 %1 찾는 중..."},
    {STR_NO_ADAPTER, "no adapter", "어댑터 없음"},
    {MSG_ONE_UNIT, "1 unit", "장비 1대"},
    {MSG_UNITS, "%1 units", "장비 %1대"},
    {MSG_NO_ANSWER,
     "No unit answered on %1. Check that this adapter is on the units' network, that the units are on this "
     "segment, that no firewall drops UDP replies to port %2, and that no VPN takes the traffic elsewhere.",
     "%1에서 응답한 장비가 없습니다. 이 어댑터가 장비의 네트워크에 있는지, 장비가 같은 구간에 있는지, "
     "방화벽이 UDP 포트 %2 응답을 막지 않는지, VPN이 트래픽을 다른 곳으로 보내지 않는지 확인하세요."},
    {MSG_WAITING_FOR_UNIT, "Sent to %1, waiting for the unit (%2 s)",
     "%1(으)로 보냈습니다. 장비를 기다리는 중 (%2초)"},
    {MSG_LOOKING_AGAIN, "Looking for %1 again...", "%1 다시 찾는 중..."},
    {MSG_SAVE_CONFIRMED, "%1 now reports the new settings", "%1: 새 설정이 확인되었습니다"},
    {MSG_SAVE_NOT_FOUND,
     "%1 did not answer after the save. Search again; if it stays missing, check the unit and its address.",
     "%1: 저장 후 응답이 없습니다. 다시 찾아보고, 계속 없으면 장비와 주소를 확인하세요."},
    {MSG_SAVE_NOT_TAKEN, "%1 answered without the new settings (%2). Check the unit, then save again.",
     "%1: 응답했지만 새 설정이 아닙니다(%2). 장비를 확인한 뒤 다시 저장하세요."},
    {MSG_PASSWORD_CONFIRMED, "%1 now reports the new password", "%1: 새 비밀번호가 확인되었습니다"},
    {STR_COPY_MAC, "Copy MAC address", "MAC 주소 복사"},
    {STR_COPY_IP, "Copy IP address", "IP 주소 복사"},
    {STR_COPY_ROWS, "Copy rows", "행 복사"},
    {STR_SORT_BY, "Sort by", "정렬 기준"},
    {STR_ARRIVAL_ORDER, "Arrival (N0)", "응답 순서 (N0)"},
    {STR_FILTER_HINT, "Filter", "필터"},
    {MSG_ARP_FLUSH_NOT_PERMITTED,
     "This PC's ARP cache could not be cleared before the save (that needs CAP_NET_ADMIN, which this program "
     "does not ask for). A unit whose address changed may be reached only once the PC's old ARP entry for "
     "that "
     "address expires.",
     "저장 전에 이 PC의 ARP 캐시를 비우지 못했습니다(CAP_NET_ADMIN 권한이 필요하며, 이 프로그램은 요청하지 "
     "않습니다). 주소가 바뀐 장비는 그 주소의 이전 ARP 항목이 만료된 뒤에야 연결될 수 있습니다."},
    {STR_EXPORT_SHOWN, "Export the rows shown...", "표시된 행 내보내기..."},
    {STR_EXPORT_ALL, "Export every family's units...", "모든 제품군의 장비 내보내기..."},
    {STR_EXPORT_TITLE, "Export the list", "목록 내보내기"},
    {STR_EXPORT_CSV, "CSV for spreadsheets (*.csv)", "스프레드시트용 CSV (*.csv)"},
    {STR_EXPORT_JSON, "JSON (*.json)", "JSON (*.json)"},
    {MSG_EXPORTED, "%1 units exported to %2", "장비 %1대를 %2(으)로 내보냈습니다"},
    {MSG_EXPORT_FAILED, "The list could not be saved to %1: %2. Choose another place, then export again.",
     "목록을 %1에 저장하지 못했습니다: %2. 다른 위치를 골라 다시 내보내세요."},
    {STR_COPY_DIAGNOSTICS, "Copy diagnostics", "진단 정보 복사"},
    {MSG_DIAGNOSTICS_COPIED, "Diagnostics copied to the clipboard: paste them into your support request.",
     "진단 정보를 클립보드에 복사했습니다. 지원 요청에 붙여 넣으세요."},
    {MSG_HINT_USED_BY_UNIT, "%1 is already used by another listed unit",
     "%1은(는) 목록의 다른 장비가 이미 쓰고 있습니다"},
    {MSG_HINT_USED_BY_PC, "%1 is this PC's own address", "%1은(는) 이 PC의 주소입니다"},
    {MSG_HINT_MASK, "The mask %1 has gaps: its 1 bits must all come first",
     "서브넷 마스크 %1에 빈틈이 있습니다. 1 비트가 모두 앞에 와야 합니다"},
    {MSG_HINT_GATEWAY, "The gateway %1 is outside the subnet of %2 with mask %3",
     "게이트웨이 %1이(가) %2/%3 서브넷 밖에 있습니다"},
    {STR_SAVE_LOG_MENU, "Save log...", "저장 기록..."},
    {STR_SAVE_LOG_TITLE, "Save log", "저장 기록"},
    {STR_LOG_ANOTHER_SAVE, "not confirmed: another save was sent before the unit answered",
     "확인 안 됨: 장비 응답 전에 다른 저장을 보냄"},
    {STR_SAVE_LOG_EMPTY, "No saves recorded yet.", "아직 기록된 저장이 없습니다."},
    {STR_SAVE_LOG_EXPORT, "&Export...", "내보내기(&E)..."},
    {STR_SAVE_LOG_CLOSE, "&Close", "닫기(&C)"},
    {STR_SAVE_LOG_EXPORT_TITLE, "Export the save log", "저장 기록 내보내기"},
    {STR_SAVE_LOG_JSONL, "Save log lines (*.jsonl)", "저장 기록 원본 (*.jsonl)"},
    {MSG_SAVE_LOG_EXPORTED, "%1 entries exported to %2", "기록 %1개를 %2(으)로 내보냈습니다"},
    {MSG_SAVE_LOG_EXPORT_FAILED,
     "The save log could not be saved to %1: %2. Choose another place, then export again.",
     "저장 기록을 %1에 저장하지 못했습니다: %2. 다른 위치를 골라 다시 내보내세요."},
    {MSG_SAVE_LOG_NOT_WRITTEN,
     "This save was not recorded in the save log %1: %2. The save itself went ahead; make that folder "
     "writable so that later saves are recorded.",
     "이번 저장을 저장 기록 %1에 남기지 못했습니다: %2. 저장은 그대로 진행되었습니다. 다음 저장이 "
     "기록되도록 그 폴더에 쓰기 권한을 주세요."},
    {MSG_SAVE_LOG_NOT_READ, "The save log %1 could not be read: %2",
     "저장 기록 %1을(를) 읽지 못했습니다: %2"},
    {STR_LOG_CONFIRMED, "confirmed", "확인됨"},
    {STR_LOG_NO_ANSWER, "not confirmed: the unit did not answer", "확인 안 됨: 장비 응답 없음"},
    {STR_LOG_NOT_TAKEN, "not confirmed: answered without the new settings (%1)",
     "확인 안 됨: 응답했지만 새 설정이 아님(%1)"},
    {STR_LOG_FAMILY_CHANGED, "not confirmed: another family was chosen before the unit answered",
     "확인 안 됨: 장비 응답 전에 다른 제품군을 선택함"},
    {STR_LOG_WINDOW_CLOSED, "not confirmed: the window was closed before the unit answered",
     "확인 안 됨: 장비 응답 전에 창을 닫음"},
    {STR_LOG_CHANGED, "changed", "변경됨"},
    {STR_LOG_UNCHANGED, "unchanged: the unit already had these settings; nothing was sent",
     "변경 없음: 장비에 이미 이 설정이 있어 아무것도 보내지 않음"},
    {STR_LOG_WRONG_PASSWORD, "not sent: the password does not match this unit's",
     "보내지 않음: 비밀번호가 이 장비와 맞지 않음"},
    {STR_LOG_CANCELLED, "not sent: cancelled before this unit's turn",
     "보내지 않음: 이 장비 차례 전에 취소됨"},
    {MSG_ADAPTER_GONE, "The adapter %1 (%2) is gone. Plug it back in, or choose another adapter in the list.",
     "어댑터 %1(%2)이(가) 없어졌습니다. 다시 연결하거나 목록에서 다른 어댑터를 고르세요."},
    {MSG_ADAPTER_NO_ADDRESS,
     "The adapter %1 has lost its address %2. Check its cable or network, or choose another adapter in the "
     "list.",
     "어댑터 %1의 주소 %2이(가) 없어졌습니다. 케이블이나 네트워크를 확인하거나 목록에서 다른 어댑터를 "
     "고르세요."},
    {MSG_MASK_NOT_CONTIGUOUS,
     "%1 %2 is not a subnet mask: its one bits must all come first, as in 255.255.255.0. Correct it, "
     "then save again. Nothing was sent.",
     "%1 %2은(는) 서브넷 마스크가 아닙니다. 255.255.255.0처럼 1인 비트가 앞에 모여 있어야 합니다. 고친 뒤 "
     "다시 저장하세요. 아무것도 보내지 않았습니다."},
    {MSG_ADDRESS_RESERVED,
     "%1 %2 cannot be a unit's address: 0.0.0.0, 255.255.255.255, 127.x.x.x and 224.0.0.0 and above are "
     "reserved. Enter the unit's own address, then save again. Nothing was sent.",
     "%1 %2은(는) 장비 주소로 쓸 수 없습니다. 0.0.0.0, 255.255.255.255, 127.x.x.x, 224.0.0.0 이상은 예약된 "
     "주소입니다. 장비의 주소를 입력한 뒤 다시 저장하세요. 아무것도 보내지 않았습니다."},
    {MSG_ADDRESS_IS_NETWORK,
     "%1 %2 is the network address of its subnet (mask %3), which no unit can use. Enter another address "
     "or mask, then save again. Nothing was sent.",
     "%1 %2은(는) 서브넷(마스크 %3)의 네트워크 주소라서 장비가 쓸 수 없습니다. 다른 주소나 마스크를 입력한 "
     "뒤 다시 저장하세요. 아무것도 보내지 않았습니다."},
    {MSG_ADDRESS_IS_BROADCAST,
     "%1 %2 is the broadcast address of its subnet (mask %3), which no unit can use. Enter another "
     "address or mask, then save again. Nothing was sent.",
     "%1 %2은(는) 서브넷(마스크 %3)의 브로드캐스트 주소라서 장비가 쓸 수 없습니다. 다른 주소나 마스크를 "
     "입력한 뒤 다시 저장하세요. 아무것도 보내지 않았습니다."},
    {MSG_GATEWAY_OUTSIDE_CONFIRM,
     "%1 %2 is outside the subnet of %3 with mask %4, so the unit may not reach it. Send these settings "
     "anyway?",
     "%1 %2은(는) %3(마스크 %4)의 서브넷 밖에 있어 장비가 닿지 못할 수 있습니다. 그래도 이 설정을 "
     "보내시겠습니까?"},
    {MSG_TEXT_HAS_NUL,
     "%1 contains a NUL character, which the unit would take as the end of the text. Remove it, then save "
     "again. Nothing was sent.",
     "%1에 NUL 문자가 있어 장비가 그 앞까지만 저장합니다. 그 문자를 지운 뒤 다시 저장하세요. 아무것도 보내지 "
     "않았습니다."},
    {MSG_RELAY_ADDRESS_MALFORMED,
     "%1 '%2' is neither a host name nor an IPv4 address (four numbers from 0 to 255, such as "
     "192.168.0.10). Correct it, then save again. Nothing was sent.",
     "%1 '%2'은(는) 호스트 이름도 IPv4 주소(192.168.0.10처럼 0부터 255까지의 숫자 넷)도 아닙니다. 고친 뒤 "
     "다시 저장하세요. 아무것도 보내지 않았습니다."},
    {MSG_SAVE_LOG_SET_ASIDE,
     "The save log could not be used (%1), so a new one is started. The old one was kept as %2.",
     "저장 기록을 사용할 수 없어(%1) 새 기록을 시작합니다. 이전 것은 %2(으)로 보관했습니다."},
    {MSG_SAVE_LOG_UNUSABLE,
     "The save log %1 could not be used (%2) nor moved aside, so saves are not recorded. Remove or rename "
     "it, then save again.",
     "저장 기록 %1을(를) 사용할 수 없고(%2) 옮기지도 못해 저장이 기록되지 않습니다. 그것을 지우거나 이름을 "
     "바꾼 뒤 다시 저장하세요."},
    {STR_SAVE_LOG_READING, "Reading the save log...", "저장 기록을 읽는 중..."},
    {MSG_SAVE_LOG_NEWEST_ONLY,
     "The log holds more than the viewer keeps: the newest %1 entries are shown and exported. The older "
     "ones stay in the files in %2.",
     "기록이 보기 창에 담을 수 있는 것보다 많습니다. 최근 %1개만 보이고 내보냅니다. 이전 기록은 %2의 "
     "파일에 남아 있습니다."},
    {MSG_ODD_MAC, "This MAC cannot belong to one unit (all zeros, broadcast or multicast)",
     "한 장비의 것일 수 없는 MAC 주소(모두 0, 브로드캐스트 또는 멀티캐스트)"},
    {MSG_ODD_MAC_CONFIRM,
     "%1 cannot be the MAC address of one unit (all zeros, broadcast or multicast): the unit is "
     "misconfigured, or the answer was forged, and a save to it may reach every unit that takes it. "
     "Send to this MAC address anyway?",
     "%1은(는) 한 장비의 MAC 주소일 수 없습니다(모두 0, 브로드캐스트 또는 멀티캐스트). 장비 "
     "설정이 잘못되었거나 위조된 응답이며, 이 주소로 저장하면 이를 받아들이는 모든 장비에 "
     "적용될 수 있습니다. 그래도 이 MAC 주소로 보내시겠습니까?"},
    {MSG_NO_IPV4_ADAPTER,
     "No network adapter is connected with an IPv4 address, so no unit can be found. Connect a cable "
     "or join a network (or give an adapter an address): the first adapter that gets one is used.",
     "IPv4 주소가 있는 연결된 네트워크 어댑터가 없어 장비를 찾을 수 없습니다. 케이블이나 네트워크를 "
     "연결하세요(또는 어댑터에 주소를 지정하세요). 주소를 얻은 첫 어댑터를 사용합니다."},
    {MSG_REPLIES_LOST,
     "%1 answers to the %2 search were lost: this PC's receive buffer was full, so the list may lack "
     "units. Search again, or raise net.core.rmem_max (e.g. sysctl -w net.core.rmem_max=4194304).",
     "%2 검색의 응답 %1개를 잃었습니다. 이 PC의 수신 버퍼가 가득 차서 목록에 빠진 장비가 있을 수 "
     "있습니다. 다시 검색하거나 net.core.rmem_max 를 늘리세요 (예: sysctl -w "
     "net.core.rmem_max=4194304)."},
    {MSG_ADDRESS_SHARED, "Another listed unit also reports %1: give one of them another address",
     "목록의 다른 장비도 %1을(를) 보고합니다: 둘 중 하나에 다른 주소를 주세요"},
    {MSG_ADDRESS_IS_PC, "%1 is this PC's own address: give the unit another one",
     "%1은(는) 이 PC 자신의 주소입니다: 장비에 다른 주소를 주세요"},
    {MSG_ADDRESS_OUTSIDE_SUBNET,
     "%1 is outside this PC's subnet (%2, mask %3): the unit cannot be reached without a router",
     "%1은(는) 이 PC의 서브넷(%2, 마스크 %3) 밖에 있습니다: 라우터 없이는 장비에 닿을 수 없습니다"},
    {MSG_ADDRESS_CONFLICTS, "%1 address conflicts", "주소 충돌 %1건"},
    {MSG_ONE_ADDRESS_CONFLICT, "1 address conflict", "주소 충돌 1건"},
    {STR_FLAGGED_ONLY, "Show flagged units only", "경고가 있는 장비만 보기"},
    {MSG_PLAN_PATTERN_UNKNOWN,
     "The %1 pattern holds %2, which is no placeholder. Use {n}, {n:02}, {mac} or {ip}, and write {{ or }} "
     "for a brace. Nothing was sent.",
     "%1 패턴의 %2은(는) 쓸 수 있는 자리 표시자가 아닙니다. {n}, {n:02}, {mac}, {ip} 중에서 쓰고, 중괄호 "
     "자체는 {{ 또는 }}로 쓰세요. 아무것도 보내지 않았습니다."},
    {MSG_PLAN_PATTERN_UNCLOSED,
     "The %1 pattern opens a placeholder that is never closed: %2. Close it with }, or write {{ for a "
     "brace. Nothing was sent.",
     "%1 패턴에 닫히지 않은 자리 표시자가 있습니다: %2. }로 닫거나, 중괄호 자체는 {{로 쓰세요. 아무것도 "
     "보내지 않았습니다."},
    {MSG_PLAN_TEXT_TOO_LONG,
     "%1 '%2' takes %3 bytes in the unit's code page, but the unit holds at most %4. Shorten it. Nothing "
     "was sent.",
     "%1 '%2'은(는) 장비의 코드 페이지로 %3바이트인데 장비는 최대 %4바이트까지 저장합니다. 줄여 주세요. "
     "아무것도 보내지 않았습니다."},
    {MSG_PLAN_FIELD_NOT_IN_FAMILY,
     "These units have no %1 that can be set. Leave %1 as each unit has it. Nothing was sent.",
     "이 장비들에는 설정할 수 있는 %1이(가) 없습니다. %1은(는) 장비마다 있는 그대로 두세요. 아무것도 보내지 "
     "않았습니다."},
    {MSG_PLAN_FIELD_OFF_WHILE_DHCP,
     "%1 cannot be set while DHCP is on: the DHCP server gives it. Turn DHCP off, or leave %1 as each "
     "unit has it. Nothing was sent.",
     "DHCP가 켜져 있으면 DHCP 서버가 %1을(를) 정하므로 설정할 수 없습니다. DHCP를 끄거나 %1은(는) 장비마다 "
     "있는 그대로 두세요. 아무것도 보내지 않았습니다."},
    {MSG_PLAN_FIELD_OFF_IN_SERVER,
     "%1 cannot be set for a unit in server mode. Choose client or standalone mode, or leave %1 as each "
     "unit has it. Nothing was sent.",
     "서버 모드인 장비에는 %1을(를) 설정할 수 없습니다. 클라이언트나 스탠드얼론 모드를 고르거나 %1은(는) "
     "장비마다 있는 그대로 두세요. 아무것도 보내지 않았습니다."},
    {MSG_PLAN_VALUE_REFUSED, "%1 cannot be %2. Correct it, then look at the plan again. Nothing was sent.",
     "%1은(는) %2(으)로 할 수 없습니다. 고친 뒤 계획을 다시 확인하세요. 아무것도 보내지 않았습니다."},
    {MSG_PLAN_ADDRESS_BEYOND_END,
     "%1: counting from %2 in steps of %3 runs past 255.255.255.255 before this unit. Choose a lower first "
     "address or a smaller step. Nothing was sent.",
     "%1: %2부터 %3씩 늘리면 이 장비 전에 255.255.255.255를 넘습니다. 첫 주소를 낮추거나 간격을 줄이세요. "
     "아무것도 보내지 않았습니다."},
    {MSG_PLAN_ADDRESS_DUPLICATE,
     "%1 %2 would be the address of more than one unit of the plan (also %3). Give the units a first "
     "address and a step so that each gets its own.",
     "%1 %2이(가) 계획의 여러 장비(%3 포함)에 주어집니다. 장비마다 다른 주소를 받도록 첫 주소와 간격을 "
     "정하세요."},
    {MSG_PLAN_ADDRESS_USED_BY_UNIT,
     "%1 %2 is already the address of another listed unit that is not selected. Choose another first "
     "address, or select that unit too.",
     "%1 %2은(는) 선택하지 않은 다른 목록 장비가 이미 쓰는 주소입니다. 다른 첫 주소를 고르거나 그 장비도 "
     "선택하세요."},
    {MSG_PLAN_ADDRESS_USED_BY_PC, "%1 %2 is this PC's own address. Choose another first address.",
     "%1 %2은(는) 이 PC의 주소입니다. 다른 첫 주소를 고르세요."},
    {MSG_PLAN_ADDRESS_OUTSIDE_ADAPTER,
     "%1 %2 is outside this PC's subnet (%3, mask %4): once the unit takes it, this PC cannot reach it "
     "until it is on that network. Continue only if the unit is meant for another network.",
     "%1 %2은(는) 이 PC의 서브넷(%3, 마스크 %4) 밖에 있어, 장비가 이 주소를 받으면 그 네트워크에 연결될 "
     "때까지 이 PC가 장비에 닿을 수 없습니다. 장비를 다른 네트워크에 둘 때만 계속하세요."},
    {MSG_PLAN_RECORD_INCOMPLETE,
     "This unit's stored answer is incomplete, so no settings can be built for it. Search again, then "
     "plan again. Nothing was sent.",
     "이 장비의 저장된 응답이 불완전하여 설정을 만들 수 없습니다. 다시 검색한 뒤 계획을 다시 세우세요. "
     "아무것도 보내지 않았습니다."},
    {STR_COMMISSION_MENU, "Con&figure selected units...", "선택한 장비 설정(&F)..."},
    {STR_COMMISSION_TITLE, "Configure %1 selected units (%2)", "선택한 장비 %1대 설정 (%2)"},
    {STR_COMMISSION_FIRST_IP, "First &IP address", "첫 &IP 주소"},
    {STR_COMMISSION_STEP, "S&tep", "간격(&T)"},
    {STR_COMMISSION_ORDER, "&Order", "순서(&O)"},
    {STR_COMMISSION_ORDER_LIST, "List order", "목록 순서"},
    {STR_COMMISSION_ORDER_MAC, "Sorted by MAC", "MAC 순서"},
    {STR_COMMISSION_NETMASK, "Subnet &mask", "서브넷 마스크(&M)"},
    {STR_COMMISSION_GATEWAY, "Gate&way", "게이트웨이(&W)"},
    {STR_COMMISSION_DHCP, "&DHCP", "&DHCP"},
    {STR_COMMISSION_ON, "On", "켜기"},
    {STR_COMMISSION_OFF, "Off", "끄기"},
    {STR_COMMISSION_RELAY1, "&Relay server address", "릴레이 서버 주소(&R)"},
    {STR_COMMISSION_PORT, "Relay server &port", "릴레이 서버 포트(&P)"},
    {STR_COMMISSION_MODE, "Mod&e", "모드(&E)"},
    {STR_COMMISSION_RELAY2, "Relay address &2", "두 번째 릴레이 주소(&2)"},
    {STR_COMMISSION_NAME, "&Name pattern", "이름 패턴(&N)"},
    {STR_COMMISSION_PASSWORD, "Device pa&ssword", "장비 비밀번호(&S)"},
    {STR_COMMISSION_SET_HINT, "Checked: every selected unit gets %1. Unchecked: each unit keeps its own.",
     "선택하면 선택한 모든 장비가 %1을(를) 받습니다. 선택하지 않으면 장비마다 있는 그대로 둡니다."},
    {STR_COMMISSION_PREVIEW, "Preview: one row per unit", "미리 보기: 장비마다 한 줄"},
    {STR_COMMISSION_COL_MAC, "MAC", "MAC"},
    {STR_COMMISSION_COL_CHANGES, "Changes", "변경"},
    {STR_COMMISSION_COL_PROBLEMS, "Problems", "문제"},
    {STR_COMMISSION_COL_STATE, "State", "상태"},
    {STR_COMMISSION_APPLY, "&Apply", "적용(&A)"},
    {STR_COMMISSION_STOP, "Stop sendin&g", "보내기 중지(&G)"},
    {STR_COMMISSION_CLOSE, "&Close", "닫기(&C)"},
    {STR_COMMISSION_SAVE_REPORT, "Sa&ve report...", "보고서 저장(&V)..."},
    {STR_COMMISSION_SITE, "Site name &for the report", "보고서에 쓸 현장 이름(&F)"},
    {STR_COMMISSION_OPEN_REPORT, "Open the report in the &browser once saved",
     "저장한 보고서를 브라우저로 열기(&B)"},
    {MSG_COMMISSION_WARNINGS, "Some units have warnings:\n%1\nSend the settings anyway?",
     "일부 장비에 경고가 있습니다:\n%1\n그래도 설정을 보낼까요?"},
    {MSG_COMMISSION_REFUSED,
     "%1 units cannot get these settings: their Problems column says why. Change the plan; Apply stays off "
     "until no unit is refused.",
     "장비 %1대는 이 설정을 받을 수 없습니다: 문제 칸에 이유가 있습니다. 계획을 고치세요. 거부되는 장비가 "
     "없을 때까지 적용할 수 없습니다."},
    {STR_COMMISSION_WAITING, "waiting", "대기"},
    {STR_COMMISSION_SENT, "sent", "보냄"},
    {STR_COMMISSION_CONFIRMED, "confirmed", "확인됨"},
    {STR_COMMISSION_NOT_CONFIRMED, "not confirmed", "확인 안 됨"},
    {STR_COMMISSION_WRONG_PASSWORD, "wrong password", "비밀번호 틀림"},
    {STR_COMMISSION_UNCHANGED, "unchanged", "변경 없음"},
    {STR_COMMISSION_NOT_SENT, "not sent", "보내지 않음"},
    {MSG_COMMISSION_PROGRESS, "%1 of %2 units have their result", "장비 %2대 중 %1대의 결과가 나왔습니다"},
    {MSG_COMMISSION_CANCELLED,
     "Stopped. These units already got their settings and are being checked: %1. %2 units were not sent "
     "anything; apply again to send to them.",
     "중지했습니다. 이미 설정을 받아 확인 중인 장비: %1. 장비 %2대에는 아무것도 보내지 않았습니다. 그 장비에 "
     "보내려면 다시 적용하세요."},
    {MSG_COMMISSION_DONE,
     "Done: %1 confirmed, %2 unchanged, %3 not confirmed, %4 wrong password, %5 not sent. Search again and "
     "apply to the units not confirmed.",
     "완료: 확인됨 %1, 변경 없음 %2, 확인 안 됨 %3, 비밀번호 틀림 %4, 보내지 않음 %5. 다시 검색하고 확인되지 "
     "않은 장비에 다시 적용하세요."},
    {MSG_COMMISSION_REPORT_SAVED, "Report saved to %1", "보고서를 %1에 저장했습니다"},
    {MSG_COMMISSION_REPORT_FAILED,
     "The report could not be written to %1: %2. Choose another folder, or free some space, and save again.",
     "보고서를 %1에 쓸 수 없습니다: %2. 다른 폴더를 고르거나 공간을 확보한 뒤 다시 저장하세요."},
    {STR_COMMISSION_REPORT_TITLE, "Commissioning report", "설치 보고서"},
    {STR_COMMISSION_TIME, "Date", "날짜"},
    {STR_COMMISSION_ADAPTER, "Adapter", "네트워크 어댑터"},
    {STR_COMMISSION_FAMILY, "Family", "장비 종류"},
    {STR_COMMISSION_CHANGED, "changed", "변경됨"},
    {STR_COMMISSION_HTML_FILTER, "Printable report (*.html)", "인쇄용 보고서 (*.html)"},
    {STR_COMPARE_SAVED, "Compare with a saved list...", "저장한 목록과 비교..."},
    {STR_COMPARE_FILTER, "Saved lists (*.json *.csv)", "저장한 목록 (*.json *.csv)"},
    {MSG_COMPARE_NEW, "New: not in the saved list.", "새 장비: 저장한 목록에 없습니다."},
    {MSG_COMPARE_CHANGED, "Changed since the saved list:\n%1", "저장한 목록 이후 바뀜:\n%1"},
    {STR_COMPARE_NO_VALUE, "(none)", "(없음)"},
    {MSG_COMPARE_FAILED, "%1 cannot be compared with the list: %2",
     "%1 을(를) 목록과 비교할 수 없습니다: %2"},
    {STR_MISSING_TITLE, "Units missing since the saved list", "저장한 목록 이후 없어진 장비"},
    {STR_MISSING_HEADING, "%1 of the %2 saved %3 units did not answer this search:",
     "저장한 %3 장비 %2대 중 %1대가 이번 검색에 응답하지 않았습니다:"},
    {MSG_COMPARE_DONE, "Compared with %1: %2 new, %3 missing, %4 changed.",
     "%1 과(와) 비교: 새 장비 %2, 없어진 장비 %3, 바뀐 장비 %4."},
    {MSG_INV_EMPTY, "it holds no list of units. Choose a file the list's export or 'orvanta list' wrote.",
     "장비 목록이 없습니다. 목록 내보내기나 'orvanta list' 로 쓴 파일을 고르세요."},
    {MSG_INV_SYNTAX,
     "line %1, column %2 is not well-formed JSON. Export the list again, or mend the file there.",
     "%1번째 줄 %2번째 칸이 올바른 JSON이 아닙니다. 목록을 다시 내보내거나 그 곳을 고치세요."},
    {MSG_INV_NOT_LIST,
     "line %1: a list of units is a JSON array of objects, one per unit. Choose an exported list.",
     "%1번째 줄: 장비 목록은 장비마다 객체 하나인 JSON 배열입니다. 내보낸 목록을 고르세요."},
    {MSG_INV_NOT_TEXT, "line %1: the field %2 holds a list or an object, not a value. Give it one value.",
     "%1번째 줄: %2 필드에 값이 아닌 목록이나 객체가 있습니다. 값 하나를 주세요."},
    {MSG_INV_NO_KEY, "line %1: the unit has no %2. Add it, then compare again.",
     "%1번째 줄: 장비에 %2 이(가) 없습니다. 넣은 뒤 다시 비교하세요."},
    {MSG_INV_BAD_VALUE, "line %1: '%2' is not a %3. Mend it, then compare again.",
     "%1번째 줄: '%2' 은(는) 올바른 %3 이(가) 아닙니다. 고친 뒤 다시 비교하세요."},
    {MSG_INV_TWICE, "line %1: the unit %2 is listed a second time. Keep one of them.",
     "%1번째 줄: 장비 %2 이(가) 두 번 있습니다. 하나만 남기세요."},
    {MSG_INV_CELL_COUNT, "line %1 has more or fewer cells than the header line. Mend that line.",
     "%1번째 줄의 칸 수가 머리 줄과 다릅니다. 그 줄을 고치세요."},
    {MSG_INV_UNCLOSED_QUOTE, "line %1: a quoted cell never closes. Add the closing quote.",
     "%1번째 줄: 따옴표로 시작한 칸이 닫히지 않습니다. 닫는 따옴표를 넣으세요."},
    {STR_MISSING_LIST, "Missing units", "없어진 장비"},
    {MSG_INV_TOO_LONG,
     "it is longer than %1 MiB, far longer than any list of units. Choose an exported list.",
     "%1 MiB 보다 깁니다. 장비 목록은 훨씬 짧습니다. 내보낸 목록을 고르세요."},
};

} // namespace

// For callers that want whatever language the interface uses now. The language is asked for on
// each call and not stored here, so a QString fetched earlier keeps its old language and must be
// loaded again after a change. This matters for texts nested in others: SetAsideBrokenSettings
// loads the reason, such as STR_SETTINGS_NOT_INI, when it finds the problem, but the sentence
// around it is loaded only in ProblemText. A language change between the two would mix both
// languages in one message.
QString LoadString(MessageId id) {
    return LoadString(id, CurrentUiLanguage());
}

// Gives the text for an explicit language, whatever the interface uses. Only UiLanguage::Korean
// selects the Korean column directly; any other value takes the English one when the row has it.
// So MSG_ONE_UNIT gives "1 unit" for English, while MSG_SOCKET4_FAILED gives its Korean text for
// both. The text is returned as written, with placeholders, & marks and even the trailing space of
// MSG_PASSWORDS_DIFFER intact. Nor does it know about counts: a caller with one unit has to ask
// for MSG_ONE_UNIT itself, since MSG_UNITS filled with 1 would read "1 units".
QString LoadString(MessageId id, UiLanguage language) {
    // A plain scan from the first row, so the rows need no sorting by id and a new one can go
    // anywhere in the table. The cost grows with the table, a few hundred integer-like comparisons
    // at worst for an id near the end or one without a row, which is small for texts meant for
    // people. Replacing it with a binary search would first require the rows to be ordered by id,
    // which nothing here enforces.
    for (const StringEntry& entry : STRING_TABLE) {
        // Compares ids only; the language plays no part in finding the row. Once the id matches,
        // the function returns from that row whatever its texts hold, so a later row cannot supply
        // a language that this one lacks.
        if (entry.id != id)
            continue;
        // A text that exists only in Korean is shown in Korean under either language.
        const char* text = language == UiLanguage::Korean || !entry.english ? entry.korean : entry.english;
        // The literals are UTF-8 bytes and have to be decoded as such: the ™ in "Orvanta PX™"
        // takes three bytes but becomes one character, and each Hangul syllable likewise. Reading
        // them as Latin-1 would show three wrong characters for each. The result owns its own copy
        // of the text, so a caller may fill or edit it without touching the table. For example,
        // ProblemText loads MSG_SETTINGS_SET_ASIDE and puts the reason in %1 and the new file name
        // in %2, whereas MSG_SETTINGS_UNUSABLE expects the path in %1 and the reason in %2.
        return QString::fromUtf8(text);
    }
    // Reached when no row has the id. The empty result is not reported as an error, so a new id
    // added without a row shows up as a blank message or label. Its arguments vanish with it:
    // ProblemText would call arg on a text without placeholders, which leaves it empty and only
    // makes Qt log a warning. MSG_NONE has no row either, so a SettingsProblem that reports
    // nothing gives an empty text here; callers tell that case by the id and not by the text.
    return {};
}

} // namespace orv
