// Whether a unit's answer after a save shows the settings sent: the records are written
// with numeric offsets, and each case changes what the save sent and what the unit answers.
#include "core/save_confirm.h"

#include "../support/record_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Patch = std::function<void(Bytes&)>;

using orvtest::Put;
using orvtest::PutField;

// A unit's answer as it stood before the save: 10.0.0.5/255.255.255.0 via 10.0.0.1, no
// DHCP, named "lobby", relay port 0x1234 (UB families), station 10.0.1.5.
Bytes Before(Family f) {
    if (f == Family::Relay) {
        Bytes r(37, 0);
        Put(r, 0, {0x02, 'G', 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
        // The relay record keeps its addresses in the order address, gateway, netmask. The other
        // families put the netmask second, so offsets and order don't carry over between the two
        // layouts.
        Put(r, 8, {10, 0, 0, 5});
        Put(r, 12, {10, 0, 0, 1});
        Put(r, 16, {255, 255, 255, 0});
        PutField(r, 20, 16, "lobby");
        return r;
    }
    // The size limits which offsets a patch may touch. Offset 156 exists only from the 188-byte
    // record up, and the station block from 314 and its DHCP byte at 326 need the 334-byte one.
    const std::size_t size = f == Family::Ub ? 128 : f == Family::Ub2 ? 188 : 334;
    Bytes r(size, 0);
    PutField(r, 0, 4, "FIND");
    Put(r, 6, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    Put(r, 12, {10, 0, 0, 5, 255, 255, 255, 0, 10, 0, 0, 1});
    PutField(r, 32, 28, "relay.example");
    // Most significant byte first, as a unit answers. Sent() writes the same port as 34 12, so the
    // raw bytes differ even when the port is unchanged.
    Put(r, 62, {0x12, 0x34});
    PutField(r, 64, 28, "lobby");
    if (f == Family::Ub2)
        PutField(r, 156, 28, "other");
    if (f == Family::Ub3)
        Put(r, 314, {10, 0, 1, 5, 255, 255, 255, 0, 10, 0, 1, 1});
    return r;
}

// What the save sent: the record before with the command of a set and the port least
// significant byte first, then `change`.
Bytes Sent(Family f, const Patch& change) {
    Bytes r = Before(f);
    if (f == Family::Relay) {
        // In a relay record the second byte is the command. The DHCP cases overwrite this 'S' with
        // 'D', because there the request travels in the command and not in a flag.
        r[1] = 'S';
    } else {
        PutField(r, 0, 4, "SETT");
        Put(r, 62, {0x34, 0x12});
    }
    // The patch runs last so that a case can replace the command or port bytes set above.
    change(r);
    return r;
}

// One row of the table. Both patches start from the same Before() record and are independent, so a
// change the unit took over must be written in both.
struct Case {
    const char* what;
    Family family;
    Patch sent;  // applied to the set record
    Patch after; // applied to the record before, as the unit answers afterwards
    SaveConfirmation::Outcome outcome;
    // Compared exactly, order included; empty when the save is confirmed.
    std::vector<std::string> differing;
};

// As `after`, this stands for a unit that still answers with its old settings.
const auto NOTHING = [](Bytes&) {};
const auto NEW_IP = [](Bytes& r) { Put(r, 12, {10, 0, 0, 9}); };
// The relay address sits at 8. NEW_IP writes at 12, which is the gateway in a relay record.
const auto NEW_RELAY_IP = [](Bytes& r) { Put(r, 8, {10, 0, 0, 9}); };
using O = SaveConfirmation::Outcome;

const Case CASES[] = {
    {"new address read back", Family::Ub, NEW_IP, NEW_IP, O::Confirmed, {}},
    {"old address still answered", Family::Ub, NEW_IP, NOTHING, O::Differs, {"ip"}},
    {"a field the save left alone may differ",
     Family::Ub,
     NEW_IP,
     [](Bytes& r) {
         Put(r, 12, {10, 0, 0, 9});
         // The save sent the name unchanged as "lobby", so a different name in the answer must not
         // count against it.
         PutField(r, 64, 28, "renamed elsewhere");
     },
     O::Confirmed,
     {}},
    {"DHCP on: the address the server gave is not compared",
     Family::Ub2,
     [](Bytes& r) {
         r[24] = 1;
         Put(r, 12, {0, 0, 0, 0});
     },
     [](Bytes& r) {
         r[24] = 1;
         Put(r, 12, {192, 168, 7, 3});
     },
     O::Confirmed,
     {}},
    {"DHCP asked but the unit kept its fixed address",
     Family::Ub2,
     [](Bytes& r) { r[24] = 1; },
     NOTHING,
     O::Differs,
     {"dhcp"}},
    {"port read back in the find record's byte order",
     Family::Ub,
     [](Bytes& r) {
         // Port 0x1235, least significant byte first. A matching answer holds 12 35, so the
         // comparison has to go by value and not by raw bytes.
         Put(r, 62, {0x35, 0x12});
     },
     [](Bytes& r) {
         Put(r, 62, {0x12, 0x35});
     },
     O::Confirmed,
     {}},
    {"port in the set record's byte order is not the port sent",
     Family::Ub,
     [](Bytes& r) {
         Put(r, 62, {0x35, 0x12});
     },
     [](Bytes& r) {
         // Read most significant byte first, these bytes give 0x3512, not the 0x1235 that was
         // sent. Equal raw bytes must therefore still be reported as a difference.
         Put(r, 62, {0x35, 0x12});
     },
     O::Differs,
     {"port"}},
    {"the company word the window writes is compared as sent",
     Family::Ub2,
     [](Bytes& r) { PutField(r, 156, 28, "halvery"); },
     [](Bytes& r) { PutField(r, 156, 28, "halvery"); },
     O::Confirmed,
     {}},
    {"a name cut to its field reads back cut",
     Family::Ub3,
     [](Bytes& r) { PutField(r, 64, 28, "a-name-cut-to-24-bytes-x"); },
     [](Bytes& r) { PutField(r, 64, 28, "a-name-cut-to-24-bytes-x"); },
     O::Confirmed,
     {}},
    {"text after the end of a name does not count",
     Family::Ub,
     [](Bytes& r) { PutField(r, 64, 28, "hall"); },
     [](Bytes& r) {
         PutField(r, 64, 28, "hall");
         // "hall" takes bytes 64 to 67, so byte 70 is inside the 28-byte field but past the text.
         r[70] = 'x';
     },
     O::Confirmed,
     {}},
    {"station DHCP on: station address not compared",
     Family::Ub3,
     [](Bytes& r) {
         r[326] = 1;
         PutField(r, 276, 16, "site-wifi");
     },
     [](Bytes& r) {
         r[326] = 1;
         PutField(r, 276, 16, "site-wifi");
         Put(r, 314, {172, 16, 0, 8});
     },
     O::Confirmed,
     {}},
    {"a new Wi-Fi key reads back",
     Family::Ub3,
     [](Bytes& r) { PutField(r, 258, 16, "new-key"); },
     [](Bytes& r) { PutField(r, 258, 16, "new-key"); },
     O::Confirmed,
     {}},
    {"the old Wi-Fi key still reported",
     Family::Ub3,
     [](Bytes& r) { PutField(r, 292, 16, "new-key"); },
     NOTHING,
     O::Differs,
     {"sta-password"}},
    {"two fields wrong, named in record order",
     Family::Ub3,
     [](Bytes& r) {
         PutField(r, 64, 28, "hall");
         // Offset 240 comes after the name at 64, which is why "ap" is expected second.
         r[240] = 1;
     },
     NOTHING,
     O::Differs,
     {"name", "ap"}},
    {"relay server: new address read back", Family::Relay, NEW_RELAY_IP, NEW_RELAY_IP, O::Confirmed, {}},
    {"relay server: still the old address", Family::Relay, NEW_RELAY_IP, NOTHING, O::Differs, {"ip"}},
    {"relay server: DHCP asked and reported",
     Family::Relay,
     [](Bytes& r) { r[1] = 'D'; },
     [](Bytes& r) {
         // The answer reports DHCP in byte 36, the last of the record, while the request was the
         // command 'D'. Confirming it means matching two different places.
         r[36] = 1;
         Put(r, 8, {192, 168, 7, 3});
     },
     O::Confirmed,
     {}},
    {"relay server: DHCP asked, not reported",
     Family::Relay,
     [](Bytes& r) { r[1] = 'D'; },
     NOTHING,
     O::Differs,
     {"dhcp"}},
};

TEST(SaveConfirm, ComparesWhatTheSaveChanged) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        const Bytes before = Before(c.family);
        const Bytes sent = Sent(c.family, c.sent);
        // Starting from the old record means that whatever the patch leaves alone is answered as
        // it was before the save.
        Bytes after = before;
        c.after(after);
        const SaveConfirmation got = ConfirmSave(c.family, before, sent, after);
        EXPECT_EQ(got.outcome, c.outcome);
        EXPECT_EQ(got.differing, c.differing);
    }
}

TEST(SaveConfirm, NoAnswerIsNotFound) {
    for (Family f : ALL_FAMILIES) {
        const Bytes before = Before(f);
        // An empty answer must give NotFound whatever was sent, so NEW_IP can serve every family,
        // even though it lands on the gateway in a relay record.
        EXPECT_EQ(ConfirmSave(f, before, Sent(f, NEW_IP), {}).outcome, O::NotFound);
    }
}

TEST(SaveConfirm, PasswordChangeReadsBackTheNewPassword) {
    Bytes pass(128, 0);
    PutField(pass, 0, 4, "PASS");
    PutField(pass, 96, 32, "new-pw");
    Bytes after = Before(Family::Ub);
    // Checked before any comparison: no answer is NotFound, not a differing password.
    EXPECT_EQ(ConfirmPasswordChange(pass, {}).outcome, O::NotFound);
    PutField(after, 96, 32, "old-pw");
    EXPECT_EQ(ConfirmPasswordChange(pass, after).differing, std::vector<std::string>{"password"});
    PutField(after, 96, 32, "new-pw");
    // "new-pw" ends at byte 101, so this byte lies in the 32-byte field but after the text, and
    // the password must still match.
    after[110] = 'x'; // after the end of the text
    EXPECT_EQ(ConfirmPasswordChange(pass, after).outcome, O::Confirmed);
}

// The names of the fields a save changes, in record order.
std::vector<std::string> ChangedNames(Family f, const Bytes& before, const Bytes& sent) {
    const CTextCodec codec("CP949");
    std::vector<std::string> names;
    for (const FieldChange& c : ChangedValues(f, before, sent, codec))
        names.push_back(c.field);
    return names;
}

TEST(SaveConfirm, ChangedValuesNameWhatTheSaveChanges) {
    // The command and the port's byte order differ from the record before, yet neither is a
    // changed setting, so no name may be listed.
    EXPECT_EQ(ChangedNames(Family::Ub, Before(Family::Ub), Sent(Family::Ub, NOTHING)),
              std::vector<std::string>{});
    // The address is zeroed along with switching DHCP on, but only "dhcp" is expected, without
    // "ip".
    EXPECT_EQ(ChangedNames(Family::Ub2, Before(Family::Ub2),
                           Sent(Family::Ub2,
                                [](Bytes& r) {
                                    r[24] = 1;
                                    Put(r, 12, {0, 0, 0, 0});
                                })),
              std::vector<std::string>{"dhcp"});
    // DHCP is recognised from the command byte here. The expected vector needs its own
    // parentheses, since the preprocessor would otherwise split the macro argument at the comma
    // between the braces.
    EXPECT_EQ(ChangedNames(Family::Relay, Before(Family::Relay),
                           Sent(Family::Relay,
                                [](Bytes& r) {
                                    r[1] = 'D';
                                    PutField(r, 20, 16, "hall");
                                })),
              (std::vector<std::string>{"dhcp", "name"}));
}

} // namespace
} // namespace orv
