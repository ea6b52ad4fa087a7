// The save log's lines: which fields a save changed with their values before and as sent,
// exactly as written to the file, and never a password or Wi-Fi key.
#include "core/save_log.h"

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

// A unit's answer before the save: 10.0.0.5/255.255.255.0 via 10.0.0.1, no DHCP, named
// "lobby"; devices with relay "relay.example" port 4660 in client mode; a UB3 with the
// access point "Plant" (key "ap-key-1") and the station "Yard" (key "sta-key-1").
Bytes Before(Family f) {
    if (f == Family::Relay) {
        Bytes r(37, 0);
        Put(r, 0, {0x02, 'G', 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
        // Relay records hold address, gateway, mask in that order; the device records below hold
        // address, mask, gateway.
        Put(r, 8, {10, 0, 0, 5, 10, 0, 0, 1, 255, 255, 255, 0});
        PutField(r, 20, 16, "lobby");
        return r;
    }
    // Zero filling leaves the DHCP flag at byte 24 off and each text not written below empty.
    Bytes r(f == Family::Ub ? 128 : f == Family::Ub2 ? 188 : 334, 0);
    PutField(r, 0, 4, "find");
    Put(r, 6, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    Put(r, 12, {10, 0, 0, 5, 255, 255, 255, 0, 10, 0, 0, 1});
    PutField(r, 32, 28, "relay.example");
    // The answer carries the port most significant byte first: 0x12, 0x34 is 0x1234, or 4660.
    Put(r, 62, {0x12, 0x34});
    PutField(r, 64, 28, "lobby");
    // Only the 334-byte record reaches offset 240 and beyond; these writes would run past the end
    // of the shorter ones.
    if (f == Family::Ub3) {
        Put(r, 240, {1, 0});
        PutField(r, 242, 16, "Plant");
        PutField(r, 258, 16, "ap-key-1");
        Put(r, 274, {1, 0});
        PutField(r, 276, 16, "Yard");
        PutField(r, 292, 16, "sta-key-1");
    }
    return r;
}

// The record a save sent: a set request or SETT record from the answer, then `change`.
Bytes Sent(Family f, const Patch& change) {
    // Starting from the answer keeps every field that `change` leaves alone equal on both sides,
    // so a line should list only what the case altered.
    Bytes r = Before(f);
    if (f == Family::Relay) {
        r[1] = 'S';
        // The answer has 0 here, yet no expected relay line reports it: this byte must not count
        // as a change.
        r[36] = 0x03;
    } else {
        PutField(r, 0, 4, "SETT");
        // Still port 4660, in the byte order of a set record. Comparing raw bytes would report a
        // port change in every device save; the two sides must be compared as numbers.
        Put(r, 62, {0x34, 0x12}); // least significant byte first
    }
    // Runs last so that a case can override the header bytes set above, as the DHCP case does with
    // byte 1. An empty `change` would throw std::bad_function_call.
    change(r);
    return r;
}

struct Case {
    const char* what;
    Family family;
    SaveLogEvent event;
    // Null for a password change, which compares no records and so never calls Sent.
    Patch sent;
    SaveLogResult result;
    // Handed to the entry as it is, not worked out from the records, so it need not match the
    // changes. When empty, the line has no "differing" key.
    std::vector<std::string> differing;
    std::string line;                 // exactly as written
    std::vector<std::string> secrets; // texts the line must not hold
};

const char* const TIME = "2025-03-04T10:15:30+09:00";

const Case CASES[] = {
    {"relay save, confirmed",
     Family::Relay,
     SaveLogEvent::Save,
     [](Bytes& r) {
         Put(r, 8, {10, 0, 0, 9});
         PutField(r, 20, 16, "hall 2");
     },
     SaveLogResult::Confirmed,
     {},
     R"({"time":"2025-03-04T10:15:30+09:00","family":"relay","mac":"00:1A:2B:3C:4D:5E","event":"save",)"
     R"("result":"confirmed","confirmed":true,"changes":[{"field":"ip","old":"10.0.0.5","new":"10.0.0.9"},)"
     R"({"field":"name","old":"lobby","new":"hall 2"}]})",
     {}},
    {"relay save to DHCP: the addresses it sends as zeros are not changes",
     Family::Relay,
     SaveLogEvent::Save,
     [](Bytes& r) {
         // 'D' in place of 'S' is what makes the line report dhcp going from 0 to 1.
         r[1] = 'D';
         Put(r, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
     },
     SaveLogResult::NoAnswer,
     {},
     R"({"time":"2025-03-04T10:15:30+09:00","family":"relay","mac":"00:1A:2B:3C:4D:5E","event":"save",)"
     R"("result":"no-answer","confirmed":false,"changes":[{"field":"dhcp","old":"0","new":"1"}]})",
     {}},
    {"device save with DHCP, a new port, mode and a name with a quote, not taken",
     Family::Ub,
     SaveLogEvent::Save,
     [](Bytes& r) {
         r[24] = 1;
         // With DHCP on, the zeroed address must not appear as an ip change.
         Put(r, 12, {0, 0, 0, 0});
         r[60] = 2;                // server
         // Least significant byte first: 0x58 + 0x1B * 256 = 88 + 6912 = 7000.
         Put(r, 62, {0x58, 0x1B}); // port 7000
         PutField(r, 64, 28, "say \"hi\"");
     },
     SaveLogResult::NotTaken,
     {"dhcp", "name"},
     R"({"time":"2025-03-04T10:15:30+09:00","family":"ub","mac":"00:1A:2B:3C:4D:5E","event":"save",)"
     R"("result":"not-taken","confirmed":false,"differing":["dhcp","name"],"changes":[)"
     R"({"field":"dhcp","old":"0","new":"1"},{"field":"mode","old":"client","new":"server"},)"
     R"({"field":"port","old":"4660","new":"7000"},{"field":"name","old":"lobby","new":"say \"hi\""}]})",
     {}},
    {"password change",
     Family::Ub2,
     SaveLogEvent::PasswordChange,
     nullptr,
     SaveLogResult::Confirmed,
     {},
     R"({"time":"2025-03-04T10:15:30+09:00","family":"ub2","mac":"00:1A:2B:3C:4D:5E","event":"password",)"
     R"("result":"confirmed","confirmed":true,"changes":[{"field":"password"}]})",
     {}},
    {"Wi-Fi keys change: named, never shown",
     Family::Ub3,
     SaveLogEvent::Save,
     [](Bytes& r) {
         PutField(r, 242, 16, "Plant-2");
         // Old and new keys share the prefix "ap-key", so the one entry in `secrets` catches a
         // leak of either.
         PutField(r, 258, 16, "ap-key-2");
         PutField(r, 292, 16, "sta-key-2");
     },
     SaveLogResult::FamilyChanged,
     {},
     R"({"time":"2025-03-04T10:15:30+09:00","family":"ub3","mac":"00:1A:2B:3C:4D:5E","event":"save",)"
     R"("result":"family-changed","confirmed":false,"changes":[{"field":"ap-ssid","old":"Plant","new":"Plant-2"},)"
     R"({"field":"ap-password"},{"field":"sta-password"}]})",
     {"ap-key", "sta-key"}},
};

class SaveLogTest : public ::testing::TestWithParam<Case> {
protected:
    CTextCodec m_codec{"CP1252"};
};

TEST_P(SaveLogTest, LineHoldsTheChangesAndNoSecret) {
    const Case& c = GetParam();
    SaveLogEntry e;
    e.time = TIME;
    e.family = c.family;
    e.mac = "00:1A:2B:3C:4D:5E";
    e.event = c.event;
    e.result = c.result;
    e.differing = c.differing;
    // A password change takes its fixed field list; the other events compare the answer with the
    // record sent.
    e.changes = c.event == SaveLogEvent::PasswordChange
                    ? PasswordChangeFields()
                    : ChangedValues(c.family, Before(c.family), Sent(c.family, c.sent), m_codec);
    const std::string line = SaveLogLine(e);
    EXPECT_EQ(line, c.line);
    // Independent of the exact match above: it still fails if a key is ever pasted into an
    // expected line.
    for (const std::string& secret : c.secrets)
        EXPECT_EQ(line.find(secret), std::string::npos) << secret;
    // Each entry must stay on one line, and SaveLogLine adds no line end of its own.
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

// GoogleTest allows only letters, digits and underscores in these names, so the index stands in
// for `what`. Reordering CASES renames the tests.
INSTANTIATE_TEST_SUITE_P(Cases, SaveLogTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SaveLog, TextsAreDecodedFromTheDeviceCodePage) {
    const CTextCodec cp949("CP949");
    const auto changes = ChangedValues(Family::Ub, Before(Family::Ub),
                                       Sent(Family::Ub,
                                            [](Bytes& r) {
                                                // Four bytes, two characters: the log must hold them
                                                // as UTF-8, not as raw code-page bytes.
                                                PutField(r, 64, 28, "\xC1\xA4\xB9\xAE"); // 정문 in CP949
                                            }),
                                       cp949);
    EXPECT_EQ(changes, (std::vector<FieldChange>{{"name", "lobby", "정문"}}));
}

TEST(SaveLog, ChangesReadAsOldToNew) {
    // Three forms: two plain values, an empty old text that must show as "" rather than vanish,
    // and a field without values, for which the caller's word stands.
    const std::vector<FieldChange> changes = {
        {"ip", "10.0.0.5", "10.0.0.9"}, {"relay2", "", "relay2.example"}, {"sta-password", {}, {}}};
    EXPECT_EQ(ChangesText(changes, "changed"),
              "ip 10.0.0.5 -> 10.0.0.9; relay2 \"\" -> relay2.example; sta-password changed");
}

TEST(SaveLog, CsvDefusesFormulasAndQuotes) {
    SaveLogEntry e{TIME,
                   Family::Ub,
                   "00:1A:2B:3C:4D:5E",
                   SaveLogEvent::Save,
                   SaveLogResult::NotTaken,
                   {"ip", "name"},
                   {{"name", "a", "=cmd, x"}}};
    // The "confirmed" column follows from the result. Both list cells are quoted because they
    // contain commas; the changes cell starts with "name", so its inner = needs no apostrophe.
    EXPECT_EQ(SaveLogCsv({e}),
              "time,family,mac,event,confirmed,result,differing,changes\r\n"
              "2025-03-04T10:15:30+09:00,ub,00:1A:2B:3C:4D:5E,save,no,not-taken,\"ip, name\","
              "\"name a -> =cmd, x\"\r\n");
    e.changes = {{"name", "a", "b"}};
    e.mac = "=HYPERLINK()";
    // The commas in the search text pin the whole cell: the apostrophe must be its first
    // character.
    EXPECT_NE(SaveLogCsv({e}).find(",'=HYPERLINK(),"), std::string::npos);
    e.mac = " -1+cmd|'/C calc'!A0"; // a minus after blanks starts a formula too
    // The blank is kept and the apostrophe goes before it.
    EXPECT_NE(SaveLogCsv({e}).find(",' -1+cmd|'/C calc'!A0,"), std::string::npos);
}

TEST(SaveLog, NamesReadBack) {
    // The list is written by hand: a new result is covered only once it is added here. Two results
    // sharing one name would fail, since a name reads back as one value.
    for (SaveLogResult r :
         {SaveLogResult::Confirmed, SaveLogResult::NoAnswer, SaveLogResult::NotTaken,
          SaveLogResult::FamilyChanged, SaveLogResult::WindowClosed, SaveLogResult::AnotherSave})
        EXPECT_EQ(SaveLogResultFromName(SaveLogResultName(r)), r);
    EXPECT_EQ(SaveLogEventFromName("password"), SaveLogEvent::PasswordChange);
    // An unknown name gives no value instead of falling back to some result.
    EXPECT_EQ(SaveLogResultFromName("maybe"), std::nullopt);
}

} // namespace
} // namespace orv
