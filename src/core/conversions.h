#pragma once
// Text-to-byte conversions used when a set record is built from the detail panel.
// They work on the bytes of the text (code-page bytes; for the ASCII texts these
// fields hold, bytes and characters are the same), exactly as the units expect them,
// including their leniencies: separators are never checked, bad octets wrap.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orv {

// Length of a MAC text in the form 00:00:00:00:00:00.
inline constexpr std::size_t MAC_TEXT_LENGTH = 17;

// Byte n (0-5) of a 17-character MAC text: the characters at 3n and 3n+1 read as hex
// digits, non-hex characters skipped, low 8 bits. Any other length, or n outside 0-5, gives 0.
std::uint8_t ParseMacOctet(std::string_view text, int n);
// The six bytes of ParseMacOctet; six zero bytes unless the text is 17 characters long.
std::array<std::uint8_t, 6> MacTextToBytes(std::string_view text);

// True when the text holds an ASCII letter: such a relay address is a host name.
bool IsHostName(std::string_view text);

// Part n (0-3) of a dotted address as one byte: requires at least 5 characters and
// exactly three dots; the part's DecimalValue, low 8 bits (300 gives 44). Otherwise 0.
std::uint8_t DottedOctet(std::string_view text, int n);

// What atoi gives for the text: leading white space skipped, an optional sign, then
// decimal digits up to the first other character; no digits gives 0. A value beyond
// the 32-bit range saturates at INT32_MAX or INT32_MIN, as the units' own tools do.
std::int32_t DecimalValue(std::string_view text);

// The derived relay fields of a set record: whether the address is a host name, and
// when it is not, its four octets (all zero for a host name).
struct RelayAddressBytes {
    bool isHost = false;
    std::array<std::uint8_t, 4> ip{};
};
RelayAddressBytes RelayAddressToBytes(std::string_view text);

} // namespace orv
