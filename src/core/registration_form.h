#pragma once
// The MAC registration request: the form body the registration server expects and the
// words of its answer that the program reports.
#include "core/message_ids.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The buyer name is held in a 64-byte field with its terminating zero; the whole body in 1,024.
inline constexpr std::size_t BUYER_MAX_BYTES = 63;
inline constexpr std::size_t FORM_BODY_MAX_BYTES = 1023;

// application/x-www-form-urlencoded: letters, digits and "*-._" unchanged, space as '+',
// every other byte as %XX with upper-case hex digits.
std::string FormUrlEncode(std::string_view bytes);

// The longest prefix of the UTF-8 text that fits in maxBytes without cutting a character.
std::string Utf8Prefix(std::string_view utf8, std::size_t maxBytes);

// "qwert=<word>&mac=<mac>&type=<type>&buyer=<buyer>", each value form-encoded.
std::string RegistrationFormBody(std::string_view accessWord, std::string_view mac, std::string_view type,
                                 std::string_view buyerUtf8);

// The MAC text without its ':' separators.
std::string MacWithoutSeparators(std::string_view macText);

// Message ids for a registration answer, in the order they are shown: 134 for "double",
// 135 for "fail", 136 for "first"; each word tested on its own, case-sensitive, after
// white space is trimmed from both ends.
std::vector<MessageId> RegistrationAnswerMessages(std::string_view answer);

} // namespace orv
