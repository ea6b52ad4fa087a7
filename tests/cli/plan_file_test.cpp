// The plan file `orvanta plan` writes and `orvanta apply` reads: what each good file gives
// row by row, what each bad file is refused with, and that a written plan reads back as it
// was written (names with commas, quotes, blanks and Hangul included).
#include "cli/plan_file.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::cli {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

PlanRow Row(std::string mac, std::optional<Family> family, std::string adapter, Values values,
            std::size_t line) {
    return PlanRow{std::move(mac), family, std::move(adapter), std::move(values), line};
}

TEST(PlanFile, GoodFilesGiveTheirRows) {
    struct Case {
        const char* what;
        std::string text;
        PlanFormat format;
        std::vector<PlanRow> rows;
    };
    const Case cases[] = {
        {"csv as plan writes it",
         "mac,family,adapter,ip,name\n"
         "02:00:00:00:00:01,ub3,10.213.0.1,10.0.0.101,Door-01\n"
         "02:00:00:00:00:02,ub3,10.213.0.1,10.0.0.102,Door-02\n",
         PlanFormat::Csv,
         {Row("02:00:00:00:00:01", Family::Ub3, "10.213.0.1", {{"ip", "10.0.0.101"}, {"name", "Door-01"}}, 2),
          Row("02:00:00:00:00:02", Family::Ub3, "10.213.0.1", {{"ip", "10.0.0.102"}, {"name", "Door-02"}},
              3)}},
        {"spreadsheet csv: BOM, CRLF, upper-case header, quotes, blank line, empty cells",
         "\xEF\xBB\xBFMAC,Name,IP\r\n"
         "02-00-00-00-00-0A,\"Hall, \"\"east\"\"\",\r\n"
         "\r\n"
         "02:00:00:00:00:0b,,10.0.0.9\r\n",
         PlanFormat::Csv,
         {Row("02-00-00-00-00-0A", std::nullopt, "", {{"name", "Hall, \"east\""}}, 2),
          Row("02:00:00:00:00:0b", std::nullopt, "", {{"ip", "10.0.0.9"}}, 4)}},
        {"a quoted cell over two lines keeps its line end",
         "mac,name\n02:00:00:00:00:01,\"a\nb\"\n02:00:00:00:00:02,c\n",
         PlanFormat::Csv,
         {Row("02:00:00:00:00:01", std::nullopt, "", {{"name", "a\nb"}}, 2),
          Row("02:00:00:00:00:02", std::nullopt, "", {{"name", "c"}}, 4)}},
        {"json: numbers, flags, null and an empty family",
         R"([{"mac": "02:00:00:00:00:01", "port": 7000, "dhcp": false, "gateway": null, "family": ""},
             {"mac": "02:00:00:00:00:02", "family": "ub2", "relay2": "10.0.0.5", "dhcp": true}])",
         PlanFormat::Json,
         {Row("02:00:00:00:00:01", std::nullopt, "", {{"dhcp", "0"}, {"port", "7000"}}, 1),
          Row("02:00:00:00:00:02", Family::Ub2, "", {{"dhcp", "1"}, {"relay2", "10.0.0.5"}}, 2)}},
        {"json: one object alone",
         R"({"mac": "02:00:00:00:00:01", "adapter": "eth0", "name": "Gate"})",
         PlanFormat::Json,
         {Row("02:00:00:00:00:01", std::nullopt, "eth0", {{"name", "Gate"}}, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlanFile file = ParsePlanFile(c.text, c.format);
        // A failed assertion ends the whole test, so the cases after it do not run; the number
        // printed is that of the message in Text.
        ASSERT_FALSE(file.error) << static_cast<int>(file.error->text);
        EXPECT_EQ(file.rows, c.rows);
    }
}

TEST(PlanFile, BadFilesAreRefusedWithWhatIsWrong) {
    struct Case {
        const char* what;
        std::string text;
        PlanFormat format;
        // The message and the arguments that fill its placeholders, all of them strings, line
        // numbers included.
        PlanFileError error;
    };
    const Case cases[] = {
        {"unknown column",
         "mac,ip,colour\n02:00:00:00:00:01,10.0.0.1,red\n",
         PlanFormat::Csv,
         {Text::PlanUnknownColumn, {"colour"}}},
        {"a secret never goes in a file",
         "mac,ap-password\n02:00:00:00:00:01,x\n",
         PlanFormat::Csv,
         {Text::PlanUnknownColumn, {"ap-password"}}},
        {"the device password neither",
         R"([{"mac": "02:00:00:00:00:01", "password": "1234"}])",
         PlanFormat::Json,
         {Text::PlanUnknownColumn, {"password"}}},
        {"no mac column", "ip,name\n10.0.0.1,a\n", PlanFormat::Csv, {Text::PlanNoMacColumn, {}}},
        {"a column twice",
         "mac,ip,IP\n02:00:00:00:00:01,1,2\n",
         PlanFormat::Csv,
         {Text::PlanColumnTwice, {"ip"}}},
        {"a row without its MAC",
         "mac,ip\n02:00:00:00:00:01,10.0.0.1\n,10.0.0.2\n",
         PlanFormat::Csv,
         {Text::PlanNoMac, {"3"}}},
        {"a MAC that is none",
         "mac,ip\n02:00:00:00:00,10.0.0.1\n",
         PlanFormat::Csv,
         {Text::PlanBadMac, {"2", "02:00:00:00:00"}}},
        {"one MAC twice, written two ways",
         "mac,ip\n02:00:00:00:00:0a,10.0.0.1\n02-00-00-00-00-0A,10.0.0.2\n",
         PlanFormat::Csv,
         {Text::PlanMacTwice, {"02-00-00-00-00-0A"}}},
        {"a family that is none",
         "mac,family\n02:00:00:00:00:01,ub4\n",
         PlanFormat::Csv,
         {Text::PlanBadFamily, {"2", "ub4"}}},
        {"an unquoted comma",
         "mac,name\n02:00:00:00:00:01,Hall, east\n",
         PlanFormat::Csv,
         {Text::PlanCellCount, {"2", "3", "2"}}},
        {"an unclosed quote",
         "mac,name\n02:00:00:00:00:01,\"Hall\n",
         PlanFormat::Csv,
         {Text::PlanUnclosedQuote, {"2"}}},
        {"a header alone", "mac,ip\n", PlanFormat::Csv, {Text::PlanEmpty, {}}},
        {"nothing at all", "", PlanFormat::Csv, {Text::PlanEmpty, {}}},
        {"json cut short", R"([{"mac": "02:00:00:00:00:01")", PlanFormat::Json, {Text::PlanBadJson, {}}},
        {"json entries that are not objects",
         R"([{"mac": "02:00:00:00:00:01"}, "02:00:00:00:00:02"])",
         PlanFormat::Json,
         {Text::PlanNotObjects, {"2"}}},
        {"a json value that is a list",
         R"([{"mac": "02:00:00:00:00:01", "ip": ["10.0.0.1"]}])",
         PlanFormat::Json,
         {Text::PlanBadValue, {"1", "ip"}}},
        {"an empty json array", "[]", PlanFormat::Json, {Text::PlanEmpty, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlanFile file = ParsePlanFile(c.text, c.format);
        // Has to stop the test here, since the next lines read through the optional.
        ASSERT_TRUE(file.error);
        EXPECT_EQ(file.error->text, c.error.text);
        // Qt words the JSON parser's reason; the rest are ours.
        if (c.error.text != Text::PlanBadJson) {
            EXPECT_EQ(file.error->args, c.error.args);
        }
        EXPECT_TRUE(file.rows.empty());
    }
}

TEST(PlanFile, AWrittenPlanReadsBackAsWritten) {
    // The names hold what CSV must quote: a comma, quotes, outer blanks and a CRLF. The rows also
    // differ in their fields, so that the writer has to fill gaps.
    const std::vector<PlanRow> rows = {
        Row("02:00:00:00:00:01", Family::Ub3, "10.213.0.1",
            {{"ip", "10.0.0.101"}, {"name", "Hall, \"east\""}, {"mode", "server"}}, 1),
        Row("02:00:00:00:00:02", Family::Ub3, "10.213.0.1", {{"name", " 정문 "}, {"mode", "client"}}, 2),
        Row("02:00:00:00:00:03", Family::Ub3, "10.213.0.1", {{"ip", "10.0.0.103"}, {"name", "a\r\nb"}}, 3),
    };
    for (const PlanFormat format : {PlanFormat::Csv, PlanFormat::Json}) {
        SCOPED_TRACE(format == PlanFormat::Csv ? "csv" : "json");
        const std::string text = WritePlanFile(rows, format);
        // The name "-" says nothing about the format, so the written text must be recognisable by
        // its content alone.
        EXPECT_EQ(PlanFormatOf("-", text), format);
        const PlanFile back = ParsePlanFile(text, format);
        ASSERT_FALSE(back.error);
        ASSERT_EQ(back.rows.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(back.rows[i].mac, rows[i].mac);
            EXPECT_EQ(back.rows[i].family, rows[i].family);
            EXPECT_EQ(back.rows[i].adapter, rows[i].adapter);
            // Columns come back in the file's order: each row's own values, whatever order.
            for (const auto& v : rows[i].values)
                EXPECT_NE(std::ranges::find(back.rows[i].values, v), back.rows[i].values.end()) << v.first;
            // Together with the search above this rules out extra values, such as an empty one for
            // a cell the row never had.
            EXPECT_EQ(back.rows[i].values.size(), rows[i].values.size());
        }
    }
    // The columns: the keys first, then each field where it first appears; a field a row
    // lacks is an empty cell.
    EXPECT_TRUE(WritePlanFile(rows, PlanFormat::Csv).starts_with("mac,family,adapter,ip,name,mode\n"));
    // The second row has no ip, which shows as the two commas after the adapter. Its name is
    // quoted to protect the blanks at both ends.
    EXPECT_NE(
        WritePlanFile(rows, PlanFormat::Csv).find("\n02:00:00:00:00:02,ub3,10.213.0.1,,\" 정문 \",client\n"),
        std::string::npos);
}

TEST(PlanFile, TheFormatByNameElseByContent) {
    // A known extension decides, in either case of letters, even against the content: "[{}]" in
    // site.csv is still CSV. Otherwise the first character after a BOM and blanks does, "["
    // meaning JSON. An extension such as .txt leaves it to the content.
    EXPECT_EQ(PlanFormatOf("site.JSON", "mac\n"), PlanFormat::Json);
    EXPECT_EQ(PlanFormatOf("site.csv", "[{}]"), PlanFormat::Csv);
    EXPECT_EQ(PlanFormatOf("-", "\xEF\xBB\xBF \r\n [{}]"), PlanFormat::Json);
    EXPECT_EQ(PlanFormatOf("plan.txt", "mac,ip\n"), PlanFormat::Csv);
}

// Every text of plan and apply reads in both languages, and the Korean one is not the English.
TEST(PlanFile, EveryPlanAndApplyTextInBothLanguages) {
    // Walks the enumerators by number, so it covers just those declared from HelpPlan to
    // StateNotSent. A new text for plan or apply has to be declared between these two to be
    // checked here.
    for (int id = static_cast<int>(Text::HelpPlan); id <= static_cast<int>(Text::StateNotSent); ++id) {
        const auto text = static_cast<Text>(id);
        const std::string english = Tr(text, UiLanguage::English);
        const std::string korean = Tr(text, UiLanguage::Korean);
        EXPECT_FALSE(english.empty()) << id;
        EXPECT_FALSE(korean.empty()) << id;
        // Pure formats ("%1: %2", "MAC") read the same in both.
        if (english.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
            EXPECT_NE(english, korean) << id;
        }
    }
}

} // namespace
} // namespace orv::cli
