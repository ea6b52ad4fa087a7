// Device texts are code-page bytes in fixed fields; the user reads and types UTF-8.
#include "core/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;
const std::string REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD

Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
std::string S(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

struct DecodeCase {
    const char* what;
    Bytes field;
    std::string text;
};

void ExpectDecodes(const CTextCodec& codec, const std::vector<DecodeCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codec.Decode(c.field), c.text);
    }
}

TEST(TextCodecDecode, Cp949) {
    const CTextCodec codec("CP949");
    ExpectDecodes(codec, {
                             {"Korean", {0xC7, 0xD1, 0xB1, 0xDB}, "한글"},
                             {"Korean then NUL padding", {0xB0, 0xA1, 0xB3, 0xAA, 0, 0, 0}, "가나"},
                             {"ASCII and Korean", {'R', 'L', '-', 0xC7, 0xD1, '1'}, "RL-한1"},
                             {"UHC extension with ASCII trail byte", {0x8C, 0x63}, "똠"},
                             {"NUL ends the text", {'A', 'B', 0, 'C', 'D'}, "AB"},
                             {"leading NUL", {0, 'A', 'B'}, ""},
                             {"empty field", {}, ""},
                         });
}

TEST(TextCodecDecode, Cp1252) {
    const CTextCodec codec("CP1252");
    ExpectDecodes(codec, {
                             {"e acute", {'C', 'a', 'f', 0xE9}, "Café"},
                             {"euro sign", {0x80, '5'}, "€5"},
                             {"NUL ends the text", {0xE9, 0, 0xE9}, "é"},
                         });
}

// A bad byte shows as one replacement character; the text after it is kept.
TEST(TextCodecDecode, InvalidBytesAreReplacedAndTheRestIsKept) {
    const CTextCodec cp949("CP949");
    ExpectDecodes(cp949, {
                             {"FF before ASCII", {'A', 0xFF, 'B', 'C'}, "A" + REPLACEMENT + "BC"},
                             {"80 before ASCII", {0x80, 'O', 'K'}, REPLACEMENT + "OK"},
                             {"FF before Korean", {0xFF, 0xC7, 0xD1}, REPLACEMENT + "한"},
                             {"lead byte before space", {0xC7, ' ', 'x'}, REPLACEMENT + " x"},
                             {"empty-field marker", {0xFF, 0xFF, 'a'}, REPLACEMENT + REPLACEMENT + "a"},
                             {"lead byte at the end", {'a', 0xC7}, "a" + REPLACEMENT},
                         });
    const CTextCodec cp1252("CP1252");
    ExpectDecodes(cp1252, {
                              {"undefined 81", {0x81, 'a', 'b', 'c'}, REPLACEMENT + "abc"},
                              {"undefined 8D between letters", {0xE9, 0x8D, 0xE9}, "é" + REPLACEMENT + "é"},
                          });
}

// A text that fills its field has no NUL: it ends with the field, never past it.
TEST(TextCodecDecode, FieldWithoutNulIsReadOnlyToItsEnd) {
    const Bytes record = {'N', 'A', 'M', 'E', 0xC7, 0xD1, 0xB1, 0xDB, 'X', 'Y', 0xC7, 0xD1};
    const std::span<const std::uint8_t> all(record);
    const CTextCodec codec("CP949");
    EXPECT_EQ(codec.Decode(all.first(4)), "NAME");
    EXPECT_EQ(codec.Decode(all.subspan(4, 4)), "한글");
    EXPECT_EQ(codec.Decode(all.subspan(4, 5)), "한글X");
    // The field ends inside a character: the half is shown as bad, the byte after is not read.
    EXPECT_EQ(codec.Decode(all.subspan(4, 3)), "한" + REPLACEMENT);
    EXPECT_EQ(codec.Decode(all.subspan(8, 3)), "XY" + REPLACEMENT);
}

TEST(TextCodecEncode, ConvertsToCodePageBytes) {
    const CTextCodec cp949("CP949"), cp1252("CP1252");
    EXPECT_EQ(cp949.Encode("한글", 24), S({0xC7, 0xD1, 0xB1, 0xDB}));
    EXPECT_EQ(cp949.Encode("UB-7 가", 24), S({'U', 'B', '-', '7', ' ', 0xB0, 0xA1}));
    EXPECT_EQ(cp1252.Encode("Café €", 24), S({'C', 'a', 'f', 0xE9, ' ', 0x80}));
    EXPECT_EQ(cp1252.Encode("", 24), "");
}

TEST(TextCodecEncode, CharactersTheCodePageLacksBecomeQuestionMarks) {
    const CTextCodec cp949("CP949"), cp1252("CP1252");
    EXPECT_EQ(cp1252.Encode("한a글", 24), "?a?");
    EXPECT_EQ(cp949.Encode("x😀y", 24), "x?y");
    EXPECT_EQ(cp949.Encode("é", 24), "?");
    // Input that is not UTF-8 at all does not swallow what follows.
    EXPECT_EQ(cp1252.Encode("\xFF"
                            "ab",
                            24),
              "?ab");
}

// Whatever the limit, the bytes are a whole-character prefix of the text and nothing more
// fits: the next character would pass the limit.
TEST(TextCodecEncode, CutsAfterTheLastWholeCharacter) {
    const CTextCodec codec("CP949");
    const std::vector<std::string> chars = {"a",  "가", "나", "b",  "다", "라", "마", "바", "사", "아",
                                            "자", "차", "카", "타", "파", "c",  "하", "한", "글"};
    std::string text;
    for (const auto& c : chars)
        text += c;
    for (std::size_t limit = 0; limit <= 40; ++limit) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const std::string bytes = codec.Encode(text, limit);
        EXPECT_LE(bytes.size(), limit);
        std::string wholePrefix;
        std::size_t wholeBytes = 0, taken = 0;
        while (taken < chars.size()) {
            const std::size_t n = chars[taken].size() == 1 ? 1 : 2; // ASCII or one CP949 pair
            if (wholeBytes + n > limit)
                break;
            wholeBytes += n;
            wholePrefix += chars[taken++];
        }
        EXPECT_EQ(bytes.size(), wholeBytes);
        EXPECT_EQ(codec.Decode(B(bytes)), wholePrefix);
    }
}

TEST(TextCodecEncode, TwentyFourByteFieldNeverSplitsAKoreanCharacter) {
    const CTextCodec codec("CP949");
    const std::string thirteen = "가나다라마바사아자차카타파"; // 26 bytes in CP949
    const std::string cut = codec.Encode(thirteen, 24);
    EXPECT_EQ(cut.size(), 24u);
    EXPECT_EQ(codec.Decode(B(cut)), "가나다라마바사아자차카타");
    const std::string shifted = codec.Encode("a" + thirteen, 24);
    EXPECT_EQ(shifted.size(), 23u);
    EXPECT_EQ(codec.Decode(B(shifted)), "a가나다라마바사아자차카");
}

} // namespace
} // namespace orv
