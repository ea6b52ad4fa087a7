// What Save Setting, the password prompt and Change Password decide, without a window:
// the message the user sees, or the exact bytes the unit receives. The expected records
// are written out with numeric offsets, so a wrong layout or a wrong message shows here.
#include "core/save_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
namespace {

// The expected SETT and PASS records have zeros in their unused bytes, so a byte carried over from
// the find reply by mistake shows up as 0xa5.
constexpr std::uint8_t JUNK = 0xA5;
// Differs from the station MAC in each of its six bytes, so a mix-up of the two offsets cannot
// pass unnoticed.
const Bytes DEVICE_MAC = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const Bytes STA_MAC = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
// Stands for the unit's password; the record comparison never prints password bytes.
constexpr std::string_view STORED_PASSWORD = "pw-1234";

// Overwrites in place and neither grows the record nor checks the range: offset plus the length
// must stay within r. The bytes around it keep their old values.
void Put(Bytes& r, std::size_t offset, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), r.begin() + static_cast<std::ptrdiff_t>(offset));
}
// Text and its NUL.
Bytes Z(std::string_view text) {
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    return b;
}
// A whole text field as the program writes it: the text, then zeros to the field's end.
Bytes F(std::string_view text, std::size_t fieldSize) {
    Bytes b(text.begin(), text.end());
    b.resize(fieldSize, 0);
    return b;
}
// Writes one byte more than the text, for the NUL. What lies behind it stays: junk in a find
// reply, zeros in an expected record.
void PutText(Bytes& r, std::size_t offset, std::string_view text) {
    Put(r, offset, Z(text));
}

// The ends are exclusive. Bytes 96 to 127 hold the unit's password in the three device records.
// The 334-byte UB3 record has two more, the access point key at 258 to 273 and the station key at
// 292 to 307.
bool IsPasswordByte(std::size_t size, std::size_t i) {
    return (i >= 96 && i < 128) || (size == 334 && ((i >= 258 && i < 274) || (i >= 292 && i < 308)));
}

// The sizes are compared first, because the loop indexes both records by the length of actual. At
// most 12 differing bytes are listed, and a difference in a password field is reported by its
// position without either value.
testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
    std::ostringstream diff;
    int shown = 0;
    for (std::size_t i = 0; i < actual.size() && shown < 12; ++i) {
        if (actual[i] == expected[i])
            continue;
        ++shown;
        diff << "\n  byte " << i;
        if (actual.size() != 37 && IsPasswordByte(actual.size(), i))
            diff << " (password field) differs";
        else
            diff << ": 0x" << std::hex << int{actual[i]} << ", expected 0x" << int{expected[i]} << std::dec;
    }
    if (shown == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "bytes differ:" << diff.str();
}

// Anything other than UB and UB2 gives 334, so this is for the three device families. The 37 bytes
// of a relay record are not among the results.
std::size_t RecordSize(Family f) {
    return f == Family::Ub ? 128 : f == Family::Ub2 ? 188 : 334;
}

// A find reply as a unit sends it, junk after every NUL and in every unused byte.
Bytes FindRecord(Family family) {
    Bytes r(RecordSize(family), JUNK);
    PutText(r, 0, "find");
    Put(r, 6, DEVICE_MAC);
    Put(r, 12, {192, 168, 0, 50});
    Put(r, 16, {255, 255, 255, 0});
    Put(r, 20, {192, 168, 0, 1});
    r[24] = 0;
    PutText(r, 32, "10.0.0.9");
    r[60] = 1;                // standalone
    // 0x1B * 256 + 0x58 = 6912 + 88 = 7000, most significant byte first. ExpectedSett has the same
    // port as 58 1B, so copying the two bytes across would fail.
    Put(r, 62, {0x1B, 0x58}); // 7000
    PutText(r, 64, "Pump-3");
    PutText(r, 96, STORED_PASSWORD);
    if (family == Family::Ub2) {
        PutText(r, 128, "10.0.0.5");
        PutText(r, 156, "acme");
    }
    if (family == Family::Ub3) {
        r[240] = 1;
        r[241] = 0; // WPA2
        PutText(r, 242, "ap-net");
        PutText(r, 258, "ap-key");
        r[274] = 1;
        r[275] = 3; // NONE
        PutText(r, 276, "home");
        PutText(r, 292, "home-key");
        Put(r, 308, STA_MAC);
        Put(r, 314, {10, 1, 1, 7});
        Put(r, 318, {255, 0, 0, 0});
        Put(r, 322, {10, 1, 1, 1});
        r[326] = 0;
        // Set here and zero in ExpectedSett: this byte must not travel from the reply into the
        // SETT record.
        r[333] = 1;
    }
    return r;
}

// The panel as the fill leaves it for FindRecord: standalone mode, so the first relay
// address and the port are editable; UB2 units have no editable name.
PanelValues ShownPanel(Family family) {
    PanelValues p;
    // An address is one number with its first part in the top byte: 0xC0A80032 splits into C0 A8
    // 00 32, which is 192.168.0.50.
    p.ip = 0xC0A80032;
    p.netmask = 0xFFFFFF00;
    p.gateway = 0xC0A80001;
    p.mac = {"00:1A:2B:3C:4D:5E", false};
    // A name that cannot be edited is not refused for characters the code page lacks; they go out
    // as '?'. An empty one is still refused, for UB2 as well.
    p.name = {"Pump-3", family != Family::Ub2};
    p.relay1 = {"10.0.0.9", true};
    p.port = {"7000", true};
    // Client, standalone, server, in that order. Byte 60 gets the index of the checked button, 0,
    // 1 or 2, except that UB2 sends 0 whatever is checked.
    p.modeChecked = {false, true, false};
    if (family == Family::Ub2) {
        p.relay2 = {"10.0.0.5", true};
        p.companyId = {"acme", true};
    }
    if (family == Family::Ub3) {
        p.apEnabled = true;
        p.apAuth = 0;
        p.apSsid = {"ap-net", true};
        p.apPassword = {"ap-key", true};
        p.staEnabled = true;
        p.staAuth = 3;
        p.staSsid = {"home", true};
        p.staPassword = {"home-key", true};
        p.staIp = 0x0A010107;
        p.staNetmask = 0xFF000000;
        p.staGateway = 0x0A010101;
        // This text does not reach the record. The station MAC sent at 308 is the stored one,
        // which a UB3 case proves by changing the text and expecting the same bytes.
        p.staMac = "02:11:22:33:44:55";
    }
    return p;
}

// The SETT record the unchanged panel gives: every byte not written here is 0.
Bytes ExpectedSett(Family family) {
    Bytes r(RecordSize(family), 0);
    Put(r, 0, {'S', 'E', 'T', 'T'});
    Put(r, 6, DEVICE_MAC);
    Put(r, 12, {192, 168, 0, 50});
    Put(r, 16, {255, 255, 255, 0});
    Put(r, 20, {192, 168, 0, 1});
    Put(r, 25, DEVICE_MAC); // newMac from the MAC text
    PutText(r, 32, "10.0.0.9");
    r[60] = family == Family::Ub2 ? 0 : 1;
    Put(r, 62, {0x58, 0x1B}); // 7000, least significant byte first
    PutText(r, 64, "Pump-3");
    // The first relay address goes out twice, as text at 32 and as four bytes here. For a host
    // name byte 31 becomes 1 and these four are zero; for a dotted address byte 31 stays 0.
    Put(r, 92, {10, 0, 0, 9});
    PutText(r, 96, STORED_PASSWORD);
    if (family == Family::Ub2) {
        PutText(r, 128, "10.0.0.5");
        PutText(r, 156, "halvery");
        // The same pairing for the second relay address, with its host name flag at 61. An empty
        // second address is accepted: its text and these four bytes are zero and the flag stays 0.
        Put(r, 184, {10, 0, 0, 5});
    }
    if (family == Family::Ub3) {
        r[240] = 1;
        r[241] = 0;
        PutText(r, 242, "ap-net");
        PutText(r, 258, "ap-key");
        r[274] = 1;
        r[275] = 3;
        PutText(r, 276, "home");
        PutText(r, 292, "home-key");
        Put(r, 308, STA_MAC);
        Put(r, 314, {10, 1, 1, 7});
        Put(r, 318, {255, 0, 0, 0});
        Put(r, 322, {10, 1, 1, 1});
    }
    return r;
}

// ---- Save Setting for the device families ----------------------------------------------

struct Patch {
    std::size_t offset;
    Bytes bytes;
};

// A case edits a fresh panel and expects one of two results, a message or a record. When a message
// is expected, the patches are not looked at.
struct SaveCase {
    const char* name;
    std::function<void(PanelValues&)> edit;
    // MSG_NONE: the SETT record of the unchanged panel with `patches` applied is sent.
    MessageId message = MSG_NONE;
    // The messages about a NUL, a malformed relay address, a mask or a reserved address name their
    // field too. Those for missing texts, the port, the MAC and equal relay addresses leave it at
    // None.
    FieldId field = FieldId::None; // MSG_TEXT_NOT_STORABLE
    std::vector<Patch> patches = {};
};

std::string Repeat(std::string_view s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}
const std::string KOREAN_12 = Repeat("가", 12);        // 24 bytes in CP949
constexpr std::string_view EMOJI = "\xF0\x9F\x98\x80"; // in no code page here
// Six characters over the 24 that a name may keep, so the cut leaves a to x.
constexpr std::string_view THIRTY = "abcdefghijklmnopqrstuvwxyz0123";

// A family's messages for the checks in the order they run.
struct Messages {
    // Cases that break two things at once pin this order. The slot relaysEqual concerns UB2; UB
    // and UB3 pass MSG_NONE there, since they do not look at a second relay address.
    MessageId nameMissing, relay1Missing, relaysEqual, portMissing, portWrong, macMissing, macMalformed;
};

// The cases every device family shares, with that family's messages.
std::vector<SaveCase> CommonCases(const Messages& m) {
    // Ports are judged as whole numbers before they are narrowed to two bytes: 70000 - 65536 =
    // 4464 would otherwise pass as a valid port. Trailing letters, a sign or an exponent also make
    // a port wrong. Accepted ports go out low byte first, so 5000 = 0x1388 is 88 13. A MAC may use
    // hyphens instead of colons, but texts of 16 and 18 characters are refused.
    return {
        {"unchanged panel", [](PanelValues&) {}},
        {"empty name", [](PanelValues& p) { p.name.text.clear(); }, m.nameMissing},
        {"empty name before empty relay address",
         [](PanelValues& p) {
             p.name.text.clear();
             p.relay1.text.clear();
         },
         m.nameMissing},
        {"empty relay address", [](PanelValues& p) { p.relay1.text.clear(); }, m.relay1Missing},
        {"empty relay address before empty port",
         [](PanelValues& p) {
             p.relay1.text.clear();
             p.port.text.clear();
         },
         m.relay1Missing},
        {"empty port", [](PanelValues& p) { p.port.text.clear(); }, m.portMissing},
        {"empty port before empty MAC",
         [](PanelValues& p) {
             p.port.text.clear();
             p.mac.text.clear();
         },
         m.portMissing},
        {"port 0", [](PanelValues& p) { p.port.text = "0"; }, m.portWrong},
        {"port 65536 is not wrapped", [](PanelValues& p) { p.port.text = "65536"; }, m.portWrong},
        {"port without digits", [](PanelValues& p) { p.port.text = "http"; }, m.portWrong},
        {"port 70000 is not wrapped to 4464", [](PanelValues& p) { p.port.text = "70000"; }, m.portWrong},
        {"port 5000",
         [](PanelValues& p) { p.port.text = "5000"; },
         MSG_NONE,
         FieldId::None,
         {{62, {0x88, 0x13}}}},
        {"port 65535",
         [](PanelValues& p) { p.port.text = "65535"; },
         MSG_NONE,
         FieldId::None,
         {{62, {0xFF, 0xFF}}}},
        {"port 80 and letters is not read as 80", [](PanelValues& p) { p.port.text = " 80x"; }, m.portWrong},
        {"port -1 is not 65535", [](PanelValues& p) { p.port.text = "-1"; }, m.portWrong},
        {"port 1e3 is not 1", [](PanelValues& p) { p.port.text = "1e3"; }, m.portWrong},
        {"a wrong port before an empty MAC",
         [](PanelValues& p) {
             p.port.text = "70000";
             p.mac.text.clear();
         },
         m.portWrong},
        {"empty MAC", [](PanelValues& p) { p.mac.text.clear(); }, m.macMissing},
        {"MAC of 16 characters", [](PanelValues& p) { p.mac.text = "00:1A:2B:3C:4D:5"; }, m.macMalformed},
        {"MAC of 18 characters", [](PanelValues& p) { p.mac.text = "00:1A:2B:3C:4D:5E:"; }, m.macMalformed},
        {"MAC with hyphens",
         [](PanelValues& p) { p.mac.text = "0a-1b-2c-3d-4e-5f"; },
         MSG_NONE,
         FieldId::None,
         {{25, {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}}}},
        {"DHCP on",
         [](PanelValues& p) {
             p.dhcp = true;
             // The panel's zeros go into the record as they are, 12 bytes from 12 to 23. Byte 24
             // behind them is the DHCP flag.
             p.ip = p.netmask = p.gateway = 0;
         },
         MSG_NONE,
         FieldId::None,
         {{12, Bytes(12, 0)}, {24, {1}}}},
        {"name of 30 characters is cut to 24",
         [](PanelValues& p) { p.name.text = THIRTY; },
         MSG_NONE,
         FieldId::None,
         {{64, F(THIRTY.substr(0, 24), 28)}}},
        {"relay host name",
         [](PanelValues& p) { p.relay1.text = "relay.example"; },
         MSG_NONE,
         FieldId::None,
         {{31, {1}}, {32, F("relay.example", 28)}, {92, {0, 0, 0, 0}}}},
        {"relay address 300.1.2.3 is not sent as 44.1.2.3",
         [](PanelValues& p) { p.relay1.text = "300.1.2.3"; }, MSG_RELAY_ADDRESS_MALFORMED, FieldId::Relay1},
        {"relay address with two dots", [](PanelValues& p) { p.relay1.text = "10.1.2"; },
         MSG_RELAY_ADDRESS_MALFORMED, FieldId::Relay1},
        {"relay address of digits only", [](PanelValues& p) { p.relay1.text = "1234"; },
         MSG_RELAY_ADDRESS_MALFORMED, FieldId::Relay1},
        {"relay address with a host name's digits",
         [](PanelValues& p) { p.relay1.text = "10.0.0.9.example"; },
         MSG_NONE,
         FieldId::None,
         {{31, {1}}, {32, F("10.0.0.9.example", 28)}, {92, {0, 0, 0, 0}}}},
        {"a disabled relay address is sent as the unit reported it",
         [](PanelValues& p) {
             // The same text is refused while the field can be edited. Disabled, it passes
             // unjudged, and the first of the four bytes at 92 is 300 - 256 = 44.
             p.relay1 = {"300.1.2.3", false};
         },
         MSG_NONE,
         FieldId::None,
         {{32, F("300.1.2.3", 28)}, {92, {44, 1, 2, 3}}}},
        {"relay address with a NUL", [](PanelValues& p) { p.relay1.text = std::string("relay\0x", 7); },
         MSG_TEXT_HAS_NUL, FieldId::Relay1},
        // With DHCP off the unit takes these as its own address: none may cut it off.
        {"address 0.0.0.0", [](PanelValues& p) { p.ip = 0; }, MSG_ADDRESS_RESERVED, FieldId::Ip},
        {"address 255.255.255.255", [](PanelValues& p) { p.ip = 0xFFFFFFFF; }, MSG_ADDRESS_RESERVED,
         FieldId::Ip},
        {"loopback address", [](PanelValues& p) { p.ip = 0x7F000001; }, MSG_ADDRESS_RESERVED, FieldId::Ip},
        {"multicast address", [](PanelValues& p) { p.ip = 0xE0000001; }, MSG_ADDRESS_RESERVED, FieldId::Ip},
        {"the subnet's network address", [](PanelValues& p) { p.ip = 0xC0A80000; }, MSG_ADDRESS_IS_NETWORK,
         FieldId::Ip},
        {"the subnet's broadcast address", [](PanelValues& p) { p.ip = 0xC0A800FF; },
         MSG_ADDRESS_IS_BROADCAST, FieldId::Ip},
        {"mask with gaps", [](PanelValues& p) { p.netmask = 0xFF00FF00; }, MSG_MASK_NOT_CONTIGUOUS,
         FieldId::Netmask},
        {"the mask is judged before the address",
         [](PanelValues& p) {
             p.netmask = 0xFF00FF00;
             p.ip = 0;
         },
         MSG_MASK_NOT_CONTIGUOUS, FieldId::Netmask},
        {"a wrong port before a wrong address",
         [](PanelValues& p) {
             p.port.text = "0";
             p.ip = 0;
         },
         m.portWrong},
        {"a gateway outside the subnet is sent (the window asks first)",
         [](PanelValues& p) { p.gateway = 0x0A000001; },
         MSG_NONE,
         FieldId::None,
         {{20, {10, 0, 0, 1}}}},
        {"with DHCP on the zero addresses are not looked at",
         [](PanelValues& p) {
             p.dhcp = true;
             p.ip = 0;
             p.netmask = 0xFF00FF00;
         },
         MSG_NONE,
         FieldId::None,
         {{12, {0, 0, 0, 0, 255, 0, 255, 0}}, {24, {1}}}},
        {"relay address unstorable", [](PanelValues& p) { p.relay1.text = "relay" + std::string(EMOJI); },
         MSG_TEXT_NOT_STORABLE, FieldId::Relay1},
        {"unstorable relay address before an empty name",
         [](PanelValues& p) {
             // Whether a text can be stored is checked ahead of whether one is missing: the name
             // is empty here too, and its message does not appear.
             p.relay1.text = std::string(EMOJI);
             p.name.text.clear();
         },
         MSG_TEXT_NOT_STORABLE, FieldId::Relay1},
        {"disabled relay address is sent as '?'",
         [](PanelValues& p) {
             // The character the code page lacks turns into one '?'. The resulting "r?" is no
             // dotted address, so it is sent as a host name, with byte 31 set and zeros at 92.
             p.relay1.text = "r" + std::string(EMOJI);
             p.relay1.editable = false;
         },
         MSG_NONE,
         FieldId::None,
         {{31, {1}}, {32, F("r?", 28)}, {92, {0, 0, 0, 0}}}},
        {"no mode checked",
         [](PanelValues& p) {
             // With no button checked the mode is 0, the same value as client. For UB2 the patch
             // changes nothing, because 0 is expected there anyway.
             p.modeChecked = {false, false, false};
         },
         MSG_NONE,
         FieldId::None,
         {{60, {0}}}},
    };
}

std::vector<SaveCase> Concat(std::vector<SaveCase> a, std::vector<SaveCase> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// UB: name editable, mode from the buttons, the record ends at 128.
const std::vector<SaveCase> UB_CASES = Concat(
    CommonCases({MSG_UB_NAME_MISSING, MSG_UB_SERVER_ADDRESS_MISSING, MSG_NONE, MSG_UB_SERVER_PORT_MISSING,
                 MSG_UB_SERVER_PORT_WRONG, MSG_UB_MAC_MISSING, MSG_UB_MAC_FORMAT}),
    {
        {"mode follows server button",
         [](PanelValues& p) {
             p.modeChecked = {false, false, true};
         },
         MSG_NONE,
         FieldId::None,
         {{60, {2}}}},
        {"client button wins",
         [](PanelValues& p) {
             // With several buttons checked the first one decides, so the mode is 0 and not 1 or
             // 2.
             p.modeChecked = {true, true, true};
         },
         MSG_NONE,
         FieldId::None,
         {{60, {0}}}},
        {"a second relay address equal to the first is not looked at",
         [](PanelValues& p) { p.relay2.text = p.relay1.text; }},
        {"name unstorable", [](PanelValues& p) { p.name.text = std::string(EMOJI); }, MSG_TEXT_NOT_STORABLE,
         FieldId::Name},
        {"Korean name in CP949 is cut on a character boundary",
         [](PanelValues& p) { p.name.text = "A" + KOREAN_12; },
         MSG_NONE,
         FieldId::None,
         // 'A' and 11 whole characters (23 bytes) fit the 24 bytes; the 12th would be cut in half.
         {{64,
           [] {
               // B0 A1 is the CP949 code of 가. With 'A' at 64 the eleven characters end at 86 and
               // the NUL is byte 87; the zeros of the expected record fill the rest of the field.
               Bytes b{'A'};
               for (int i = 0; i < 11; ++i)
                   b.insert(b.end(), {0xB0, 0xA1});
               b.push_back(0);
               return b;
           }()}}},
        {"Wi-Fi texts are not looked at", [](PanelValues& p) { p.apSsid.text = std::string(EMOJI); }},
    });

// UB2: no name to edit, always client mode, a second relay address and the company word.
const std::vector<SaveCase> UB2_CASES = Concat(
    CommonCases({MSG_UB2_NAME_MISSING, MSG_UB2_RELAY1_MISSING, MSG_UB2_RELAYS_EQUAL, MSG_UB2_PORT_MISSING,
                 MSG_UB2_PORT_WRONG, MSG_UB2_MAC_MISSING, MSG_UB2_MAC_FORMAT}),
    {
        {"relay addresses equal", [](PanelValues& p) { p.relay2.text = "10.0.0.9"; }, MSG_UB2_RELAYS_EQUAL},
        {"relay addresses equal after the cut",
         [](PanelValues& p) {
             // The two texts share their first 24 characters and part at the next, y against z.
             // Comparing them before the cut would let them pass, and the unit would get the same
             // address twice.
             p.relay1.text = std::string(THIRTY);
             p.relay2.text = std::string(THIRTY.substr(0, 24)) + "zz";
         },
         MSG_UB2_RELAYS_EQUAL},
        {"equal relay addresses before an empty port",
         [](PanelValues& p) {
             p.relay2.text = "10.0.0.9";
             p.port.text.clear();
         },
         MSG_UB2_RELAYS_EQUAL},
        {"relay addresses differing in letter case",
         [](PanelValues& p) {
             // The texts are compared letter for letter, so case makes them different. Both are
             // host names: the flags at 31 and 61 are 1, and the address bytes at 92 and 184 are
             // zero.
             p.relay1.text = "relay.example";
             p.relay2.text = "RELAY.example";
         },
         MSG_NONE,
         FieldId::None,
         {{31, {1}},
          {32, F("relay.example", 28)},
          {61, {1}},
          {92, {0, 0, 0, 0}},
          {128, F("RELAY.example", 28)},
          {184, {0, 0, 0, 0}}}},
        {"empty second relay address",
         [](PanelValues& p) { p.relay2.text.clear(); },
         MSG_NONE,
         FieldId::None,
         {{128, Bytes(9, 0)}, {184, {0, 0, 0, 0}}}},
        {"second relay address unstorable", [](PanelValues& p) { p.relay2.text = std::string(EMOJI); },
         MSG_TEXT_NOT_STORABLE, FieldId::Relay2},
        {"mode is client whatever is checked",
         [](PanelValues& p) {
             // No patch is listed: byte 60 stays 0 with the server button checked, where UB and
             // UB3 send 2.
             p.modeChecked = {false, false, true};
         }},
        {"the disabled name is sent as '?' where the code page lacks a character",
         [](PanelValues& p) { p.name.text = "N" + std::string(EMOJI); },
         MSG_NONE,
         FieldId::None,
         {{64, F("N?", 28)}}},
        {"the company word whatever the panel holds", [](PanelValues& p) { p.companyId.text = "other"; }},
    });

// UB3: as UB, plus the Wi-Fi block.
const std::vector<SaveCase> UB3_CASES = Concat(
    CommonCases({MSG_UB_NAME_MISSING, MSG_UB_SERVER_ADDRESS_MISSING, MSG_NONE, MSG_UB_SERVER_PORT_MISSING,
                 MSG_UB_SERVER_PORT_WRONG, MSG_UB_MAC_MISSING, MSG_UB_MAC_FORMAT}),
    {
        {"mode follows server button",
         [](PanelValues& p) {
             p.modeChecked = {false, false, true};
         },
         MSG_NONE,
         FieldId::None,
         {{60, {2}}}},
        {"a second relay address is not looked at", [](PanelValues& p) { p.relay2.text = p.relay1.text; }},
        {"AP SSID of 20 characters is cut to 15",
         [](PanelValues& p) { p.apSsid.text = "abcdefghijklmnopqrst"; },
         MSG_NONE,
         FieldId::None,
         {{242, F("abcdefghijklmno", 16)}}},
        {"no authentication chosen",
         [](PanelValues& p) { p.apAuth = p.staAuth = -1; },
         MSG_NONE,
         FieldId::None,
         {{241, {0xFF}}, {275, {0xFF}}}},
        {"station DHCP on",
         [](PanelValues& p) {
             p.staDhcp = true;
             // The twelve station address bytes 314 to 325 go out as zeros and byte 326 turns to
             // 1. The unit's own DHCP byte at 24 stays 0, as the two settings are separate.
             p.staIp = p.staNetmask = p.staGateway = 0;
         },
         MSG_NONE,
         FieldId::None,
         {{314, Bytes(12, 0)}, {326, {1}}}},
        {"AP and STA off",
         [](PanelValues& p) { p.apEnabled = p.staEnabled = false; },
         MSG_NONE,
         FieldId::None,
         {{240, {0}}, {274, {0}}}},
        {"the station MAC goes out as stored", [](PanelValues& p) { p.staMac = "AA:BB:CC:DD:EE:FF"; }},
        {"AP SSID unstorable", [](PanelValues& p) { p.apSsid.text = std::string(EMOJI); },
         MSG_TEXT_NOT_STORABLE, FieldId::ApSsid},
        {"STA password unstorable", [](PanelValues& p) { p.staPassword.text = std::string(EMOJI); },
         MSG_TEXT_NOT_STORABLE, FieldId::StaPassword},
        {"unstorable name before unstorable Wi-Fi",
         [](PanelValues& p) {
             p.name.text = std::string(EMOJI);
             p.apSsid.text = std::string(EMOJI);
         },
         MSG_TEXT_NOT_STORABLE, FieldId::Name},
        {"disabled Wi-Fi block is sent as it stands",
         [](PanelValues& p) {
             // Disabled Wi-Fi texts are not refused either: the character the code page lacks
             // becomes '?'. The patches pad to 16 bytes to clear what is left of the longer
             // "ap-net" and "home-key".
             p.apSsid = {"s" + std::string(EMOJI), false};
             p.staPassword = {"k", false};
         },
         MSG_NONE,
         FieldId::None,
         {{242, F("s?", 16)}, {292, F("k", 16)}}},
        {"AP key with a NUL", [](PanelValues& p) { p.apPassword.text = std::string("ab\0cd", 5); },
         MSG_TEXT_HAS_NUL, FieldId::ApPassword},
        {"station address is its subnet's broadcast address", [](PanelValues& p) { p.staIp = 0x0AFFFFFF; },
         MSG_ADDRESS_IS_BROADCAST, FieldId::StaIp},
        {"station mask with gaps", [](PanelValues& p) { p.staNetmask = 0xFF00FF00; }, MSG_MASK_NOT_CONTIGUOUS,
         FieldId::StaNetmask},
        {"the unit's own address before the station's",
         [](PanelValues& p) {
             // Both addresses are 0, which is reserved, so the field named in the message tells
             // which of the two was judged first.
             p.ip = 0;
             p.staIp = 0;
         },
         MSG_ADDRESS_RESERVED, FieldId::Ip},
        {"station off: its addresses are sent as they stand",
         [](PanelValues& p) {
             // The zero address goes out unjudged at 314, and byte 274 says that the station is
             // off. Its netmask, gateway, SSID and key are still sent, as no patch clears them.
             p.staEnabled = false;
             p.staIp = 0;
         },
         MSG_NONE,
         FieldId::None,
         {{274, {0}}, {314, {0, 0, 0, 0}}}},
    });

struct FamilyCases {
    Family family;
    const char* name;
    const std::vector<SaveCase>* cases;
};

// Sits in the same unnamed namespace as FamilyCases, where GoogleTest's lookup by argument type
// finds it. Without it a failure would show the raw bytes of the struct.
void PrintTo(const FamilyCases& c, std::ostream* os) {
    *os << c.name;
}

class DeviceSave : public testing::TestWithParam<FamilyCases> {
protected:
    CTextCodec m_codec{"CP949"};
};

// Each case starts from a new panel and a new expected record, so edits do not carry over. A
// failing ASSERT leaves the whole test for that family, and the cases after it do not run.
TEST_P(DeviceSave, MessageOrExactRecord) {
    const Family f = GetParam().family;
    const Bytes stored = FindRecord(f);
    for (const SaveCase& c : *GetParam().cases) {
        SCOPED_TRACE(c.name);
        PanelValues panel = ShownPanel(f);
        c.edit(panel);
        const CheckOutcome out = BuildDeviceSave(f, stored, panel, m_codec);
        if (c.message != MSG_NONE) {
            ASSERT_TRUE(out.message.has_value());
            EXPECT_EQ(out.message->id, c.message);
            EXPECT_EQ(out.message->field, c.field);
            EXPECT_EQ(out.message->codePage, c.message == MSG_TEXT_NOT_STORABLE ? "CP949" : "");
            // A refusal carries no record, so a caller that looked at the datagram alone would
            // find nothing to send.
            EXPECT_TRUE(out.datagram.empty());
            continue;
        }
        // GoogleTest evaluates the streamed text only when the check fails, and then there is a
        // message to take the id from.
        ASSERT_FALSE(out.message.has_value()) << "message " << out.message->id;
        Bytes expected = ExpectedSett(f);
        for (const Patch& p : c.patches)
            Put(expected, p.offset, p.bytes);
        EXPECT_TRUE(SameBytes(out.datagram, expected));
    }
}

// The short name becomes the suffix of the test's name. GoogleTest requires these suffixes to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Families, DeviceSave,
                         testing::Values(FamilyCases{Family::Ub, "UB", &UB_CASES},
                                         FamilyCases{Family::Ub2, "UB2", &UB2_CASES},
                                         FamilyCases{Family::Ub3, "UB3", &UB3_CASES}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceSaveOther, KoreanTextsAreRefusedUnderAWesternCodePage) {
    const CTextCodec cp1252("CP1252");
    PanelValues panel = ShownPanel(Family::Ub);
    panel.name.text = "펌프";
    const CheckOutcome out = BuildDeviceSave(Family::Ub, FindRecord(Family::Ub), panel, cp1252);
    ASSERT_TRUE(out.message.has_value());
    // Hangul can be stored under CP949, so the refusal depends on the codec passed in, and the
    // message names that codec's code page.
    EXPECT_EQ(*out.message, (CheckMessage{MSG_TEXT_NOT_STORABLE, FieldId::Name, "CP1252", {}}));
}

// Neither a message nor a record comes back. An empty outcome here does not mean that the panel
// was found in order; the record for a relay server comes from BuildRelaySave.
TEST(DeviceSaveOther, RelayServersGetNoSetRecord) {
    const CTextCodec codec("CP949");
    const CheckOutcome out = BuildDeviceSave(Family::Relay, Bytes(37, 0), ShownPanel(Family::Ub), codec);
    EXPECT_FALSE(out.message.has_value());
    EXPECT_TRUE(out.datagram.empty());
}

// ---- Save Setting for relay servers -----------------------------------------------------

Bytes RelayReply() {
    Bytes r(37, 0);
    Put(r, 0, {0x02, 'G'});
    Put(r, 2, {0x0A, 0xBC, 0xDE, 0xF0, 0x12, 0x34});
    Put(r, 8, {192, 168, 0, 10});   // ip
    Put(r, 12, {192, 168, 0, 1});   // gateway
    Put(r, 16, {255, 255, 255, 0}); // netmask
    Put(r, 20, {'R', 'e', 'l', 'a', 'y', '-', 'E'});
    r[36] = 0;
    return r;
}

PanelValues RelayPanel() {
    // Agrees with RelayReply value for value, so a case that edits nothing stands for a panel the
    // user has not touched.
    PanelValues p;
    p.ip = 0xC0A8000A;
    p.netmask = 0xFFFFFF00;
    p.gateway = 0xC0A80001;
    p.mac = {"0A:BC:DE:F0:12:34", false};
    p.name = {"Relay-E", false};
    return p;
}

TEST(RelaySave, ChangeTestLooksAtAddressesAndDhcpOnly) {
    // IP, netmask, gateway and DHCP as the panel first showed them. Values are compared, not
    // whether a field was touched, so an address changed and changed back counts as unchanged.
    const ShownValues shown{0xC0A8000A, 0xFFFFFF00, 0xC0A80001, false};
    const struct {
        const char* name;
        std::function<void(PanelValues&)> edit;
        bool changed;
    } cases[] = {
        {"nothing touched", [](PanelValues&) {}, false},
        {"IP changed", [](PanelValues& p) { p.ip = 0xC0A8000B; }, true},
        {"IP changed and changed back", [](PanelValues& p) { p.ip = 0xC0A8000A; }, false},
        {"netmask changed", [](PanelValues& p) { p.netmask = 0xFFFF0000; }, true},
        {"gateway changed", [](PanelValues& p) { p.gateway = 0; }, true},
        {"DHCP ticked", [](PanelValues& p) { p.dhcp = true; }, true},
        {"name and port do not count",
         [](PanelValues& p) {
             p.name.text = "other";
             p.port.text = "1";
             p.relay1.text = "x";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelValues panel = RelayPanel();
        c.edit(panel);
        const auto m = CheckChanged(Family::Relay, panel, shown);
        if (c.changed)
            EXPECT_FALSE(m.has_value());
        else
            EXPECT_EQ(m, (CheckMessage{MSG_NOTHING_CHANGED, FieldId::None, "", {}}));
    }
}

TEST(RelaySave, DeviceFamiliesHaveNoChangeTest) {
    // RelayPanel holds exactly these values, so a relay server would be told that nothing changed.
    // A device gets no such message and can be saved again as it stands.
    const ShownValues shown{0xC0A8000A, 0xFFFFFF00, 0xC0A80001, false};
    for (Family f : {Family::Ub, Family::Ub2, Family::Ub3})
        EXPECT_FALSE(CheckChanged(f, RelayPanel(), shown).has_value());
}

TEST(RelaySave, SetRequestBytes) {
    const CTextCodec codec("CP949");
    const struct {
        const char* name;
        std::function<void(PanelValues&)> edit;
        // The request has 37 bytes: 02, then S for a static address or D for DHCP, the MAC at 2,
        // IP at 8, gateway at 12, netmask at 16, 16 name bytes at 20, and 03 at the end. The
        // letter alone tells about DHCP; byte 36, which holds the DHCP value in a reply, is the
        // end byte here.
        Bytes expected;
    } cases[] = {
        {"static address",
         [](PanelValues& p) { p.ip = 0xC0A80014; },
         {0x02, 'S', 0x0A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 192, 168, 0, 20, 192, 168, 0, 1, 255, 255, 255,
          0,    'R', 'e',  'l',  'a',  'y',  '-',  'E',  0,   0,   0, 0,  0,   0,   0, 0, 0,   0x03}},
        {"DHCP with zero addresses",
         [](PanelValues& p) {
             p.dhcp = true;
             p.ip = p.netmask = p.gateway = 0;
         },
         {0x02, 'D', 0x0A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,
          0,    'R', 'e',  'l',  'a',  'y',  '-',  'E',  0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03}},
        {"name of 20 characters keeps 16 and the end byte",
         [](PanelValues& p) { p.name.text = "ABCDEFGHIJKLMNOPQRST"; },
         {0x02, 'S', 0x0A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 192, 168, 0,   10,  192,
          168,  0,   1,    255,  255,  255,  0,    'A',  'B', 'C', 'D', 'E', 'F',
          'G',  'H', 'I',  'J',  'K',  'L',  'M',  'N',  'O', 'P', 0x03}},
        {"the MAC is the stored one, not the panel's",
         [](PanelValues& p) {
             p.mac.text = "11:22:33:44:55:66";
             p.gateway = 0xC0A800FE;
         },
         {0x02, 'S', 0x0A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 192, 168, 0, 10, 192, 168, 0, 254, 255, 255, 255,
          0,    'R', 'e',  'l',  'a',  'y',  '-',  'E',  0,   0,   0, 0,  0,   0,   0, 0,   0,   0x03}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelValues panel = RelayPanel();
        c.edit(panel);
        EXPECT_TRUE(SameBytes(BuildRelaySave(RelayReply(), panel, codec), c.expected));
    }
}

TEST(RelaySave, StaticAddressesAUnitCannotTakeAreRefused) {
    const struct {
        const char* name;
        std::function<void(PanelValues&)> edit;
        MessageId message;
        FieldId field;
        // The texts the message quotes: the address and then its mask for the network address,
        // otherwise just the value at fault.
        std::vector<std::string> values;
    } cases[] = {
        {"a usable address", [](PanelValues&) {}, MSG_NONE, FieldId::None, {}},
        {"the network address",
         [](PanelValues& p) { p.ip = 0xC0A80000; },
         MSG_ADDRESS_IS_NETWORK,
         FieldId::Ip,
         {"192.168.0.0", "255.255.255.0"}},
        {"a mask with gaps",
         [](PanelValues& p) { p.netmask = 0xFFFF00FF; },
         MSG_MASK_NOT_CONTIGUOUS,
         FieldId::Netmask,
         {"255.255.0.255"}},
        {"a loopback address",
         [](PanelValues& p) { p.ip = 0x7F000001; },
         MSG_ADDRESS_RESERVED,
         FieldId::Ip,
         {"127.0.0.1"}},
        {"DHCP on",
         [](PanelValues& p) { p.dhcp = true, p.ip = p.netmask = p.gateway = 0; },
         MSG_NONE,
         FieldId::None,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelValues panel = RelayPanel();
        c.edit(panel);
        const auto m = CheckStaticAddresses(Family::Relay, RelayReply(), panel);
        if (c.message == MSG_NONE)
            EXPECT_FALSE(m.has_value());
        else
            EXPECT_EQ(m, (CheckMessage{c.message, c.field, "", c.values}));
    }
}

// Asked, never refused: some sites route through a gateway outside the subnet on purpose.
TEST(GatewayQuestion, AskedForAStaticGatewayOutsideItsSubnet) {
    const struct {
        const char* name;
        Family family;
        std::function<void(PanelValues&)> edit;
        std::optional<CheckMessage> question;
    } cases[] = {
        {"relay server, gateway inside", Family::Relay, [](PanelValues&) {}, std::nullopt},
        {"relay server, gateway outside", Family::Relay, [](PanelValues& p) { p.gateway = 0xC0A80101; },
         CheckMessage{MSG_GATEWAY_OUTSIDE_CONFIRM,
                      FieldId::Gateway,
                      "",
                      {"192.168.1.1", "192.168.0.10", "255.255.255.0"}}},
        {"no gateway at all", Family::Relay, [](PanelValues& p) { p.gateway = 0; }, std::nullopt},
        {"DHCP on", Family::Ub,
         [](PanelValues& p) {
             p.dhcp = true;
             p.gateway = 0x0A000001;
         },
         std::nullopt},
        {"device, gateway outside", Family::Ub, [](PanelValues& p) { p.gateway = 0x0A000001; },
         CheckMessage{MSG_GATEWAY_OUTSIDE_CONFIRM,
                      FieldId::Gateway,
                      "",
                      {"10.0.0.1", "192.168.0.50", "255.255.255.0"}}},
        {"station gateway outside", Family::Ub3, [](PanelValues& p) { p.staGateway = 0x0B000001; },
         CheckMessage{
             MSG_GATEWAY_OUTSIDE_CONFIRM, FieldId::StaGateway, "", {"11.0.0.1", "10.1.1.7", "255.0.0.0"}}},
        {"station off", Family::Ub3,
         [](PanelValues& p) {
             p.staEnabled = false;
             p.staGateway = 0x0B000001;
         },
         std::nullopt},
        {"station DHCP on", Family::Ub3,
         [](PanelValues& p) {
             // The station's own DHCP flag settles the question about the station's gateway; the
             // unit's main DHCP setting is not touched here.
             p.staDhcp = true;
             p.staGateway = 0x0B000001;
         },
         std::nullopt},
        {"a UB unit has no station", Family::Ub, [](PanelValues& p) { p.staGateway = 0x0B000001; },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelValues panel = c.family == Family::Relay ? RelayPanel() : ShownPanel(c.family);
        // With the flag set, the UB case that fills in a station gateway shows that the family
        // decides there is no station, not the flag.
        if (c.family == Family::Ub) // ShownPanel fills the station for UB3 only
            panel.staEnabled = true;
        c.edit(panel);
        const Bytes stored = c.family == Family::Relay ? RelayReply() : FindRecord(c.family);
        EXPECT_EQ(GatewayQuestion(c.family, stored, panel), c.question);
    }
}

// ---- the password prompt ----------------------------------------------------------------

TEST(DevicePasswordPrompt, ComparesWithTheUnitsOwnPasswordExactly) {
    const CTextCodec codec("CP949");
    const struct {
        const char* name;
        Bytes storedPassword; // bytes 96.. of the record
        std::string typed;
        bool accepted;
    } cases[] = {
        {"same text", Z("pw-1234"), "pw-1234", true},
        {"other letter case", Z("pw-1234"), "PW-1234", false},
        {"prefix", Z("pw-1234"), "pw-123", false},
        {"longer", Z("pw-1234"), "pw-12345", false},
        {"empty password, empty entry", Z(""), "", true},
        {"empty password, something typed", Z(""), "x", false},
        {"Korean password in the code page", {0xB0, 0xA1, 0xB3, 0xAA, 0x31, 0}, "가나1", true},
        {"32 bytes without NUL", Bytes(32, 'q'), std::string(32, 'q'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes record = FindRecord(Family::Ub);
        // Junk runs from 96 to the end, so the bytes behind a stored NUL are not zero. The 32-byte
        // password fills 96 to 127 and the UB record ends at 128: reading on in search of a NUL
        // would leave the record.
        std::fill(record.begin() + 96, record.end(), JUNK);
        Put(record, 96, c.storedPassword);
        // DevicePassword first turns the stored bytes into text, and the entry is compared with
        // that text: B0 A1 B3 AA 31 has to become 가나1.
        const auto m = CheckDevicePassword(DevicePassword(record, codec), c.typed);
        if (c.accepted)
            EXPECT_FALSE(m.has_value());
        else
            EXPECT_EQ(m, (CheckMessage{MSG_DEVICE_PASSWORD_WRONG, FieldId::None, "", {}}));
    }
}

// ---- Change Password --------------------------------------------------------------------

TEST(ChangePassword, OnlyFamiliesWithAPassword) {
    EXPECT_EQ(CheckPasswordFamily(Family::Relay), (CheckMessage{MSG_SELECT_DEVICE, FieldId::None, "", {}}));
    for (Family f : {Family::Ub, Family::Ub2, Family::Ub3})
        EXPECT_FALSE(CheckPasswordFamily(f).has_value());
}

TEST(ChangePassword, DialogChecksInOrder) {
    const CTextCodec cp949("CP949");
    // The current password is compared first, then the two new entries with each other, and after
    // that the new text is judged. Length counts bytes in the code page, not characters: seven
    // Hangul at 2 bytes and one digit make 15 and fit, eight Hangul make 16 and do not.
    const struct {
        const char* name;
        std::string current, typed, retyped;
        MessageId message;
    } cases[] = {
        {"all right", "pw-1234", "new-pw", "new-pw", MSG_NONE},
        {"wrong current", "pw-123", "new-pw", "new-pw", MSG_PASSWORD_INCORRECT},
        {"wrong current before mismatch", "PW-1234", "a", "b", MSG_PASSWORD_INCORRECT},
        {"mismatch", "pw-1234", "new-pw", "new-pW", MSG_PASSWORDS_DIFFER},
        {"mismatch before too long", "pw-1234", std::string(16, 'x'), std::string(17, 'x'),
         MSG_PASSWORDS_DIFFER},
        {"15 characters", "pw-1234", std::string(15, 'x'), std::string(15, 'x'), MSG_NONE},
        {"16 characters", "pw-1234", std::string(16, 'x'), std::string(16, 'x'), MSG_PASSWORD_TOO_LONG},
        {"empty new password", "pw-1234", "", "", MSG_NONE},
        {"7 Korean characters and a digit are 15 bytes", "pw-1234", "가나다라마바사1", "가나다라마바사1",
         MSG_NONE},
        {"8 Korean characters are 16 bytes", "pw-1234", "가나다라마바사아", "가나다라마바사아",
         MSG_PASSWORD_TOO_LONG},
        {"unstorable", "pw-1234", std::string(EMOJI), std::string(EMOJI), MSG_TEXT_NOT_STORABLE},
        {"unstorable after a mismatch", "pw-1234", std::string(EMOJI), "x", MSG_PASSWORDS_DIFFER},
        {"a NUL would cut the password", "pw-1234", std::string("ab\0cd", 5), std::string("ab\0cd", 5),
         MSG_TEXT_HAS_NUL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = CheckNewPassword("pw-1234", c.current, c.typed, c.retyped, cp949);
        if (c.message == MSG_NONE) {
            EXPECT_FALSE(m.has_value());
            continue;
        }
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->id, c.message);
        if (c.message == MSG_TEXT_NOT_STORABLE) {
            // Compared whole, since this message also carries the password field and the name of
            // the code page.
            EXPECT_EQ(*m, (CheckMessage{MSG_TEXT_NOT_STORABLE, FieldId::Password, "CP949", {}}));
        }
    }
}

TEST(ChangePassword, UnitWithEmptyPasswordIsChangedWithAnEmptyCurrentEntry) {
    const CTextCodec codec("CP949");
    // An empty stored password equals an empty entry, so a unit without a password can still be
    // given its first one.
    EXPECT_FALSE(CheckNewPassword("", "", "n", "n", codec).has_value());
}

TEST(ChangePassword, PassRecordPerFamily) {
    const CTextCodec codec("CP949");
    const struct {
        Family family;
        std::string password;
        // The password in the code page's bytes, with its NUL. An empty password is a single zero
        // byte and looks just like the zeros around it.
        Bytes passwordBytes;
    } cases[] = {
        {Family::Ub, "new-pw", Z("new-pw")},
        {Family::Ub2, "", Z("")},
        {Family::Ub3, "가1", {0xB0, 0xA1, '1', 0}},
        {Family::Ub, std::string(15, 'x'), Z(std::string(15, 'x'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(RecordSize(c.family));
        // Apart from the word PASS, the MAC and the new password the record is zero, so the
        // addresses and the old password in the find reply must not be carried over.
        Bytes expected(RecordSize(c.family), 0);
        Put(expected, 0, {'P', 'A', 'S', 'S'});
        Put(expected, 6, DEVICE_MAC);
        Put(expected, 96, c.passwordBytes);
        EXPECT_TRUE(
            SameBytes(BuildPasswordChange(c.family, FindRecord(c.family), c.password, codec), expected));
    }
}

} // namespace
} // namespace orv
