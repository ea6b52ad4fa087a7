// The command line of `orvanta` as a user types it, and the table people read.
#include "cli/options.h"
#include "cli/output.h"
#include "platform/ui_language.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace orv::cli {
namespace {

// Feeds argument vectors to ParseOptions, as if a user had typed them after the program's name,
// and compares either the parsed options or the whole error sentence. Each good command line is
// asserted to have an empty error before its options are read. The sentences are compared word for
// word in English, so the fixture fixes the interface language for its tests. The last two tests
// stand outside the fixture: one looks at the libraries mapped into the process, the other at how
// the table writer pads columns.
class OptionsTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one. The language is shared by
    // the whole process and is not put back afterwards.
    static void SetUpTestSuite() { SetUiLanguage(UiLanguage::English); }
};

TEST_F(OptionsTest, ValuesAndDefaults) {
    const ParsedOptions d = ParseOptions({"list"});
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.options.families.size(), 4u);
    EXPECT_EQ(d.options.waitMs, 1500);
    EXPECT_EQ(d.options.retries, 3);
    EXPECT_EQ(d.options.confirmWaitMs, 5000);
    EXPECT_EQ(d.options.adapter, "");

    // Both spellings of a value, `--retries=1` and `--wait 200`, are mixed with plain arguments.
    // After `--` nothing is an option any more, so `--odd=x` is not refused as unknown.
    const ParsedOptions p =
        ParseOptions({"set", "00:1a:2b:3c:4d:5e", "--family=ub3", "name=a=b", "--wait", "200", "--retries=1",
                      "--adapter", "eth0", "--dry-run", "--confirm-wait", "0", "--password-stdin", "--from",
                      "unit.json", "--", "--odd=x"});
    ASSERT_EQ(p.error, "");
    const Options& o = p.options;
    EXPECT_EQ(o.command, "set");
    // The plain arguments keep their order although options stood between them, and `--` itself is
    // dropped. `name=a=b` arrives whole; splitting it at `=` is not the parser's work.
    EXPECT_EQ(o.arguments, (std::vector<std::string>{"00:1a:2b:3c:4d:5e", "name=a=b", "--odd=x"}));
    EXPECT_EQ(o.families, std::vector<Family>{Family::Ub3});
    EXPECT_EQ(o.waitMs, 200);
    EXPECT_EQ(o.retries, 1);
    EXPECT_EQ(o.adapter, "eth0");
    EXPECT_TRUE(o.dryRun);
    // Zero is a value of its own here and must not be taken as "not given", which would yield the
    // default of 5000.
    EXPECT_EQ(o.confirmWaitMs, 0);
    EXPECT_TRUE(o.passwordStdin);
    EXPECT_EQ(o.fromFile, "unit.json");

    const ParsedOptions l = ParseOptions({"list", "--columns", "port,mac,adapter", "--expect=20", "--wide"});
    ASSERT_EQ(l.error, "");
    EXPECT_EQ(l.options.columns, (std::vector<std::string>{"port", "mac", "adapter"}));
    EXPECT_EQ(l.options.expect, 20);
    EXPECT_TRUE(l.options.wide);
    // A family named twice counts once, at its first place: ub3,relay,ub3 gives Ub3, then Relay.
    EXPECT_EQ(ParseOptions({"list", "--family", "ub3,relay,ub3"}).options.families,
              (std::vector<Family>{Family::Ub3, Family::Relay}));
    EXPECT_TRUE(ParseOptions({"-V"}).options.version);
    EXPECT_TRUE(ParseOptions({"show", "-h"}).options.help);
    EXPECT_EQ(ParseOptions({"help", "list"}).options.arguments, std::vector<std::string>{"list"});
}

TEST_F(OptionsTest, PlanValuesInTheOrderGiven) {
    const ParsedOptions p =
        ParseOptions({"plan", "--family", "ub3", "--first-ip=10.0.0.101", "--step", "2", "--name",
                      "Door-{n:02}", "--relay", "10.0.0.250", "--format", "json"});
    ASSERT_EQ(p.error, "");
    using Values = std::vector<std::pair<std::string, std::string>>;
    // Names lose their dashes and values stay text, so the step is "2" and not a number.
    // `--family` and `--format` have their own members and do not appear in this list.
    EXPECT_EQ(
        p.options.planValues,
        (Values{
            {"first-ip", "10.0.0.101"}, {"step", "2"}, {"name", "Door-{n:02}"}, {"relay", "10.0.0.250"}}));
    // Kept apart from the format itself, so that a format asked for can be told from the default
    // one.
    EXPECT_TRUE(p.options.formatGiven);

    const ParsedOptions a = ParseOptions({"apply", "site.csv", "--skip-missing", "--force", "--dry-run",
                                          "--password-stdin", "--confirm-wait", "800", "--format", "csv"});
    ASSERT_EQ(a.error, "");
    EXPECT_EQ(a.options.arguments, std::vector<std::string>{"site.csv"});
    EXPECT_TRUE(a.options.skipMissing && a.options.force && a.options.dryRun && a.options.passwordStdin);
    EXPECT_EQ(a.options.confirmWaitMs, 800);
    EXPECT_EQ(a.options.format, Format::Csv);
}

TEST_F(OptionsTest, UsageErrorsNameTheirCause) {
    // The list as the message prints it, in its order. A column added to or renamed in the tool
    // has to be changed here too.
    const std::string COLUMNS =
        "no family name mac ip netmask gateway dhcp relay1 relay2 port mode wifi ap ap-auth "
        "ap-ssid sta sta-auth sta-ssid sta-mac sta-ip sta-netmask sta-gateway sta-dhcp adapter";
    // An option is known or unknown per command: `--dry-run` parses for set and apply above, yet
    // is unknown to list and plan here. A bad value is quoted whole, so 'ub,' keeps the comma
    // whose empty last item makes it wrong.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"lst"}, "unknown command 'lst'. Run 'orvanta --help' for the commands."},
        {{"list", "--colour"}, "unknown option '--colour'. Run with --help for the options."},
        {{"list", "--dry-run"}, "unknown option '--dry-run'. Run with --help for the options."},
        {{"set", "--format", "json"}, "unknown option '--format'. Run with --help for the options."},
        {{"list", "--wait"}, "--wait needs a value."},
        {{"list", "--wait", "soon"}, "'soon' is not a valid value for --wait (milliseconds, 0 to 600000)."},
        {{"list", "--retries", "0"}, "'0' is not a valid value for --retries (1 to 20)."},
        {{"list", "--family", "UB4"},
         "'UB4' is not a valid value for --family (relay, ub, ub2, ub3, several of them as ub,ub3, or all)."},
        {{"list", "--family", "ub,"},
         "'ub,' is not a valid value for --family (relay, ub, ub2, ub3, several of them as ub,ub3, or all)."},
        {{"show", "--format=xml"}, "'xml' is not a valid value for --format (table, json or csv)."},
        {{"--family", "ub"}, "unknown option '--family'. Run with --help for the options."},
        // The plan's values belong to plan, --skip-missing to apply.
        {{"set", "--first-ip", "10.0.0.1"}, "unknown option '--first-ip'. Run with --help for the options."},
        {{"apply", "--name", "Door-{n}"}, "unknown option '--name'. Run with --help for the options."},
        {{"plan", "--skip-missing"}, "unknown option '--skip-missing'. Run with --help for the options."},
        {{"plan", "--dry-run"}, "unknown option '--dry-run'. Run with --help for the options."},
        {{"plan", "--step"}, "--step needs a value."},
        {{"list", "--columns", "mac,,ip"}, "unknown column ''. Columns: " + COLUMNS},
        {{"list", "--columns", "mac,password"}, "unknown column 'password'. Columns: " + COLUMNS},
        {{"list", "--expect", "-1"},
         "'-1' is not a valid value for --expect (a number of units, 0 to 1000000)."},
        {{"show", "--wide"}, "unknown option '--wide'. Run with --help for the options."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseOptions(c.args).error, c.error);
}

// The tool's code, linked as the program links it, brings in no GUI library.
TEST(NoGuiTest, NoGuiLibraryIsMapped) {
    // Linux lists here each file mapped into this very process. Finding libQt6Core first proves
    // that the list was read; with an empty text the two checks for absent libraries would pass
    // without meaning anything.
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    EXPECT_NE(text.str().find("libQt6Core"), std::string::npos);
    EXPECT_EQ(text.str().find("libQt6Gui"), std::string::npos);
    EXPECT_EQ(text.str().find("libQt6Widgets"), std::string::npos);
}

TEST(OutputTest, TableColumnsAlignForWideCharacters) {
    // Widths are counted in terminal columns, not bytes. The longest name is Gate\tA written out,
    // 7 columns; 정문 takes 4, so 3 blanks of padding and the 2 between columns follow it. The
    // second row has no port and shows "-".
    const std::vector<UnitFields> rows = {
        {{"no", "1"}, {"family", "ub"}, {"name", "정문"}, {"port", "7000"}},
        {{"no", "2"}, {"family", "relay"}, {"name", "Gate\tA"}},
    };
    // A tab shows written out (output_test.cpp has the hostile names).
    EXPECT_EQ(WriteTable(rows), "no  family  name     port\n"
                                "1   ub      정문     7000\n"
                                "2   relay   Gate\\tA  -\n");
    // Two Hangul syllables of 2 columns each and two letters make 6, while the UTF-8 string is 8
    // bytes long.
    EXPECT_EQ(DisplayWidth("한글ab"), 6u);
}

} // namespace
} // namespace orv::cli
