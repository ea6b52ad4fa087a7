/*
 * Converts device text to UTF-8 and back through two iconv descriptors, opened by the constructor
 * and closed by the destructor. A descriptor carries conversion state, so Decode, Encode and
 * CanEncode hold the mutex while they use one. Decode tries the whole text first and goes piece by
 * piece only if that fails. Encode and CanEncode always step by UTF-8 sequence, so that one
 * character can be replaced, refused or cut off by itself.
 */
#include "core/text_codec.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace orv {

namespace {
// What iconv_open returns on failure, (iconv_t)-1: a pointer made from an integer and meant
// to be a constant pointer, the two things these checks warn about.
// NOLINTNEXTLINE(misc-misplaced-const,performance-no-int-to-ptr)
const iconv_t BAD = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

iconv_t Cd(void* p) {
    return static_cast<iconv_t>(p);
}

// Converts the whole input; returns false when any byte could not be converted.
bool Convert(iconv_t cd, const char* in, std::size_t len, std::string& out) {
    // Returns the descriptor to its initial state, as an earlier failed conversion may have
    // stopped midway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[256];
    auto* src = const_cast<char*>(in);
    std::size_t left = len;
    while (left > 0) {
        char* dst = buf;
        std::size_t room = sizeof buf;
        const std::size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        // E2BIG only means that buf is full, so the loop goes on with the rest. On other errors
        // out keeps what was converted so far, which the callers discard.
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG)
            return false;
    }
    char* dst = buf;
    std::size_t room = sizeof buf;
    // A null input makes iconv write out whatever a stateful encoding still holds back.
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    return true;
}
} // namespace

// The lead byte gives the expected length, and the continuation bytes really present limit it. ED
// 95 9C gives 3, ED 95 followed by 'A' gives 2, and a stray 95 gives 1. The index must lie within
// the text.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    std::size_t k = 1;
    while (k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80)
        ++k;
    return k;
}

// The descriptors are opened from m_codePage, so it must stay declared before them. A failed open
// leaves BAD, which is tested before each use.
CTextCodec::CTextCodec(std::string codePage)
    : m_codePage(std::move(codePage)), m_toUtf8(iconv_open("UTF-8", m_codePage.c_str())),
      m_fromUtf8(iconv_open(m_codePage.c_str(), "UTF-8")) {}

CTextCodec::~CTextCodec() {
    if (Cd(m_toUtf8) != BAD)
        iconv_close(Cd(m_toUtf8));
    if (Cd(m_fromUtf8) != BAD)
        iconv_close(Cd(m_fromUtf8));
}

std::string CTextCodec::Decode(std::span<const std::uint8_t> field) const {
    if (field.empty()) // an empty span may carry no pointer, which memchr must not get
        return {};
    const void* nul = std::memchr(field.data(), 0, field.size());
    const std::size_t len =
        nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - field.data()) : field.size();
    const auto* bytes = reinterpret_cast<const char*>(field.data());
    std::string out;
    std::lock_guard lock(m_mutex);
    if (Cd(m_toUtf8) != BAD && Convert(Cd(m_toUtf8), bytes, len, out))
        return out;
    // Fall back to one character at a time so one bad byte does not lose the rest.
    out.clear();
    const auto convertPiece = [&](std::size_t at, std::size_t n, std::string& piece) {
        piece.clear();
        return Cd(m_toUtf8) != BAD && Convert(Cd(m_toUtf8), bytes + at, n, piece) && !piece.empty();
    };
    for (std::size_t i = 0; i < len;) {
        std::string piece;
        const auto c = static_cast<unsigned char>(bytes[i]);
        // A pair is tried first because a CP949 character can take two bytes, and its lead byte
        // alone would not convert. In a single-byte code page a pair simply gives two characters.
        if (c >= 0x80 && i + 1 < len && convertPiece(i, 2, piece)) {
            i += 2;
        } else {
            // An ASCII byte stands for itself when it cannot be converted, so plain text survives
            // even without a descriptor.
            if (!convertPiece(i, 1, piece))
                piece = c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string("\xEF\xBF\xBD");
            i += 1;
        }
        out += piece;
    }
    return out;
}

std::string CTextCodec::Encode(std::string_view utf8, std::size_t maxBytes) const {
    std::string out;
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = Utf8SequenceLength(utf8, i);
        std::string piece;
        if (Cd(m_fromUtf8) == BAD || !Convert(Cd(m_fromUtf8), utf8.data() + i, n, piece) || piece.empty())
            piece.assign(1, '?');
        // Stops at the first piece that does not fit instead of trying shorter ones after it. With
        // maxBytes 3 and two characters of 2 bytes each, only the first goes out.
        if (out.size() + piece.size() > maxBytes)
            break;
        out += piece;
        i += n;
    }
    return out;
}

bool CTextCodec::CanEncode(std::string_view utf8) const {
    std::lock_guard lock(m_mutex);
    if (Cd(m_fromUtf8) == BAD)
        return utf8.empty();
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = Utf8SequenceLength(utf8, i);
        std::string piece;
        if (!Convert(Cd(m_fromUtf8), utf8.data() + i, n, piece) || piece.empty())
            return false;
        i += n;
    }
    return true;
}

} // namespace orv
