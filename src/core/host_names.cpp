/*
 * Decides from the characters alone, without a lookup, whether a typed text is a bare host name.
 */
#include "core/host_names.h"

#include <algorithm>

namespace orv {

bool IsBareHostName(std::string_view text) {
    if (text.empty() || text.find('.') != std::string_view::npos)
        return false;
    return std::any_of(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
}

} // namespace orv
