#pragma once
// Writing a unit's record by hand in table tests: bytes and texts at their offsets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace orvtest {

using Record = std::vector<std::uint8_t>;

inline void Put(Record& r, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), r.begin() + static_cast<std::ptrdiff_t>(at));
}

inline void PutText(Record& r, std::size_t at, std::string_view text) {
    std::memcpy(r.data() + at, text.data(), text.size());
}

// A text field of `size` bytes: the text, then zeros to the field's end.
inline void PutField(Record& r, std::size_t at, std::size_t size, std::string_view text) {
    std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(at), size, 0);
    PutText(r, at, text);
}

} // namespace orvtest
