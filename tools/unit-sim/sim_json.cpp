#include "sim_json.h"

#include <cstdint>

namespace orv::sim {

namespace {

class CJsonReader {
public:
    explicit CJsonReader(std::string_view text) : m_text(text) {}

    bool ParseUnits(std::vector<UnitFields>& units) {
        SkipSpace();
        if (!Expect('['))
            return false;
        SkipSpace();
        if (Peek() == ']') {
            ++m_nPos;
            return AtEnd();
        }
        for (;;) {
            UnitFields fields;
            if (!ParseObject(fields))
                return false;
            units.push_back(std::move(fields));
            SkipSpace();
            if (Peek() == ']') {
                ++m_nPos;
                return AtEnd();
            }
            if (!Expect(','))
                return false;
            SkipSpace();
        }
    }

    const std::string& Error() const { return m_strError; }

private:
    std::string_view m_text;
    std::size_t m_nPos = 0;
    std::string m_strError;

    char Peek() const { return m_nPos < m_text.size() ? m_text[m_nPos] : '\0'; }

    void SkipSpace() {
        while (m_nPos < m_text.size() && (m_text[m_nPos] == ' ' || m_text[m_nPos] == '\t' ||
                                          m_text[m_nPos] == '\n' || m_text[m_nPos] == '\r'))
            ++m_nPos;
    }

    bool Fail(const std::string& what) {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < m_nPos && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        m_strError = std::to_string(line) + ":" + std::to_string(column) + ": " + what;
        return false;
    }

    bool Expect(char c) {
        if (Peek() != c)
            return Fail(std::string("expected '") + c + "'");
        ++m_nPos;
        return true;
    }

    bool AtEnd() {
        SkipSpace();
        return m_nPos == m_text.size() || Fail("unexpected text after the array");
    }

    bool ParseObject(UnitFields& fields) {
        if (!Expect('{'))
            return false;
        SkipSpace();
        if (Peek() == '}') {
            ++m_nPos;
            return true;
        }
        for (;;) {
            std::string key, value;
            bool isNull = false;
            if (Peek() != '"')
                return Fail("expected a field name in double quotes");
            if (!ParseString(key))
                return false;
            SkipSpace();
            if (!Expect(':'))
                return false;
            SkipSpace();
            if (!ParseScalar(value, isNull))
                return false;
            if (!isNull)
                fields.emplace_back(std::move(key), std::move(value));
            SkipSpace();
            if (Peek() == '}') {
                ++m_nPos;
                return true;
            }
            if (!Expect(','))
                return false;
            SkipSpace();
        }
    }

    bool ParseScalar(std::string& value, bool& isNull) {
        const char c = Peek();
        if (c == '"')
            return ParseString(value);
        if (c == '{' || c == '[')
            return Fail("unit fields take plain values, not objects or arrays");
        const std::size_t start = m_nPos;
        while (m_nPos < m_text.size() && m_text[m_nPos] != ',' && m_text[m_nPos] != '}' &&
               m_text[m_nPos] != ']' && m_text[m_nPos] != ' ' && m_text[m_nPos] != '\t' &&
               m_text[m_nPos] != '\n' && m_text[m_nPos] != '\r')
            ++m_nPos;
        value = m_text.substr(start, m_nPos - start);
        if (value == "null") {
            isNull = true;
            return true;
        }
        if (value == "true" || value == "false")
            return true;
        const bool isNumber = !value.empty() &&
                              value.find_first_not_of("-+.eE0123456789") == std::string::npos &&
                              (value[0] == '-' || (value[0] >= '0' && value[0] <= '9'));
        if (!isNumber) {
            m_nPos = start;
            return Fail("expected a value");
        }
        return true;
    }

    static void AppendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool ParseHex4(std::uint32_t& cp) {
        cp = 0;
        for (int i = 0; i < 4; ++i, ++m_nPos) {
            const char c = Peek();
            cp <<= 4;
            if (c >= '0' && c <= '9')
                cp |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                cp |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                cp |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        return true;
    }

    bool ParseString(std::string& out) {
        ++m_nPos; // opening quote
        for (;;) {
            if (m_nPos >= m_text.size())
                return Fail("unterminated string");
            const char c = m_text[m_nPos++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = Peek();
            ++m_nPos;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!ParseHex4(cp))
                    return false;
                // A surrogate pair spells one character above U+FFFF.
                if (cp >= 0xD800 && cp < 0xDC00 && Peek() == '\\' && m_nPos + 1 < m_text.size() &&
                    m_text[m_nPos + 1] == 'u') {
                    m_nPos += 2;
                    std::uint32_t low = 0;
                    if (!ParseHex4(low))
                        return false;
                    if (low < 0xDC00 || low >= 0xE000)
                        return Fail("bad surrogate pair");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                --m_nPos;
                return Fail("bad escape in string");
            }
        }
    }
};

} // namespace

bool ParseUnitsJson(std::string_view text, std::vector<UnitFields>& units, std::string& error) {
    CJsonReader reader(text);
    if (reader.ParseUnits(units))
        return true;
    error = reader.Error();
    return false;
}

} // namespace orv::sim
