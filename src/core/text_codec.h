#pragma once
// Device texts are 8-bit text in the interface's code page (CP949 for Korean,
// CP1252 otherwise). This converts between those bytes and UTF-8 for display.
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace orv {

class CTextCodec {
public:
    explicit CTextCodec(std::string codePage);
    ~CTextCodec();
    CTextCodec(const CTextCodec&) = delete;
    CTextCodec& operator=(const CTextCodec&) = delete;

    const std::string& CodePage() const { return m_codePage; }

    // Decodes a fixed-width field up to its first NUL or its end, never beyond.
    // Bytes that are not valid in the code page show as U+FFFD.
    std::string Decode(std::span<const std::uint8_t> field) const;
    // Encodes UTF-8 text into at most maxBytes code-page bytes, cut after the last whole
    // character that fits. Characters the code page lacks become '?'.
    std::string Encode(std::string_view utf8, std::size_t maxBytes) const;
    // True when every character of the UTF-8 text exists in the code page, so Encode
    // replaces none of them.
    bool CanEncode(std::string_view utf8) const;

private:
    std::string m_codePage;
    mutable std::mutex m_mutex;
    void* m_toUtf8;
    void* m_fromUtf8;
};

// Reads one UTF-8 sequence starting at s[i]; returns its length (at least 1).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

} // namespace orv
