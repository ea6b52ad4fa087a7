// What `orvanta list` and `show` print for units with hostile names: on a terminal nothing
// of a name may act on it (retitle, recolour, move the cursor), whatever the code page
// decodes; into a file or a pipe JSON and CSV stay exact. The texts of the messages carry
// unit texts too ("Changes:") and are filtered alike.
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "core/text_codec.h"
#include "core/unit_fields.h"

#include "../support/record_bytes.h"

#include <gtest/gtest.h>

namespace orv::cli {
namespace {

using orvtest::Put;
using orvtest::PutField;
using orvtest::Record;

Record RelayNamed(std::string_view name) {
    Record r(37, 0);
    Put(r, 0, {0x02, 'G', 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    Put(r, 8, {192, 168, 0, 10, 192, 168, 0, 1, 255, 255, 255, 0});
    PutField(r, 20, 16, name);
    return r;
}

// A byte or character a terminal acts on: C0 but the line end, DEL, C1 (UTF-8 C2 80..9F).
bool ActsOnTerminal(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\r') || c == 0x7F)
            return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

struct HostileName {
    const char* what;
    std::string_view bytes; // as the unit sends them
    const char* codePage;
    const char* decoded;   // exact, as JSON and CSV into a file carry it
    const char* shown;     // on a terminal
    const char* jsonShown; // the JSON string on a terminal
};

const HostileName NAMES[] = {
    {"title and colour", "\x1b]0;X\x07\x1b[31mA", "CP1252", "\x1b]0;X\x07\x1b[31mA",
     "\\x1b]0;X\\x07\\x1b[31mA", "\"\\u001b]0;X\\u0007\\u001b[31mA\""},
    // ISO-8859-1 decodes 0x80-0x9F to the C1 controls; CSI (0x9B) recolours as ESC [ does.
    {"C1 under ISO-8859-1",
     "\x9b"
     "31mN\x85x",
     "ISO-8859-1",
     "\xC2\x9B"
     "31mN\xC2\x85x",
     "\\u009b31mN\\u0085x", "\"\\u009b31mN\\u0085x\""},
    // CP1252 shows the same bytes as printable characters: nothing to escape.
    {"the same bytes under CP1252",
     "\x9b"
     "31mN\x85x",
     "CP1252",
     "\xE2\x80\xBA"
     "31mN\xE2\x80\xA6x",
     "\xE2\x80\xBA"
     "31mN\xE2\x80\xA6x",
     "\"\xE2\x80\xBA"
     "31mN\xE2\x80\xA6x\""},
    {"tab, newline, DEL", "a\tb\nc\x7f", "CP1252", "a\tb\nc\x7f", "a\\tb\\nc\\x7f", "\"a\\tb\\nc\\u007f\""},
    // A terminal is no spreadsheet: a formula is shown as it is.
    {"formula", "=1+1", "CP1252", "=1+1", "=1+1", "\"=1+1\""},
};

TEST(TerminalOutput, HostileNamesNeverActOnTheTerminal) {
    for (const HostileName& n : NAMES) {
        SCOPED_TRACE(n.what);
        const CTextCodec codec(n.codePage);
        const std::vector<UnitFields> rows = {UnitFieldsOf(Family::Relay, RelayNamed(n.bytes), 0, codec)};
        ASSERT_EQ(FieldValue(rows[0], "name"), n.decoded);

        // The table and the one-unit lines are for people, wherever they go.
        for (bool terminal : {true, false}) {
            const std::string table = Render(rows, Format::Table, false, terminal);
            EXPECT_FALSE(ActsOnTerminal(table)) << table;
            EXPECT_NE(table.find("  " + std::string(n.shown) + "  "), std::string::npos) << table;
            const std::string lines = Render(rows, Format::Table, true, terminal);
            EXPECT_NE(lines.find("\nname     " + std::string(n.shown) + "\n"), std::string::npos) << lines;
            EXPECT_FALSE(ActsOnTerminal(lines)) << lines;
        }

        const std::string csv = Render(rows, Format::Csv, false, true);
        EXPECT_FALSE(ActsOnTerminal(csv)) << csv;
        EXPECT_NE(csv.find(",relay," + CsvCell(n.shown) + ",00:1a:2b:3c:4d:5e,"), std::string::npos) << csv;
        const std::string json = Render(rows, Format::Json, false, true);
        EXPECT_FALSE(ActsOnTerminal(json)) << json;
        EXPECT_NE(json.find("\"name\": " + std::string(n.jsonShown) + ","), std::string::npos) << json;

        // Into a file or a pipe they are exact: what a script reads back is the name.
        EXPECT_EQ(Render(rows, Format::Csv, false, false), WriteCsv(rows, {.crlf = false}));
        EXPECT_NE(Render(rows, Format::Csv, false, false).find(CsvCell(n.decoded)), std::string::npos);
        EXPECT_EQ(Render(rows, Format::Json, false, false), WriteJson(rows, {.typed = true}));
        EXPECT_NE(Render(rows, Format::Json, false, false).find(JsonString(n.decoded)), std::string::npos);
    }
}

// The messages on standard error carry unit texts and typed values as their arguments.
TEST(TerminalOutput, MessageArgumentsAreShownEscaped) {
    const std::string changes = Tr(Text::Changes, UiLanguage::English,
                                   {"name \x1b]0;X\x07Hall -> \xC2\x9B"
                                    "31mLobby"});
    EXPECT_FALSE(ActsOnTerminal(changes)) << changes;
    EXPECT_NE(changes.find("name \\x1b]0;X\\x07Hall -> \\u009b31mLobby"), std::string::npos) << changes;
    const std::string korean = Tr(Text::Changes, UiLanguage::Korean, {"이름\r\x1b[2J"});
    EXPECT_NE(korean.find("이름\\r\\x1b[2J"), std::string::npos) << korean;
    // The texts themselves keep their own line ends.
    EXPECT_NE(Tr(Text::Usage, UiLanguage::English).find("\nCommands:\n"), std::string::npos);
}

} // namespace
} // namespace orv::cli
