/*
 * Turns a text id into a finished English or Korean message for the command line tool. A caller
 * hands Tr an id and its arguments; Tr passes each argument through PrintableText, finds the id's
 * row in the constant table TEXTS, takes that row's string for the language, and lets Fill put the
 * arguments at the marks %1 to %9. Cleaning comes before filling, so the line breaks and columns
 * written into the table's own texts are left as they are. The shorter Tr only adds the current
 * interface language. Nothing here is kept between calls, so the functions can be called in any
 * order.
 */
#include "cli/cli_texts.h"

#include "core/printable_text.h"

#include <array>
#include <utility>

namespace orv::cli {

namespace {

// One message in both languages. A row is found by its id and not by its position, so the rows of
// TEXTS need not follow the order of the Text enumeration and a new row can go anywhere in the
// table. The compiler does not notice a Text value that has no row; that shows only at run time,
// as an empty message. Adding a value to Text therefore means adding its row here as well.
struct Entry {
    // The key Tr searches for, which has to be unique in the table: the search stops at the first
    // match, so a second row with the same id would compile and then never be printed. Messages
    // with the same wording still have ids of their own. PlanFileError, ProblemLine,
    // ApplyUnitChanges and DiffFileError are each "%1: %2", and one of them can be reworded
    // without changing the output of the others.
    Text id;
    // Printed for every language value other than Korean, which makes it the fallback. The numbers
    // in its marks are a contract with the callers: %1 is the first argument, %2 the second.
    // Neighbouring literals are joined with nothing between them, so a space at a break must stand
    // inside the quotes; in NoneAnsweredHint the first piece ends in "replies to " for that
    // reason, and without the space the output would read "toports". The pointer refers to a
    // string literal, so it stays valid for the whole run.
    const char* english;
    // Takes the same arguments as the English text, because a caller passes one list whatever the
    // language. The marks may stand in another order but must keep their numbers: ApplyRefused
    // with "3" and "10" gives "3 of 10 rows" in English, while the Korean text names %2 first and
    // gives "10줄 중 3줄". Rows such as NoSuchAdapter write both forms of a particle, as in 이(가),
    // since the right one depends on the last sound of a word known only at run time. Leaving this
    // member out of a row would make it null, and Tr would then build a string_view from a null
    // pointer, which is undefined.
    const char* korean;
};

// UTF-8, exactly as printed.
constexpr Entry TEXTS[] = {
    {Text::Usage,
     "Usage: orvanta COMMAND [OPTIONS]\n"
     "Find, inspect and configure Orvanta units on the local network segment.\n"
     "\n"
     "Commands:\n"
     "  list            every unit that answers, with its settings\n"
     "  show MAC        one unit's settings\n"
     "  set MAC FIELD=VALUE...   change a unit's settings, then check that it took them\n"
     "  passwd MAC      change a device's password\n"
     "  plan --family F [VALUES]   a plan of addresses and names for a family's units\n"
     "  apply PLAN      send a plan to its units, then check that each took it\n"
     "  diff SAVED [OTHER]   what is new, missing or changed since a saved list\n"
     "  adapters        the adapters --adapter can name\n"
     "\n"
     "  orvanta help [COMMAND]   this text, or a command's options (also -h, --help)\n"
     "  orvanta --version        the version (also -V)\n"
     "\n"
     "Families, as the window's buttons name them: relay = Orvanta RL Server,\n"
     "ub = Orvanta PX RL, ub2 = Orvanta PX SMS, ub3 = Orvanta PX™ 2.\n"
     "\n"
     "Exit status: 0 done, 1 usage error (also a malformed value), 2 unit not found,\n"
     "3 check failed or refused, nothing sent (also a value no unit can take), 4 not\n"
     "confirmed by the unit, 5 network error, 6 diff found differences.\n",
     "사용법: orvanta 명령 [옵션]\n"
     "로컬 네트워크의 Orvanta 장비를 찾고, 설정을 보고, 바꿉니다.\n"
     "\n"
     "명령:\n"
     "  list            응답한 모든 장비와 설정\n"
     "  show MAC        장비 하나의 설정\n"
     "  set MAC 필드=값...   장비 설정을 바꾸고 적용되었는지 확인\n"
     "  passwd MAC      장비 비밀번호 변경\n"
     "  plan --family 종류 [값]   한 종류 장비들의 주소와 이름 계획\n"
     "  apply 계획      계획을 장비들에 보내고 각 장비가 받았는지 확인\n"
     "  diff 저장목록 [다른목록]   저장한 목록 이후 새 장비, 없어진 장비, 바뀐 장비\n"
     "  adapters        --adapter 에 줄 수 있는 어댑터\n"
     "\n"
     "  orvanta help [명령]      이 설명 또는 명령의 옵션 (-h, --help 도 같음)\n"
     "  orvanta --version        버전 (-V 도 같음)\n"
     "\n"
     "장비 종류 (창의 버튼 이름): relay = Orvanta RL™ 서버, ub = Orvanta PX™,\n"
     "ub2 = Orvanta PX™ SMS, ub3 = Orvanta PX™ 2.\n"
     "\n"
     "종료 상태: 0 완료, 1 사용법 오류 (형식이 틀린 값 포함), 2 장비 없음,\n"
     "3 검사 실패 또는 거부, 보내지 않음 (장비가 가질 수 없는 값 포함),\n"
     "4 장비가 확인해 주지 않음, 5 네트워크 오류, 6 diff 가 차이를 찾음.\n"},
    {Text::HelpList,
     "Usage: orvanta list [OPTIONS]\n"
     "Searches the segment and prints every unit that answered. The table shows the\n"
     "fields every family shares (family, mac, ip, netmask, gateway, dhcp, name) and the\n"
     "relay address and port; JSON and CSV have every field. How many units answered,\n"
     "per family, goes to standard error.\n"
     "\n"
     "  --family relay|ub|ub2|ub3|all   families to search (default all; several as\n"
     "                     ub,ub3): relay =\n"
     "                     Orvanta RL Server, ub = Orvanta PX RL, ub2 = Orvanta PX SMS,\n"
     "                     ub3 = Orvanta PX™ 2\n"
     "  --adapter ADDRESS|INTERFACE|all  adapter to search on (default: the one the\n"
     "                                   window program uses, else all)\n"
     "  --wait MS          how long to collect answers (default 1500)\n"
     "  --retries N        send the search N times, about 100 ms apart (default 3)\n"
     "  --format table|json|csv         output (default table)\n"
     "  --wide             every field in the table\n"
     "  --columns a,b,c    these fields, in this order (any format); the names are\n"
     "                     those of the JSON output, and adapter\n"
     "  --expect N         exit 2 when fewer than N units answered\n",
     "사용법: orvanta list [옵션]\n"
     "네트워크를 검색해 응답한 모든 장비를 출력합니다. 표에는 모든 종류에 있는 필드\n"
     "(family, mac, ip, netmask, gateway, dhcp, name)와 중계서버 주소와 포트를 보여 주고,\n"
     "JSON과 CSV에는 모든 필드가 있습니다. 종류별로 응답한 장비 수는 표준 오류로 나갑니다.\n"
     "\n"
     "  --family relay|ub|ub2|ub3|all   검색할 장비 종류 (기본 all, 여럿은 ub,ub3\n"
     "                     처럼): relay =\n"
     "                     Orvanta RL™ 서버, ub = Orvanta PX™, ub2 = Orvanta PX™ SMS,\n"
     "                     ub3 = Orvanta PX™ 2\n"
     "  --adapter 주소|인터페이스|all    검색할 어댑터 (기본: 창 프로그램이 쓰는\n"
     "                                   어댑터, 없으면 all)\n"
     "  --wait MS          응답을 기다리는 시간 (기본 1500)\n"
     "  --retries N        검색을 약 100 ms 간격으로 N번 보냄 (기본 3)\n"
     "  --format table|json|csv         출력 형식 (기본 table)\n"
     "  --wide             표에 모든 필드\n"
     "  --columns a,b,c    이 필드들을 이 순서로 (모든 형식); 이름은 JSON 출력의\n"
     "                     이름과 adapter\n"
     "  --expect N         응답한 장비가 N대보다 적으면 종료 상태 2\n"},
    {Text::HelpShow,
     "Usage: orvanta show MAC [OPTIONS]\n"
     "Searches the segment and prints the settings of the unit with this MAC address.\n"
     "Every unit that answers with the MAC is shown, each with its family and adapter.\n"
     "Options as for list: --family, --adapter, --wait, --retries, --format.\n",
     "사용법: orvanta show MAC [옵션]\n"
     "네트워크를 검색해 이 MAC 주소 장비의 설정을 출력합니다.\n"
     "이 MAC으로 응답한 장비를 모두, 장비 종류와 어댑터와 함께 보여 줍니다.\n"
     "옵션은 list와 같습니다: --family, --adapter, --wait, --retries, --format.\n"},
    {Text::HelpSet,
     "Usage: orvanta set MAC FIELD=VALUE... [OPTIONS]\n"
     "       orvanta set MAC --from FILE [FIELD=VALUE...] [OPTIONS]\n"
     "Starts from what the unit reports, applies the changes, runs the window's checks,\n"
     "sends the settings, waits and searches again to confirm them.\n"
     "\n"
     "Fields: ip netmask gateway dhcp (all); name relay1 port mode (ub, ub3);\n"
     "relay1 relay2 port (ub2); ap ap-auth ap-ssid ap-password sta sta-auth sta-ssid\n"
     "sta-password sta-ip sta-netmask sta-gateway sta-dhcp (ub3).\n"
     "Flags take 1/0 (on/off), mode client|standalone|server, auth WPA2|WPA|WEP|NONE.\n"
     "Passwords never go on the command line: give ap-password=- or sta-password=-.\n"
     "An address that is not four numbers from 0 to 255 exits 1. These exit 3: a port\n"
     "that is not 1 to 65535 in digits and, with DHCP off, a mask with gaps, an address\n"
     "no unit can use (0.0.0.0, 255.255.255.255, 127.x.x.x, 224.0.0.0 and above, the\n"
     "subnet's network or broadcast address) and, unless --force, a gateway outside\n"
     "the subnet. Nothing is sent then.\n"
     "When the MAC answers in more than one family or on more than one adapter, nothing\n"
     "is sent (exit 3): pick the unit with --family and --adapter.\n"
     "\n"
     "  --from FILE        settings from 'orvanta show --format json' of another unit\n"
     "                     (MAC, IP address, name, station address and MAC and Wi-Fi\n"
     "                     passwords are never copied)\n"
     "  --dry-run          print the datagram as hex (passwords as **), send nothing\n"
     "  --force            send even to a MAC that gave two different answers in one\n"
     "                     family on one adapter, to a MAC no single unit can own\n"
     "                     (zero, broadcast, multicast), or with a gateway outside the\n"
     "                     subnet; it never chooses between families or adapters\n"
     "  --confirm-wait MS  how long the unit may take to report what was sent; it is\n"
     "                     searched for every 0.5 s from 1 s after the send (default 5000)\n"
     "  --password-stdin   read passwords from standard input, one line each: device\n"
     "                     password, then AP, then STA password\n"
     "  --family, --adapter, --wait, --retries as for list\n",
     "사용법: orvanta set MAC 필드=값... [옵션]\n"
     "       orvanta set MAC --from 파일 [필드=값...] [옵션]\n"
     "장비가 보고한 설정에 변경을 적용하고, 창 프로그램과 같은 검사를 거쳐 보낸 뒤,\n"
     "기다렸다가 다시 검색해 적용되었는지 확인합니다.\n"
     "\n"
     "필드: ip netmask gateway dhcp (전체); name relay1 port mode (ub, ub3);\n"
     "relay1 relay2 port (ub2); ap ap-auth ap-ssid ap-password sta sta-auth sta-ssid\n"
     "sta-password sta-ip sta-netmask sta-gateway sta-dhcp (ub3).\n"
     "켜기/끄기는 1/0 (on/off), mode는 client|standalone|server, auth는 WPA2|WPA|WEP|NONE.\n"
     "비밀번호는 명령줄에 쓰지 않습니다: ap-password=- 또는 sta-password=- 로 주세요.\n"
     "0부터 255까지의 숫자 넷이 아닌 주소는 종료 상태 1입니다. 다음은 종료 상태 3입니다:\n"
     "1부터 65535까지의 숫자가 아닌 포트, 그리고 DHCP가 꺼져 있을 때 틈이 있는 마스크,\n"
     "장비가 쓸 수 없는 주소 (0.0.0.0, 255.255.255.255, 127.x.x.x, 224.0.0.0 이상,\n"
     "서브넷의 네트워크 또는 브로드캐스트 주소), --force 가 없을 때 서브넷 밖의\n"
     "게이트웨이. 이때는 아무것도 보내지 않습니다.\n"
     "MAC이 여러 장비 종류나 여러 어댑터에서 응답하면 보내지 않습니다 (종료 상태 3):\n"
     "--family 와 --adapter 로 장비를 고르세요.\n"
     "\n"
     "  --from 파일        다른 장비의 'orvanta show --format json' 결과에서 설정을 가져옴\n"
     "                     (MAC, IP 주소, 이름, STA 주소와 MAC, Wi-Fi 비밀번호는 복사 안 함)\n"
     "  --dry-run          데이터그램을 16진수로 출력 (비밀번호는 **), 보내지 않음\n"
     "  --force            한 어댑터의 한 장비 종류에서 서로 다른 응답 2개가 온 MAC,\n"
     "                     장비 한 대가 가질 수 없는 MAC (0, 브로드캐스트, 멀티캐스트),\n"
     "                     서브넷 밖의 게이트웨이에도 보냄. 장비 종류나 어댑터는 고르지 않음\n"
     "  --confirm-wait MS  장비가 보낸 값을 알려 올 때까지 기다리는 시간. 보낸 뒤 1초부터\n"
     "                     0.5초마다 다시 검색함 (기본 5000)\n"
     "  --password-stdin   표준 입력에서 한 줄씩 비밀번호를 읽음: 장비 비밀번호,\n"
     "                     AP, STA 비밀번호 순서\n"
     "  --family, --adapter, --wait, --retries 는 list와 같음\n"},
    {Text::HelpPasswd,
     "Usage: orvanta passwd MAC [OPTIONS]\n"
     "Changes the password of a ub, ub2 or ub3 device. Asks for the current and the new\n"
     "password without echo (the new one twice).\n"
     "\n"
     "  --password-stdin   read the current and the new password from standard input,\n"
     "                     one line each\n"
     "  --dry-run, --force, --confirm-wait, --family, --adapter, --wait, --retries as for set\n",
     "사용법: orvanta passwd MAC [옵션]\n"
     "ub, ub2, ub3 장비의 비밀번호를 바꿉니다. 현재 비밀번호와 새 비밀번호(두 번)를\n"
     "화면에 보이지 않게 묻습니다.\n"
     "\n"
     "  --password-stdin   표준 입력에서 현재 비밀번호와 새 비밀번호를 한 줄씩 읽음\n"
     "  --dry-run, --force, --confirm-wait, --family, --adapter, --wait, --retries 는 set과 같음\n"},
    {Text::UnknownCommand, "unknown command '%1'. Run 'orvanta --help' for the commands.",
     "알 수 없는 명령 '%1'. 명령 목록은 'orvanta --help'를 보세요."},
    {Text::UnknownOption, "unknown option '%1'. Run with --help for the options.",
     "알 수 없는 옵션 '%1'. 옵션 목록은 --help를 보세요."},
    {Text::OptionNeedsValue, "%1 needs a value.", "%1 에 값이 필요합니다."},
    {Text::BadOptionValue, "'%1' is not a valid value for %2 (%3).",
     "'%1'은(는) %2 에 쓸 수 없는 값입니다 (%3)."},
    {Text::MissingMac, "orvanta %1 needs the unit's MAC address, e.g. 00:1a:2b:3c:4d:5e.",
     "orvanta %1 에는 장비의 MAC 주소가 필요합니다. 예: 00:1a:2b:3c:4d:5e"},
    {Text::BadMac, "'%1' is not a MAC address; write it as 00:1a:2b:3c:4d:5e.",
     "'%1'은(는) MAC 주소가 아닙니다. 00:1a:2b:3c:4d:5e 형식으로 쓰세요."},
    {Text::ExtraArgument, "unexpected argument '%1'.", "예상하지 못한 인수 '%1'."},
    {Text::NoChanges, "give the fields to change as FIELD=VALUE, or --from FILE.",
     "바꿀 필드를 필드=값 으로 주거나 --from 파일 을 주세요."},
    {Text::NoSuchAdapter, "no network adapter '%1'. Adapters: %2",
     "네트워크 어댑터 '%1'이(가) 없습니다. 어댑터: %2"},
    {Text::NoAdapters, "no network adapter with an IPv4 address: connect one, then try again.",
     "IPv4 주소가 있는 네트워크 어댑터가 없습니다. 연결한 뒤 다시 시도하세요."},
    {Text::AdapterQueryFailed, "the network adapters could not be listed.",
     "네트워크 어댑터 목록을 읽지 못했습니다."},
    {Text::PortTaken, "UDP port %1 on %2 cannot be used: %3.", "%2 의 UDP 포트 %1을(를) 쓸 수 없습니다: %3."},
    {Text::PortTakenByWindow,
     "The window program OrvantaDetector is running and holds the units' ports: close it, or use it instead.",
     "창 프로그램 OrvantaDetector가 실행 중이라 포트를 쓰고 있습니다. 닫거나 창 프로그램을 쓰세요."},
    {Text::PortTakenMaybeWindow,
     "Another program holds it (the window program OrvantaDetector may): close it, then try again.",
     "다른 프로그램(창 프로그램 OrvantaDetector일 수 있음)이 쓰고 있습니다. 닫은 뒤 다시 시도하세요."},
    {Text::UnitNotFound, "no unit with MAC %1 answered (families: %2; adapters: %3).",
     "MAC %1 장비가 응답하지 않았습니다 (종류: %2, 어댑터: %3)."},
    {Text::NoneAnswered, "no unit answered (families: %1; adapters: %2).",
     "응답한 장비가 없습니다 (종류: %1, 어댑터: %2)."},
    {Text::NoneAnsweredHint,
     "Check: the right adapter (--adapter), units on this segment, no firewall dropping UDP replies to "
     "ports 2057/4714/4724/4734, no VPN taking the traffic; or wait longer (--wait).",
     "확인하세요: 올바른 어댑터(--adapter), 같은 네트워크 구간의 장비, UDP 2057/4714/4724/4734 포트 응답을 "
     "막는 방화벽이나 VPN이 없는지; 또는 더 오래 기다리기(--wait)."},
    {Text::TwoAnswersForce, "Nothing was sent. Use --force to send to this MAC address anyway.",
     "아무것도 보내지 않았습니다. 그래도 보내려면 --force 를 쓰세요."},
    {Text::UnknownField, "unknown field '%1'. Fields: %2", "알 수 없는 필드 '%1'. 필드: %2"},
    {Text::FieldNotForFamily, "%1 cannot be set on a %2 unit. Nothing was sent.",
     "%2 장비에는 %1 을(를) 설정할 수 없습니다. 아무것도 보내지 않았습니다."},
    {Text::FieldReadOnly, "%1 is reported by the unit and cannot be set. Nothing was sent.",
     "%1 은(는) 장비가 보고하는 값이라 설정할 수 없습니다. 아무것도 보내지 않았습니다."},
    {Text::FieldOffWhileDhcp, "%1 cannot be set while DHCP is on (give dhcp=0 as well). Nothing was sent.",
     "DHCP가 켜져 있으면 %1 을(를) 설정할 수 없습니다 (dhcp=0 도 주세요). 아무것도 보내지 않았습니다."},
    {Text::FieldOffInServerMode, "%1 cannot be set in server mode. Nothing was sent.",
     "서버 모드에서는 %1 을(를) 설정할 수 없습니다. 아무것도 보내지 않았습니다."},
    {Text::FieldOffWithoutWifi, "%1 cannot be set: the unit reports no Wi-Fi. Nothing was sent.",
     "장비에 Wi-Fi가 없어 %1 을(를) 설정할 수 없습니다. 아무것도 보내지 않았습니다."},
    {Text::FieldOffWithoutStation,
     "%1 cannot be set while STA mode is off (give sta=1 as well). Nothing was sent.",
     "STA 모드가 꺼져 있으면 %1 을(를) 설정할 수 없습니다 (sta=1 도 주세요). 아무것도 보내지 않았습니다."},
    {Text::FieldOffWhileStaDhcp,
     "%1 cannot be set while STA DHCP is on (give sta-dhcp=0 as well). Nothing was sent.",
     "STA DHCP가 켜져 있으면 %1 을(를) 설정할 수 없습니다 (sta-dhcp=0 도 주세요). 아무것도 보내지 "
     "않았습니다."},
    {Text::BadFieldValue, "'%1' is not a valid value for %2 (%3). Nothing was sent.",
     "'%1'은(는) %2 에 쓸 수 없는 값입니다 (%3). 아무것도 보내지 않았습니다."},
    {Text::SecretOnCommandLine,
     "%1 is a password: give %1=- and type it when asked (or use --password-stdin), so it never shows in "
     "the process list.",
     "%1 은(는) 비밀번호입니다. 프로세스 목록에 보이지 않도록 %1=- 로 주고 물을 때 입력하세요 "
     "(또는 --password-stdin)."},
    {Text::FieldCut, "warning: %1 is longer than %2 bytes; the unit gets '%3'.",
     "경고: %1 이(가) %2 바이트보다 깁니다. 장비에는 '%3'(으)로 보냅니다."},
    {Text::SecretCut, "warning: %1 is longer than %2 bytes; the unit gets the first %2.",
     "경고: %1 이(가) %2 바이트보다 깁니다. 장비에는 앞의 %2 바이트만 보냅니다."},
    {Text::NoTerminal, "no terminal to ask for the %1: use --password-stdin.",
     "%1 을(를) 물어볼 터미널이 없습니다. --password-stdin 을 쓰세요."},
    {Text::StdinEnded, "standard input ended before the %1.", "%1 을(를) 읽기 전에 표준 입력이 끝났습니다."},
    {Text::PromptDevicePassword, "device password", "장비 비밀번호"},
    {Text::PromptApPassword, "AP password", "AP 비밀번호"},
    {Text::PromptStaPassword, "STA password", "STA 비밀번호"},
    {Text::PromptCurrentPassword, "current password", "현재 비밀번호"},
    {Text::PromptNewPassword, "new password", "새 비밀번호"},
    {Text::PromptRetype, "new password again", "새 비밀번호 확인"},
    {Text::DryRun, "Dry run: nothing was sent.", "시험 실행: 아무것도 보내지 않았습니다."},
    {Text::DryRunMasked, "Password bytes show as **.", "비밀번호 바이트는 ** 로 표시합니다."},
    {Text::Changes, "Changes: %1", "변경: %1"},
    {Text::SentWaiting, "Sent to %1, waiting for the unit (%2 s)",
     "%1 에 보냈습니다. 장비를 기다리는 중 (%2초)"},
    {Text::Confirmed, "%1 now reports the new settings", "%1 이(가) 새 설정을 보고합니다"},
    {Text::NotConfirmed, "%1 did not come back with the new settings: %2",
     "%1 이(가) 새 설정으로 돌아오지 않았습니다: %2"},
    {Text::NotFoundAfterSave, "%1 did not answer the search after the save.",
     "%1 이(가) 저장 후 검색에 응답하지 않았습니다."},
    {Text::FromFileError, "--from %1: %2", "--from %1: %2"},
    {Text::FromFileNotObject, "expected the output of 'orvanta show --format json' (one unit).",
     "'orvanta show --format json' 의 결과(장비 하나)가 필요합니다."},
    {Text::NoDeviceFamily, "%1 is a relay server; only ub, ub2 and ub3 devices have a password.",
     "%1 은(는) 중계서버입니다. 비밀번호는 ub, ub2, ub3 장비에만 있습니다."},
    {Text::SeveralUnits, "%1 answered %2 times, as more than one unit:",
     "%1 주소로 %2개의 응답이 왔습니다. 장비가 둘 이상입니다:"},
    {Text::AnswerLine, "  %1 (--family %2) on adapter %3, IP address %4",
     "  %1 (--family %2), 어댑터 %3, IP 주소 %4"},
    {Text::PickOneUnit,
     "Nothing was sent. Name the one unit meant with --family and, where it answered on more than one "
     "adapter, --adapter (--force does not choose between them).",
     "아무것도 보내지 않았습니다. --family 로, 어댑터가 둘 이상이면 --adapter 로도 보낼 장비 하나를 "
     "고르세요 (--force 로는 고를 수 없습니다)."},
    {Text::AnswerHeading, "%1 (--family %2) on adapter %3:", "%1 (--family %2), 어댑터 %3:"},
    {Text::OddMac,
     "%1 is not a MAC address a single unit can own (all zeros, broadcast or multicast): the unit is "
     "misconfigured, or the answer is forged.",
     "%1 은(는) 장비 한 대가 가질 수 있는 MAC 주소가 아닙니다 (모두 0, 브로드캐스트 또는 멀티캐스트). "
     "장비 설정이 잘못되었거나 위조된 응답입니다."},
    {Text::GatewayOutside, "%1 %2 is outside the subnet of %3 with mask %4, so the unit may not reach it.",
     "%1 %2은(는) %3(마스크 %4)의 서브넷 밖에 있어 장비가 닿지 못할 수 있습니다."},
    {Text::ForceToSend, "Nothing was sent. Add --force to send it anyway.",
     "아무것도 보내지 않았습니다. 그래도 보내려면 --force 를 붙이세요."},
    {Text::FromFileTooLong,
     "it is longer than %1 bytes (1 MiB), the most a unit's settings take. Give the file that "
     "'orvanta show MAC --format json' wrote.",
     "%1바이트(1 MiB)보다 깁니다. 장비 설정은 그보다 짧습니다. 'orvanta show MAC --format json' 이 쓴 "
     "파일을 주세요."},
    {Text::FromFileSilent,
     "nothing came from it for %1 s. Give a file, or start what writes to it before orvanta.",
     "%1초 동안 아무것도 오지 않았습니다. 파일을 주거나, 그곳에 쓰는 프로그램을 orvanta 보다 먼저 "
     "시작하세요."},
    {Text::FromFileCannotRead, "it cannot be read (%1). Check its name and that you may read it.",
     "읽을 수 없습니다(%1). 이름과 읽기 권한을 확인하세요."},
    {Text::RepliesLost,
     "%1 answers (--family %2, adapter %3) were lost: this PC's receive buffer was full, so the list "
     "may lack units. Search again, or raise net.core.rmem_max (e.g. sysctl -w "
     "net.core.rmem_max=4194304).",
     "응답 %1개(--family %2, 어댑터 %3)를 잃었습니다. 이 PC의 수신 버퍼가 가득 차서 목록에 빠진 장비가 "
     "있을 수 있습니다. 다시 검색하거나 net.core.rmem_max 를 늘리세요 (예: sysctl -w "
     "net.core.rmem_max=4194304)."},
    {Text::HelpPlan,
     "Usage: orvanta plan --family FAMILY [VALUES] [OPTIONS]\n"
     "Searches the family's units and writes the plan the window's \"Configure selected\n"
     "units\" would make for all of them: one row per unit, its mac, family, adapter and\n"
     "the values it gets, under the names 'orvanta show' prints. Review or edit it, then\n"
     "give it to 'orvanta apply'. Problems go to standard error; a plan a single save\n"
     "would refuse is not written (exit 3), warnings are written with it.\n"
     "\n"
     "  --first-ip ADDRESS the first unit's address; the others follow by --step\n"
     "  --step N           between two units' addresses (default 1)\n"
     "  --order list|mac   the units in the order they answered, or by MAC (default list)\n"
     "  --netmask, --gateway ADDRESS, --dhcp 0|1, --relay ADDRESS (relay1), --port N,\n"
     "  --mode client|standalone|server, --relay2 ADDRESS (ub2)\n"
     "  --name PATTERN     {n} the unit's number, {n:02} zero-padded, {mac}, {ip}\n"
     "  --format csv|json  the plan's format (default csv)\n"
     "  --adapter, --wait, --retries as for list\n"
     "A value not given stays as each unit has it.\n",
     "사용법: orvanta plan --family 종류 [값] [옵션]\n"
     "이 종류의 장비를 검색해, 창의 \"선택한 장비 설정\"이 모든 장비에 대해 만들 계획을\n"
     "출력합니다: 장비마다 한 줄, mac, family, adapter 와 받을 값 ('orvanta show' 의\n"
     "필드 이름). 검토하거나 고친 뒤 'orvanta apply' 에 주세요. 문제는 표준 오류로\n"
     "출력합니다. 한 대씩 저장할 때 거부될 계획은 쓰지 않고 (종료 상태 3), 경고는\n"
     "계획과 함께 씁니다.\n"
     "\n"
     "  --first-ip 주소    첫 장비의 주소. 나머지는 --step 간격으로 이어짐\n"
     "  --step N           장비 사이의 주소 간격 (기본 1)\n"
     "  --order list|mac   응답한 순서 또는 MAC 순서 (기본 list)\n"
     "  --netmask, --gateway 주소, --dhcp 0|1, --relay 주소 (relay1), --port N,\n"
     "  --mode client|standalone|server, --relay2 주소 (ub2)\n"
     "  --name 패턴        {n} 장비 번호, {n:02} 0으로 채운 번호, {mac}, {ip}\n"
     "  --format csv|json  계획 형식 (기본 csv)\n"
     "  --adapter, --wait, --retries 는 list와 같음\n"
     "주지 않은 값은 장비마다 지금 값 그대로 둡니다.\n"},
    {Text::HelpApply,
     "Usage: orvanta apply PLAN [OPTIONS]\n"
     "Sends each unit of the plan (a file from 'orvanta plan', CSV or JSON, or - for\n"
     "standard input) its values, one after another, then searches until each one\n"
     "reports them. Every row is checked first: a MAC not found (exit 2), a MAC that\n"
     "answers more than once, a value a single save would refuse or two units on one\n"
     "address (exit 3) sends nothing, and every problem is printed. A unit that already\n"
     "has its values is unchanged and gets nothing; so does a device the password does\n"
     "not open. Prints per unit its MAC, its changes and its state; exit 0 when every\n"
     "unit is confirmed or unchanged, 4 when some are not.\n"
     "\n"
     "  --skip-missing     send to the units found; report the rows not found\n"
     "  --force            apply despite warnings (an address outside this PC's subnet,\n"
     "                     a gateway outside the unit's subnet)\n"
     "  --dry-run          print each unit's changes and its datagram as hex (passwords\n"
     "                     as **), send nothing; with --format json or csv the result\n"
     "                     as it stands, a unit that would be sent as waiting\n"
     "  --password-stdin   read the devices' password (one for all) from standard input\n"
     "  --confirm-wait MS  how long the units may take to report what was sent, after\n"
     "                     the last send (default 5000)\n"
     "  --format table|csv|json  the result (default table)\n"
     "  --family           the family of rows without a family column\n"
     "  --adapter, --wait, --retries as for list\n",
     "사용법: orvanta apply 계획 [옵션]\n"
     "계획('orvanta plan' 이 쓴 CSV 또는 JSON 파일, 표준 입력이면 -)의 장비마다 값을\n"
     "차례로 보내고, 각 장비가 그 값을 보고할 때까지 검색합니다. 먼저 모든 줄을\n"
     "검사합니다: 찾지 못한 MAC (종료 상태 2), 두 번 이상 응답한 MAC, 한 대씩 저장할 때\n"
     "거부될 값, 같은 주소의 두 장비 (종료 상태 3) 가 있으면 아무것도 보내지 않고 모든\n"
     "문제를 출력합니다. 이미 그 값을 가진 장비는 '변경 없음'으로 아무것도 받지 않고,\n"
     "비밀번호가 맞지 않는 장비도 받지 않습니다. 장비마다 MAC, 변경, 상태를 출력합니다.\n"
     "모두 확인되었거나 변경 없음이면 종료 상태 0, 아니면 4.\n"
     "\n"
     "  --skip-missing     찾은 장비에만 보내고, 찾지 못한 줄을 알림\n"
     "  --force            경고가 있어도 적용 (이 PC 서브넷 밖의 주소, 장비 서브넷 밖의\n"
     "                     게이트웨이)\n"
     "  --dry-run          장비마다 변경과 데이터그램을 16진수로 출력 (비밀번호는 **),\n"
     "                     보내지 않음. --format json 또는 csv 이면 지금 상태의 결과\n"
     "                     (보낼 장비는 waiting)\n"
     "  --password-stdin   장비 비밀번호(모두 같은 하나)를 표준 입력에서 읽음\n"
     "  --confirm-wait MS  마지막으로 보낸 뒤 장비가 보낸 값을 알려 올 때까지 기다리는\n"
     "                     시간 (기본 5000)\n"
     "  --format table|csv|json  결과 형식 (기본 table)\n"
     "  --family           family 열이 없는 줄의 장비 종류\n"
     "  --adapter, --wait, --retries 는 list와 같음\n"},
    {Text::PlanFileError, "%1: %2", "%1: %2"},
    {Text::PlanUnknownColumn,
     "unknown column '%1'. A plan has mac, family, adapter and field names as 'orvanta show' prints "
     "them (ip, netmask, gateway, dhcp, name, relay1, relay2, port, mode, ...).",
     "알 수 없는 열 '%1'. 계획의 열은 mac, family, adapter 와 'orvanta show' 가 출력하는 필드 이름 "
     "(ip, netmask, gateway, dhcp, name, relay1, relay2, port, mode, ...) 입니다."},
    {Text::PlanColumnTwice, "column '%1' appears twice; keep one.",
     "열 '%1'이(가) 두 번 있습니다. 하나만 두세요."},
    {Text::PlanNoMacColumn, "the plan has no 'mac' column: each row names its unit by MAC.",
     "계획에 'mac' 열이 없습니다. 줄마다 장비를 MAC으로 지정하세요."},
    {Text::PlanNoMac, "row %1 has no MAC address: give each unit's MAC.",
     "%1번째 줄에 MAC 주소가 없습니다. 장비마다 MAC을 주세요."},
    {Text::PlanBadMac, "row %1: '%2' is not a MAC address; write it as 00:1a:2b:3c:4d:5e.",
     "%1번째 줄: '%2'은(는) MAC 주소가 아닙니다. 00:1a:2b:3c:4d:5e 형식으로 쓰세요."},
    {Text::PlanBadFamily, "row %1: '%2' is not a family; write relay, ub, ub2 or ub3.",
     "%1번째 줄: '%2'은(는) 장비 종류가 아닙니다. relay, ub, ub2, ub3 중 하나로 쓰세요."},
    {Text::PlanMacTwice, "MAC %1 is in more than one row; keep one row per unit.",
     "MAC %1이(가) 여러 줄에 있습니다. 장비마다 한 줄만 두세요."},
    {Text::PlanCellCount, "line %1 has %2 cells, the header %3; put a cell with a comma in double quotes.",
     "%1번째 줄의 칸은 %2개, 머리글은 %3개입니다. 쉼표가 든 칸은 큰따옴표로 묶으세요."},
    {Text::PlanUnclosedQuote, "the quote opened on line %1 is never closed; close it with \".",
     "%1번째 줄에서 연 따옴표가 닫히지 않았습니다. \" 로 닫으세요."},
    {Text::PlanBadJson, "not valid JSON (%1); write an array of objects, one per unit.",
     "올바른 JSON이 아닙니다(%1). 장비마다 객체 하나씩, 객체의 배열로 쓰세요."},
    {Text::PlanNotObjects, "entry %1 is not an object; write an array of objects, one per unit.",
     "%1번째 항목이 객체가 아닙니다. 장비마다 객체 하나씩, 객체의 배열로 쓰세요."},
    {Text::PlanBadValue, "entry %1: %2 must be a string, a number or true/false.",
     "%1번째 항목: %2 은(는) 문자열, 숫자 또는 true/false 여야 합니다."},
    {Text::PlanEmpty, "the plan has no rows. Write one with 'orvanta plan'.",
     "계획에 줄이 없습니다. 'orvanta plan' 으로 만드세요."},
    {Text::PlanNeedsFamily, "orvanta %1 works on one family: give --family relay, ub, ub2 or ub3.",
     "orvanta %1 은(는) 한 장비 종류에만 씁니다. --family relay, ub, ub2, ub3 중 하나를 주세요."},
    {Text::PlanNothingGiven,
     "give at least one value to plan: --first-ip, --netmask, --gateway, --dhcp, --relay, --port, --mode, "
     "--relay2 or --name.",
     "계획할 값을 하나 이상 주세요: --first-ip, --netmask, --gateway, --dhcp, --relay, --port, --mode, "
     "--relay2, --name."},
    {Text::ProblemLine, "%1: %2", "%1: %2"},
    {Text::WarningLine, "%1: warning: %2", "%1: 경고: %2"},
    {Text::PlanRefused,
     "%1 of %2 units cannot get this plan, so no plan was written. Change the values and run again.",
     "장비 %2대 중 %1대가 이 계획을 받을 수 없어 계획을 쓰지 않았습니다. 값을 바꿔 다시 실행하세요."},
    {Text::ApplyRefused, "Nothing was sent: %1 of %2 rows have a problem. Correct the plan and run again.",
     "아무것도 보내지 않았습니다: %2줄 중 %1줄에 문제가 있습니다. 계획을 고쳐 다시 실행하세요."},
    {Text::ApplyNeedsPlan,
     "orvanta apply needs the plan: a file from 'orvanta plan', or - for standard input.",
     "orvanta apply 에는 계획이 필요합니다: 'orvanta plan' 이 쓴 파일, 또는 표준 입력이면 -."},
    {Text::ApplyStdinTwice,
     "the plan and the password cannot both come from standard input: give the plan as a file.",
     "계획과 비밀번호를 모두 표준 입력에서 읽을 수는 없습니다. 계획을 파일로 주세요."},
    {Text::ApplyNoFamily, "row %1 names no family: add a family column, or give --family.",
     "%1번째 줄에 장비 종류가 없습니다. family 열을 넣거나 --family 를 주세요."},
    {Text::ApplyMacNotFound, "no unit with this MAC answered (family %2; adapters: %3).",
     "이 MAC의 장비가 응답하지 않았습니다 (종류 %2, 어댑터: %3)."},
    {Text::ApplySkipMissing,
     "Nothing was sent. Check the MACs and the adapter, or add --skip-missing to send to the units found.",
     "아무것도 보내지 않았습니다. MAC과 어댑터를 확인하거나, 찾은 장비에만 보내려면 --skip-missing 을 "
     "붙이세요."},
    {Text::ApplySkipped, "%1: not found, skipped.", "%1: 찾지 못해 건너뜁니다."},
    {Text::ApplySeveral,
     "answered %2 times, as more than one unit; name its adapter in the plan's adapter column, or power "
     "off the unit that shares its MAC.",
     "%2번 응답했습니다. 장비가 둘 이상입니다. 계획의 adapter 열에 어댑터를 쓰거나, MAC이 같은 다른 "
     "장비의 전원을 끄세요."},
    {Text::ApplyUnchanged, "%1: unchanged, nothing to send.", "%1: 변경 없음, 보낼 것이 없습니다."},
    {Text::ApplyWrongPassword, "%1: the password does not open this unit; it gets nothing.",
     "%1: 이 장비의 비밀번호가 아닙니다. 아무것도 보내지 않습니다."},
    {Text::ApplyUnitChanges, "%1: %2", "%1: %2"},
    {Text::ApplySending, "Sending to %1 units, then confirming (up to %2 s after the last)...",
     "장비 %1대에 보내고 확인합니다 (마지막으로 보낸 뒤 최대 %2초)..."},
    {Text::ApplySummary, "%1 confirmed, %2 unchanged, %3 not confirmed.",
     "확인 %1, 변경 없음 %2, 확인 안 됨 %3."},
    {Text::ApplyInterrupted,
     "interrupted: %1 units got their settings and are still confirmed; no other unit is sent anything. "
     "Press Ctrl+C again to stop at once.",
     "중단: 설정을 받은 장비 %1대는 계속 확인하고, 다른 장비에는 보내지 않습니다. 바로 끝내려면 Ctrl+C 를 "
     "한 번 더 누르세요."},
    {Text::SaveLogNotWritten, "the save log could not be written (%1); the units' results are printed above.",
     "저장 기록을 쓰지 못했습니다(%1). 장비별 결과는 위에 출력했습니다."},
    {Text::ColumnMac, "MAC", "MAC"},
    {Text::ColumnState, "STATE", "상태"},
    {Text::ColumnChanges, "CHANGES", "변경"},
    {Text::StateWaiting, "waiting", "대기"},
    {Text::StateSent, "sent", "보냄"},
    {Text::StateConfirmed, "confirmed", "확인됨"},
    {Text::StateNotConfirmed, "not confirmed", "확인 안 됨"},
    {Text::StateWrongPassword, "wrong password", "비밀번호 틀림"},
    {Text::StateUnchanged, "unchanged", "변경 없음"},
    {Text::StateNotSent, "not sent", "보내지 않음"},
    {Text::HelpDiff,
     "Usage: orvanta diff SAVED [OTHER] [OPTIONS]\n"
     "Compares a saved list of the site with the segment now (searched as 'orvanta list'\n"
     "does), or with a second saved list, and prints the units that are new, missing or\n"
     "changed, each changed field as old -> new. A unit is known by its family and MAC.\n"
     "A saved list is what 'orvanta list --format json' writes, or the window's JSON or\n"
     "CSV export.\n"
     "\n"
     "  --family, --adapter, --wait, --retries   as for list (search only)\n"
     "  --format table|json   output (default table)\n"
     "\n"
     "Exit status: 0 the same, 6 different, 1 usage error or a file that cannot be read\n"
     "or is not such a list, 5 network error.\n",
     "사용법: orvanta diff 저장목록 [다른목록] [옵션]\n"
     "저장해 둔 현장 목록을 지금의 네트워크('orvanta list' 처럼 검색) 또는 다른 저장 목록과\n"
     "비교해, 새 장비, 없어진 장비, 바뀐 장비를 출력합니다. 바뀐 필드는 이전 -> 지금 으로\n"
     "보여 줍니다. 장비는 종류와 MAC으로 구별합니다. 저장 목록은\n"
     "'orvanta list --format json' 의 출력이나 창의 JSON 또는 CSV 내보내기 파일입니다.\n"
     "\n"
     "  --family, --adapter, --wait, --retries   list와 같음 (검색할 때만)\n"
     "  --format table|json   출력 형식 (기본 table)\n"
     "\n"
     "종료 상태: 0 같음, 6 다름, 1 사용법 오류 또는 읽을 수 없거나 목록이 아닌 파일,\n"
     "5 네트워크 오류.\n"},
    {Text::DiffFileError, "%1: %2", "%1: %2"},
    {Text::UnknownColumn, "unknown column '%1'. Columns: %2", "알 수 없는 열 '%1'. 열: %2"},
    {Text::ListSummary, "%1 units: %2", "장비 %1대: %2"},
    {Text::ListSummaryOne, "1 unit: %1", "장비 1대: %1"},
    {Text::FewerThanExpected, "fewer units answered than expected: %1 of %2 (--expect).",
     "기대한 것보다 적은 장비가 응답했습니다: %2대 중 %1대 (--expect)."},
    {Text::HelpHelp,
     "Usage: orvanta help [COMMAND]\n"
     "Prints the commands, or the options of one: list, show, set, passwd, plan, apply,\n"
     "diff, adapters.\n",
     "사용법: orvanta help [명령]\n"
     "명령 목록이나 한 명령의 옵션을 출력합니다: list, show, set, passwd, plan, apply,\n"
     "diff, adapters.\n"},
    {Text::HelpAdapters,
     "Usage: orvanta adapters [--format table|json|csv]\n"
     "Prints the network adapters the units can be searched on: each one's IPv4 address\n"
     "and interface, either of which --adapter takes. Loopback and adapters without an\n"
     "IPv4 address are not among them. Exit status 5 when there is none.\n",
     "사용법: orvanta adapters [--format table|json|csv]\n"
     "장비를 검색할 수 있는 네트워크 어댑터를 출력합니다: 각 어댑터의 IPv4 주소와\n"
     "인터페이스 이름이며, --adapter 에 둘 중 하나를 줄 수 있습니다. 루프백과 IPv4 주소가\n"
     "없는 어댑터는 들어가지 않습니다. 하나도 없으면 종료 상태 5입니다.\n"},
    {Text::DiffNeedsFile,
     "diff needs a saved list: orvanta diff SAVED.json [OTHER.json]. Save one with "
     "'orvanta list --format json > SAVED.json'.",
     "diff 에는 저장 목록이 필요합니다: orvanta diff 저장.json [다른.json]. "
     "'orvanta list --format json > 저장.json' 으로 저장하세요."},
    {Text::DiffFormat, "diff prints a table or JSON, not %1: use --format table or --format json.",
     "diff 는 표나 JSON 으로 출력합니다. %1 은 안 됩니다: --format table 또는 --format json 을 쓰세요."},
    {Text::DiffFileTooLong,
     "it is longer than %1 bytes (64 MiB), far longer than any list of units. Give the file 'orvanta list "
     "--format json' or the window's export wrote.",
     "%1바이트(64 MiB)보다 깁니다. 장비 목록은 훨씬 짧습니다. 'orvanta list --format json' 이나 창의 "
     "내보내기로 쓴 파일을 주세요."},
    {Text::DiffSummary, "%1 new, %2 missing, %3 changed (of %4 saved units).",
     "새 장비 %1, 없어진 장비 %2, 바뀐 장비 %3 (저장된 장비 %4대 중)."},
    {Text::InvEmpty,
     "it holds no list of units. Give a file 'orvanta list --format json' or the window's export wrote.",
     "장비 목록이 없습니다. 'orvanta list --format json' 이나 창의 내보내기로 쓴 파일을 주세요."},
    {Text::InvSyntax,
     "line %1, column %2: this is not well-formed JSON. Save the list again, or mend the file there.",
     "%1번째 줄 %2번째 칸: 올바른 JSON이 아닙니다. 목록을 다시 저장하거나 그 곳을 고치세요."},
    {Text::InvNotList,
     "line %1: a list of units is a JSON array of objects, one per unit. Give a file 'orvanta list "
     "--format json' wrote.",
     "%1번째 줄: 장비 목록은 장비마다 객체 하나인 JSON 배열입니다. 'orvanta list --format json' 이 "
     "쓴 파일을 주세요."},
    {Text::InvNotText, "line %1: the field %2 holds a list or an object, not a value. Give it one value.",
     "%1번째 줄: %2 필드에 값이 아닌 목록이나 객체가 있습니다. 값 하나를 주세요."},
    {Text::InvNoFamily, "line %1: the unit has no family. Add one (relay, ub, ub2 or ub3).",
     "%1번째 줄: 장비 종류(family)가 없습니다. relay, ub, ub2, ub3 중 하나를 넣으세요."},
    {Text::InvNoMac, "line %1: the unit has no mac. Add its MAC address.",
     "%1번째 줄: 장비에 mac 이 없습니다. MAC 주소를 넣으세요."},
    {Text::InvBadFamily, "line %1: '%2' is not a family. Use relay, ub, ub2 or ub3.",
     "%1번째 줄: '%2' 은(는) 장비 종류가 아닙니다. relay, ub, ub2, ub3 중 하나를 쓰세요."},
    {Text::InvBadMac, "line %1: '%2' is not a MAC address (like 00:1A:2B:3C:4D:5E). Mend it.",
     "%1번째 줄: '%2' 은(는) MAC 주소가 아닙니다 (예: 00:1A:2B:3C:4D:5E). 고치세요."},
    {Text::InvTwice, "line %1: the unit %2 is listed a second time. Keep one of them.",
     "%1번째 줄: 장비 %2 이(가) 두 번 있습니다. 하나만 남기세요."},
    {Text::InvCellCount, "line %1 has more or fewer cells than the header line. Mend that line.",
     "%1번째 줄의 칸 수가 머리 줄과 다릅니다. 그 줄을 고치세요."},
    {Text::InvUnclosedQuote, "line %1: a quoted cell never closes. Add the closing quote.",
     "%1번째 줄: 따옴표로 시작한 칸이 닫히지 않습니다. 닫는 따옴표를 넣으세요."},
    {Text::ColumnChange, "CHANGE", "변화"},
    {Text::ColumnFamily, "FAMILY", "종류"},
    {Text::ColumnName, "NAME", "이름"},
    {Text::ColumnField, "FIELD", "필드"},
    {Text::ColumnOld, "OLD", "이전"},
    {Text::ColumnNew, "NEW", "지금"},
    {Text::ChangeNew, "new", "새 장비"},
    {Text::ChangeMissing, "missing", "없어짐"},
    {Text::ChangeChanged, "changed", "바뀜"},
};

} // namespace

// Copies the text once from left to right and puts args[0] in place of %1, args[1] in place of %2,
// and so on up to %9. A mark may occur more than once, as %1 does in SecretOnCommandLine, and an
// argument that no mark names is dropped without notice. Arguments go in byte for byte: the
// cleaning is done in Tr, so a caller that uses Fill directly with data from a unit or a user has
// to make it printable first. An empty text gives an empty result.
std::string Fill(std::string_view text, const std::vector<std::string>& args) {
    // The result is built apart from the text instead of replacing marks in place, so inserted
    // bytes are never searched for marks. With the text "unknown command '%1'." and the typed
    // argument "%2", the output is "unknown command '%2'." even when a second argument exists.
    // Replacing %1, then %2, over the same string would expand what the user typed.
    std::string out;
    // Walks bytes, not characters, which is sound for the Korean texts as well. In UTF-8 each byte
    // of a multi-byte character is 0x80 or above, so none of them can equal '%' or a digit, and a
    // Hangul syllable is copied through unchanged, one byte per round. The index moves by one for
    // an ordinary byte and by two for a filled mark.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A mark is a percent sign followed by exactly one digit from 1 to 9. The length test has
        // to come before the reads of text[i + 1], because indexing a string_view at its size is
        // out of range; it also lets a percent sign at the very end through as plain text. "%0" is
        // not a mark. "%10" is the mark %1 followed by the character 0, so no text can have a
        // tenth argument. There is no escape either: in "%%1" the first sign is copied and "%1" is
        // still filled.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // Marks count from one and the vector from zero, so '1' gives 0 and '9' gives 8. The
            // range test above keeps the difference from being negative, which matters for the
            // cast: a negative value would become a huge unsigned index.
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            // Keeps a text that asks for more arguments than it was given from reading past the
            // end of the vector. With two arguments, "%3" has n = 2, fails this test and falls
            // through to the plain copy below, so the mark stays visible in the output as "%3". A
            // mismatch between a caller and its text therefore shows up in the printed message
            // instead of stopping the program.
            if (n < args.size()) {
                // An empty argument adds nothing, and the text around the mark stays:
                // UnknownOption with an empty string starts "unknown option ''.", so the quotes in
                // the table show that the value was empty. There is no limit on the length of an
                // argument here; FieldCut and similar messages print whatever length the caller
                // passes.
                out += args[n];
                // Steps onto the digit so that the loop's own increment then moves past it. In
                // "unknown command '%1'." the percent sign is at index 17: this makes i 18, the
                // loop makes it 19, and copying resumes at the closing quote. Without this step
                // the digit would be copied after the argument, and "scan" would come out as
                // "scan1".
                ++i;
                // Skips the plain copy below, which at this point would append the digit that has
                // just been consumed.
                continue;
            }
        }
        // Reached by ordinary bytes, by a percent sign that starts no mark, and by a mark without
        // an argument. In the last case only the percent sign is copied in this round; the digit
        // follows in the next one as an ordinary byte, so the mark comes out whole.
        out += text[i];
    }
    // No line end is added. The usage and help texts carry their own final newline in the table,
    // while one-line messages such as BadMac and prompts such as PromptNewPassword have none, so
    // the code that prints a result has to know which kind of text it asked for.
    return out;
}

// Builds the message for one id in a given language, independent of the interface setting. The
// argument list has to fit the id and not just the situation: ListSummary takes the number of
// units first and the families second, while ListSummaryOne has the number written into its text
// and takes the families as its first argument. As a trace, PortTaken in Korean with "4714",
// "eth0" and "busy" picks the Korean string, where %2 comes first, and the adapter is printed
// ahead of the port; the English string prints the port first from the same list.
std::string Tr(Text id, UiLanguage language, const std::vector<std::string>& args) {
    // The arguments are data (unit texts, typed values, file names) and every text goes to
    // a person's terminal: nothing in them may act on it.
    std::vector<std::string> shown;
    // One cleaned string is added for each argument, so the final size is known and the vector
    // allocates once. The cleaned strings go into a vector of their own because args belongs to
    // the caller, who may still need the raw value, for instance to compare it or to open a file
    // by that name.
    shown.reserve(args.size());
    // Goes through all the arguments in order and leaves none out, even one that the text does not
    // use. Position carries the meaning here: dropping an empty argument, for example, would shift
    // the later ones and put the wrong value at %2. The arguments are cleaned before they are
    // joined with the text because afterwards nothing would tell the data from the table's own
    // line breaks, which the help texts need.
    for (const std::string& a : args)
        shown.push_back(PrintableText(a));
    // A plain search from the first row, which needs no sorted table and no match between an id's
    // number and its row. It runs once per message and compares only enumeration values. The first
    // hit ends the function, so Fill runs at most once per call. Korean is tested for by name and
    // everything else gets English; a further language would need a member in Entry, a string in
    // every row and its own choice here, or it would silently print English.
    for (const Entry& e : TEXTS)
        if (e.id == id)
            return Fill(language == UiLanguage::Korean ? e.korean : e.english, shown);
    // Reached only when the id has no row. The caller gets an empty string, not an error, so the
    // message is simply absent from the output. Every row has some characters besides its marks,
    // even "%1: %2" with its colon and space, so Tr never returns an empty string for an id that
    // is in the table, whatever the arguments are. That makes an emptiness check over all ids a
    // reliable way to find a forgotten row.
    return {};
}

// The form for messages that should follow the user's interface language. Code that needs a fixed
// language, such as a check that compares exact wording, has to use the other overload, because
// the result of this one depends on a setting outside its arguments.
std::string Tr(Text id, const std::vector<std::string>& args) {
    // The language is asked for on each call and not remembered here, so a message uses whatever
    // CurrentUiLanguage returns at that moment. The arguments are passed on as they came: the
    // other overload cleans them, and doing it here too would run PrintableText twice over the
    // same data. Both overloads share that one path, so a change to the cleaning, the search or
    // the filling applies to both.
    return Tr(id, CurrentUiLanguage(), args);
}

} // namespace orv::cli
