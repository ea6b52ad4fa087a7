#pragma once
// Address entry: which typed texts are a bare host name that a domain suffix completes.
#include <string_view>

namespace orv {

// True for a non-empty text without a dot that has at least one character other than a
// decimal digit: "printer1" is completed, "192" (a dotted address being typed) and
// "abc.de" (already qualified) are not.
bool IsBareHostName(std::string_view text);

} // namespace orv
