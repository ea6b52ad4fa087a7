#include "cli/cli_texts.h"

#include "core/printable_text.h"

#include <array>
#include <utility>

namespace orv::cli {

namespace {

struct Entry {
    Text id;
    const char* english;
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
     "\n"
     "  orvanta COMMAND --help   options of a command\n"
     "  orvanta --version\n"
     "\n"
     "Families, as the window's buttons name them: relay = Orvanta RL Server,\n"
     "ub = Orvanta PX RL, ub2 = Orvanta PX SMS, ub3 = Orvanta PX™ 2.\n"
     "\n"
     "Exit status: 0 done, 1 usage error (also a malformed value), 2 unit not found,\n"
     "3 check failed or refused, nothing sent (also a value no unit can take), 4 not\n"
     "confirmed by the unit, 5 network error.\n",
     "사용법: orvanta 명령 [옵션]\n"
     "로컬 네트워크의 Orvanta 장비를 찾고, 설정을 보고, 바꿉니다.\n"
     "\n"
     "명령:\n"
     "  list            응답한 모든 장비와 설정\n"
     "  show MAC        장비 하나의 설정\n"
     "  set MAC 필드=값...   장비 설정을 바꾸고 적용되었는지 확인\n"
     "  passwd MAC      장비 비밀번호 변경\n"
     "\n"
     "  orvanta 명령 --help   명령의 옵션\n"
     "  orvanta --version\n"
     "\n"
     "장비 종류 (창의 버튼 이름): relay = Orvanta RL™ 서버, ub = Orvanta PX™,\n"
     "ub2 = Orvanta PX™ SMS, ub3 = Orvanta PX™ 2.\n"
     "\n"
     "종료 상태: 0 완료, 1 사용법 오류 (형식이 틀린 값 포함), 2 장비 없음,\n"
     "3 검사 실패 또는 거부, 보내지 않음 (장비가 가질 수 없는 값 포함),\n"
     "4 장비가 확인해 주지 않음, 5 네트워크 오류.\n"},
    {Text::HelpList,
     "Usage: orvanta list [OPTIONS]\n"
     "Searches the segment and prints every unit that answered.\n"
     "\n"
     "  --family relay|ub|ub2|ub3|all   families to search (default all): relay =\n"
     "                     Orvanta RL Server, ub = Orvanta PX RL, ub2 = Orvanta PX SMS,\n"
     "                     ub3 = Orvanta PX™ 2\n"
     "  --adapter ADDRESS|INTERFACE|all  adapter to search on (default: the one the\n"
     "                                   window program uses, else all)\n"
     "  --wait MS          how long to collect answers (default 1500)\n"
     "  --retries N        send the search N times, about 100 ms apart (default 3)\n"
     "  --format table|json|csv         output (default table)\n",
     "사용법: orvanta list [옵션]\n"
     "네트워크를 검색해 응답한 모든 장비를 출력합니다.\n"
     "\n"
     "  --family relay|ub|ub2|ub3|all   검색할 장비 종류 (기본 all): relay =\n"
     "                     Orvanta RL™ 서버, ub = Orvanta PX™, ub2 = Orvanta PX™ SMS,\n"
     "                     ub3 = Orvanta PX™ 2\n"
     "  --adapter 주소|인터페이스|all    검색할 어댑터 (기본: 창 프로그램이 쓰는\n"
     "                                   어댑터, 없으면 all)\n"
     "  --wait MS          응답을 기다리는 시간 (기본 1500)\n"
     "  --retries N        검색을 약 100 ms 간격으로 N번 보냄 (기본 3)\n"
     "  --format table|json|csv         출력 형식 (기본 table)\n"},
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
};

} // namespace

std::string Fill(std::string_view text, const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string Tr(Text id, UiLanguage language, const std::vector<std::string>& args) {
    // The arguments are data (unit texts, typed values, file names) and every text goes to
    // a person's terminal: nothing in them may act on it.
    std::vector<std::string> shown;
    shown.reserve(args.size());
    for (const std::string& a : args)
        shown.push_back(PrintableText(a));
    for (const Entry& e : TEXTS)
        if (e.id == id)
            return Fill(language == UiLanguage::Korean ? e.korean : e.english, shown);
    return {};
}

std::string Tr(Text id, const std::vector<std::string>& args) {
    return Tr(id, CurrentUiLanguage(), args);
}

} // namespace orv::cli
