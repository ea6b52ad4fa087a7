// What `orvanta diff` prints for a set of differences, and what it says about a saved list
// that is not one, in both languages.
#include "cli/site_diff.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::cli {
namespace {

// Both lists go through the real reader, the saved one as JSON and the current one as CSV, so the
// comparison also crosses formats. The relay server is matched although its MAC is written with
// colons in one and dashes in the other. Row number 3 belongs to a different unit in each list,
// and these come out as one missing and one new unit, so the number does not pair units.
InventoryDiff Sample() {
    const InventoryFile saved = ReadInventory("saved.json", R"([
  {"no": "1", "family": "relay", "name": "Relay-A", "mac": "02:00:00:00:01:01", "ip": "192.168.7.5"},
  {"no": "2", "family": "ub", "name": "Gate", "mac": "02:00:00:00:02:01", "ip": "192.168.7.10"},
  {"no": "3", "family": "ub", "name": "Old", "mac": "02:00:00:00:02:09", "ip": "192.168.7.19"}
])");
    // An empty gateway cell counts as no gateway at all: the two rows ending in a comma give no
    // gateway change, while the relay server's filled cell is a change from nothing to 10.0.0.1.
    const InventoryFile now =
        ReadInventory("now.csv", "no,family,name,mac,ip,gateway\r\n"
                                 "1,relay,Relay-A,02-00-00-00-01-01,192.168.7.6,10.0.0.1\r\n"
                                 "2,ub,\"Gate\x1b]0;x\x07\",02:00:00:00:02:01,192.168.7.10,\r\n"
                                 "3,ub3,게이트,02:00:00:00:04:01,192.168.7.30,\r\n");
    // These are EXPECT checks because an ASSERT returns without a value, which a function
    // returning an InventoryDiff cannot do.
    EXPECT_FALSE(saved.error.has_value());
    EXPECT_FALSE(now.error.has_value());
    return CompareInventories(saved.inventory, now.inventory);
}

TEST(DiffOutput, TableNamesEveryUnitAndEachChangedFieldOldToNew) {
    SetUiLanguage(UiLanguage::English);
    // Wide Hangul counts two columns; a name that would retitle the terminal is escaped.
    EXPECT_EQ(
        WriteDiff(Sample(), Format::Table, true),
        "CHANGE   FAMILY  MAC                NAME              FIELD    OLD          NEW\n"
        "new      ub3     02:00:00:00:04:01  게이트            -        -            -\n"
        "missing  ub      02:00:00:00:02:09  Old               -        -            -\n"
        "changed  relay   02-00-00-00-01-01  Relay-A           ip       192.168.7.5  192.168.7.6\n"
        "changed  relay   02-00-00-00-01-01  Relay-A           gateway  -            10.0.0.1\n"
        "changed  ub      02:00:00:00:02:01  Gate\\x1b]0;x\\x07  name     Gate         Gate\\x1b]0;x\\x07\n");
    SetUiLanguage(UiLanguage::Korean);
    const std::string korean = WriteDiff(Sample(), Format::Table, true);
    SetUiLanguage(UiLanguage::English);
    // The header shows the padding rule: the widest word in the first column, 새 장비, takes 7
    // columns, so 변화 with its 4 columns gets 5 spaces to reach 7 plus the gap of 2.
    EXPECT_EQ(korean.substr(0, korean.find('\n')),
              "변화     종류   MAC                이름              필드     이전         지금");
    EXPECT_NE(korean.find("\n새 장비  ub3"), std::string::npos) << korean;
    // Two equal lists print nothing in a table, not even the header.
    EXPECT_EQ(WriteDiff(CompareInventories({}, {}), Format::Table, true), "");
}

TEST(DiffOutput, JsonForScripts) {
    const InventoryDiff d = Sample();
    const std::string json = WriteDiff(d, Format::Json, false);
    // The 133 counts bytes, not characters: each Hangul syllable of the name takes three in UTF-8.
    // It must equal the length of the expected text, so change both together.
    EXPECT_EQ(json.substr(0, 133),
              "{\"same\":false,\"new\":[{\"no\":\"3\",\"family\":\"ub3\",\"name\":\"게이트\","
              "\"mac\":\"02:00:00:00:04:01\",\"ip\":\"192.168.7.30\"}],\"missing\":[{\"no\":\"3\"");
    EXPECT_NE(
        json.find(
            "\"changed\":[{\"family\":\"relay\",\"mac\":\"02-00-00-00-01-01\",\"changes\":[{\"field\":\"ip\","
            "\"old\":\"192.168.7.5\",\"new\":\"192.168.7.6\"},{\"field\":\"gateway\",\"old\":null,"
            "\"new\":\"10.0.0.1\"}]}"),
        std::string::npos)
        << json;
    // Read back by the same reader a script's output would meet: the escapes hold.
    EXPECT_NE(json.find("\"new\":\"Gate\\u001b]0;x\\u0007\""), std::string::npos) << json;
    // Unlike the table, JSON always has its full shape, so a script can read the same keys when
    // nothing differs.
    EXPECT_EQ(WriteDiff(CompareInventories({}, {}), Format::Json, false),
              "{\"same\":true,\"new\":[],\"missing\":[],\"changed\":[]}\n");
}

TEST(DiffOutput, AFileThatIsNoListSaysWhereAndWhatToDo) {
    struct Case {
        const char* path;
        const char* text;
        const char* english;
        const char* korean;
    };
    const Case cases[] = {
        {"a.json", "[{\"family\": \"relay\",\n \"mac\": 7",
         "line 2, column 10: this is not well-formed JSON.", "2번째 줄 10번째 칸: 올바른 JSON이 아닙니다."},
        {"a.csv", "family,mac\nrelay,02:00:00:00:01:01\nub,02:00:00:00:01\n",
         "line 3: '02:00:00:00:01' is not a MAC address",
         "3번째 줄: '02:00:00:00:01' 은(는) MAC 주소가 아닙니다"},
        {"a.json", "[{\"mac\": \"02:00:00:00:01:01\"}]", "line 1: the unit has no family. Add one",
         "1번째 줄: 장비 종류(family)가 없습니다."},
        {"a.csv", "family,mac\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const InventoryFile file = ReadInventory(c.path, c.text);
        if (!*c.english) { // a header alone is a list of no units
            EXPECT_FALSE(file.error.has_value());
            continue;
        }
        ASSERT_TRUE(file.error.has_value());
        // The file was read once, before this switch: the error holds no finished sentence, and
        // InventoryErrorText words it in the language set at the time of the call.
        SetUiLanguage(UiLanguage::English);
        // Searching backwards from position 0 finds a match only at the start, so this pins the
        // opening of the message and leaves its end free.
        EXPECT_EQ(InventoryErrorText(*file.error).rfind(c.english, 0), 0U) << InventoryErrorText(*file.error);
        SetUiLanguage(UiLanguage::Korean);
        EXPECT_EQ(InventoryErrorText(*file.error).rfind(c.korean, 0), 0U) << InventoryErrorText(*file.error);
        SetUiLanguage(UiLanguage::English);
    }
}

} // namespace
} // namespace orv::cli
