#pragma once
// Byte helpers shared by the simulator tests.
#include "core/datagrams.h"
#include "sim_relay.h"
#include "sim_trace.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace orv::sim::test {

// "02 47 03" or "024703": spaces are for the reader only.
inline Bytes Hex(std::string_view text) {
    Bytes out;
    int hi = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
            hi = -1;
        }
    }
    return out;
}

// The bytes of a text, without terminator.
inline Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A record of `size` zero bytes with the given bytes at the given offsets. Tests spell the
// offsets as numbers, so a wrong offset in the code under test cannot hide behind a shared
// constant.
struct At {
    std::size_t offset;
    Bytes bytes;
};
inline Bytes Record(std::size_t size, const std::vector<At>& fields) {
    Bytes r(size, 0);
    for (const At& f : fields)
        std::copy(f.bytes.begin(), f.bytes.end(), r.begin() + static_cast<std::ptrdiff_t>(f.offset));
    return r;
}
inline std::vector<At> operator+(std::vector<At> a, const std::vector<At>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bytes compared as hex text, so a failure shows which byte differs.
inline std::string Wire(const Bytes& bytes) {
    return HexBytes(bytes);
}
inline std::string Wire(std::string_view spacedHex) {
    return HexBytes(Hex(spacedHex));
}
inline std::vector<std::string> Wire(const std::vector<Bytes>& list) {
    std::vector<std::string> out;
    for (const Bytes& b : list)
        out.push_back(HexBytes(b));
    return out;
}

// The bytes a relay server answers a search with: what the program sees of the unit.
inline Bytes Answer(const SimUnit& unit) {
    const RelayServerInfo info = BuildRelayServerInfo(unit);
    return Bytes(info.begin(), info.end());
}

} // namespace orv::sim::test
