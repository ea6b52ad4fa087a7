// Unit texts on a terminal: what a terminal would act on is written out, the rest is kept,
// and filtering twice changes nothing more.
#include "core/printable_text.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(PrintableText, WritesOutWhatATerminalActsOn) {
    // Some literals are split because a hex escape takes in the hex digits that follow it: \x9B31m
    // in one piece would be a single, too large escape. The NUL case gives its length, 4, since a
    // view of the bare literal would end at the NUL.
    const struct {
        const char* what;
        std::string_view text;
        const char* shown;
    } cases[] = {
        {"plain", "Gate-1 =1+1", "Gate-1 =1+1"},
        {"Hangul and other text", "정문 ÄÖ €", "정문 ÄÖ €"},
        {"title", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
        {"colour and clear", "\x1b[31m\x1b[2J", "\\x1b[31m\\x1b[2J"},
        {"tab, line ends", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"NUL and DEL", std::string_view("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"C1: CSI, NEL, OSC",
         "\xC2\x9B"
         "31m\xC2\x85\xC2\x9D",
         "\\u009b31m\\u0085\\u009d"},
        {"first and last C1", "\xC2\x80\xC2\x9F", "\\u0080\\u009f"},
        {"NBSP is text", "\xC2\xA0", "\xC2\xA0"},
        {"bidi override and isolates",
         "abc\xE2\x80\xAE"
         "fed\xE2\x81\xA6x\xE2\x81\xA9",
         "abc\\u202efed\\u2066x\\u2069"},
        {"line separator",
         "a\xE2\x80\xA8"
         "b",
         "a\\u2028b"},
        {"a lone 8-bit byte",
         "\x9b"
         "31m",
         "\\x9b31m"},
        {"a cut sequence", "ab\xEC\xA0", "ab\\xec\\xa0"},
        {"an overlong ESC", "\xC0\x9B", "\\xc0\\x9b"},
        {"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.text), c.shown) << c.what;
        // The escapes are plain characters and the backslash itself is kept as it is, so a second
        // pass finds nothing to write out. Doubling backslashes would break this, because \x1b
        // would grow with each pass.
        EXPECT_EQ(PrintableText(PrintableText(c.text)), c.shown) << c.what;
    }
}

} // namespace
} // namespace orv
