/*
 * Builds the body of a registration request and turns the server's answer into message ids. The
 * functions are pure text transformations without shared state, and the caller joins them: it
 * shortens and strips the inputs, builds the body, then passes the answer on.
 */
#include "core/registration_form.h"

#include "core/message_ids.h"
#include "core/text_codec.h"

namespace orv {

namespace {

bool PassesUnencoded(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

// Spelled out so that it depends on no locale and takes negative char values, which std::isspace
// does not.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::string FormUrlEncode(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Without the unsigned cast, bytes from 0x80 up could index HEX negatively. 0xE9 gives E
        // and 9, so %E9.
        const auto c = static_cast<unsigned char>(ch);
        if (PassesUnencoded(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0F];
        }
    }
    return out;
}

// Adds whole sequences until the next would pass the limit: "aé" with maxBytes 2 stops at 1, since
// 1 + 2 is 3. Progress relies on Utf8SequenceLength returning at least 1.
std::string Utf8Prefix(std::string_view utf8, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < utf8.size()) {
        const std::size_t n = Utf8SequenceLength(utf8, end);
        if (end + n > maxBytes)
            break;
        end += n;
    }
    return std::string(utf8.substr(0, end));
}

// Applies no length limit itself. Cut the buyer name before this call: 63 bytes can grow to 189
// here, and a later cut could split a %XX.
std::string RegistrationFormBody(std::string_view accessWord, std::string_view mac, std::string_view type,
                                 std::string_view buyerUtf8) {
    return "qwert=" + FormUrlEncode(accessWord) + "&mac=" + FormUrlEncode(mac) +
           "&type=" + FormUrlEncode(type) + "&buyer=" + FormUrlEncode(buyerUtf8);
}

std::string MacWithoutSeparators(std::string_view macText) {
    std::string out;
    for (const char c : macText)
        if (c != ':')
            out += c;
    return out;
}

std::vector<MessageId> RegistrationAnswerMessages(std::string_view answer) {
    while (!answer.empty() && IsSpace(answer.front()))
        answer.remove_prefix(1);
    while (!answer.empty() && IsSpace(answer.back()))
        answer.remove_suffix(1);
    // The order of these tests fixes the order of the ids, not the position of the words: "first
    // fail" gives 135, then 136.
    std::vector<MessageId> ids;
    if (answer.find("double") != std::string_view::npos)
        ids.push_back(MSG_REG_DUPLICATE);
    if (answer.find("fail") != std::string_view::npos)
        ids.push_back(MSG_REG_FAILED);
    if (answer.find("first") != std::string_view::npos)
        ids.push_back(MSG_REG_DONE);
    return ids;
}

} // namespace orv
