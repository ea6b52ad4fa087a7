/*
 * Walks a UTF-8 string once and copies what displays harmlessly while spelling out the rest as
 * backslash escapes. ASCII is settled byte by byte; any other byte goes to the decoder, and the
 * code point it yields decides between copying the sequence and escaping it. No state is kept
 * between calls.
 */
#include "core/printable_text.h"

#include <cstdint>
#include <cstdio>

namespace orv {

namespace {

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char esc[16];
    std::snprintf(esc, sizeof esc, format, value);
    out += esc;
}

// The code point of a well-formed UTF-8 sequence of `n` bytes at s[i], or none.
bool DecodeSequence(std::string_view s, std::size_t i, std::size_t& n, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(s[i]);
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        cp = lead & 0x1Fu;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        cp = lead & 0x0Fu;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        cp = lead & 0x07u;
        min = 0x10000;
    } else {
        // Continuation bytes, C0, C1 and F5 to FF cannot start a well-formed sequence. ASCII is
        // handled by the caller before it gets here.
        return false;
    }
    if (i + n > s.size())
        return false;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    return cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

bool ActsOnTerminal(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x061C;
}

} // namespace

std::string PrintableText(std::string_view utf8) {
    const std::string_view s = utf8;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c == '\t')
                out += "\\t";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c < 0x20 || c == 0x7F)
                AppendEscape(out, "\\x%02x", c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t n = 1;
        char32_t cp = 0;
        if (!DecodeSequence(s, i, n, cp)) {
            AppendEscape(out, "\\x%02x", c);
            // Steps over one byte, whatever length the failed decode left in n, so the bytes after
            // a broken lead are judged afresh: C3 41 gives \xc3 and then a plain A.
            ++i;
        } else {
            if (ActsOnTerminal(cp))
                AppendEscape(out, "\\u%04x", static_cast<unsigned>(cp));
            else
                out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace orv
