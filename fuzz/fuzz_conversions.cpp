// The text conversions behind the detail panel, the adapter list and the registration
// request, on any input: MAC and dotted texts, atoi-style numbers, the port and address
// parsers, host names, adapter
// entry texts, the form body, and the code-page codec, which must keep every byte limit
// without ever cutting a character in two.
//
// Input: an area byte, then the text (or, where an area needs several values, the bytes
// FuzzedDataProvider reads them from).
#include "core/adapters.h"
#include "core/conversions.h"
#include "core/formats.h"
#include "core/host_names.h"
#include "core/registration_form.h"
#include "core/text_codec.h"
#include "core/value_parsers.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace orv;

namespace {

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::span<const std::uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void MacTexts(std::string_view text) {
    const auto mac = MacTextToBytes(text);
    for (int n = -2; n < 8; ++n) {
        const std::uint8_t octet = ParseMacOctet(text, n);
        if (text.size() != MAC_TEXT_LENGTH || n < 0 || n > 5) {
            FUZZ_CHECK(octet == 0);
            continue;
        }
        FUZZ_CHECK(octet == mac[static_cast<std::size_t>(n)]);
        const char hi = text[3 * static_cast<std::size_t>(n)], lo = text[3 * static_cast<std::size_t>(n) + 1];
        if (IsHex(hi) && IsHex(lo))
            FUZZ_CHECK(octet == std::strtoul(std::string{hi, lo}.c_str(), nullptr, 16));
    }
    if (text.size() != MAC_TEXT_LENGTH)
        FUZZ_CHECK(mac == (std::array<std::uint8_t, 6>{}));
    // Whatever the panel shows reads back as the same six bytes.
    if (text.size() >= 6) {
        const auto bytes = AsBytes(text).first(6);
        for (const bool upper : {false, true}) {
            const std::string shown = MacText(bytes, upper);
            FUZZ_CHECK(shown.size() == MAC_TEXT_LENGTH);
            FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), MacTextToBytes(shown).begin()));
            const std::string bare = MacWithoutSeparators(shown);
            FUZZ_CHECK(bare.size() == 12 && std::all_of(bare.begin(), bare.end(), IsHex));
        }
    }
    const std::string bare = MacWithoutSeparators(text);
    FUZZ_CHECK(bare.find(':') == std::string::npos);
    FUZZ_CHECK(bare.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), ':')) ==
               text.size());
}

// atoi as the C library does it, saturated to 32 bits.
std::int32_t LibcDecimal(std::string_view text) {
    const std::string s(text); // stops at an embedded NUL, as DecimalValue stops at any non-digit
    const long v = std::strtol(s.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

void Numbers(std::string_view text) {
    FUZZ_CHECK(DecimalValue(text) == LibcDecimal(text));
    const bool dotted = text.size() >= 5 && std::count(text.begin(), text.end(), '.') == 3;
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == text.npos ? text.npos : dot - start));
        if (dot == text.npos)
            break;
        start = dot + 1;
    }
    for (int n = -2; n < 6; ++n) {
        const std::uint8_t octet = DottedOctet(text, n);
        if (!dotted || n < 0 || n > 3)
            FUZZ_CHECK(octet == 0);
        else
            FUZZ_CHECK(octet == static_cast<std::uint8_t>(DecimalValue(parts[static_cast<std::size_t>(n)])));
    }
    const bool host = std::any_of(text.begin(), text.end(), IsLetter);
    FUZZ_CHECK(IsHostName(text) == host);
    const RelayAddressBytes relay = RelayAddressToBytes(text);
    FUZZ_CHECK(relay.isHost == host);
    for (int k = 0; k < 4; ++k)
        FUZZ_CHECK(relay.ip[static_cast<std::size_t>(k)] == (host ? 0 : DottedOctet(text, k)));
    // An address the program shows reads back as itself.
    if (text.size() >= 4) {
        const auto ip = AsBytes(text).first(4);
        const std::string shown = Ipv4Text(ip);
        const RelayAddressBytes back = RelayAddressToBytes(shown);
        FUZZ_CHECK(!back.isHost && std::equal(ip.begin(), ip.end(), back.ip.begin()));
        FUZZ_CHECK(Ipv4Value(ip) == ((std::uint32_t{ip[0]} << 24) | (std::uint32_t{ip[1]} << 16) |
                                     (std::uint32_t{ip[2]} << 8) | ip[3]));
        std::array<std::uint8_t, 4> stored{};
        StoreIpv4Value(Ipv4Value(ip), stored);
        FUZZ_CHECK(std::equal(ip.begin(), ip.end(), stored.begin()));
    }
    const bool bare = !text.empty() && text.find('.') == text.npos &&
                      std::any_of(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
    FUZZ_CHECK(IsBareHostName(text) == bare);

    // A typed port or address is taken only in its plain decimal form, never wrapped.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
    const auto port = ParsePort(text);
    if (port) {
        FUZZ_CHECK(digits && *port != 0);
        FUZZ_CHECK(std::strtoul(std::string(text).c_str(), nullptr, 10) == *port);
    } else if (digits && text.size() <= 5) {
        const unsigned long value = std::strtoul(std::string(text).c_str(), nullptr, 10);
        FUZZ_CHECK(value == 0 || value > 65535);
    }
    if (const auto ip = ParseIpv4(text)) {
        FUZZ_CHECK(dotted && text.size() <= 15);
        FUZZ_CHECK(std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || IsDigit(c); }));
        for (int n = 0; n < 4; ++n)
            FUZZ_CHECK(DottedOctet(text, n) == static_cast<std::uint8_t>(*ip >> (24 - 8 * n)));
        std::array<std::uint8_t, 4> octets{};
        StoreIpv4Value(*ip, octets);
        FUZZ_CHECK(ParseIpv4(Ipv4Text(octets)) == ip);
    }
}

void Adapters(const std::uint8_t* data, std::size_t size) {
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    const std::string fromEntry = AddressFromEntryText(whole);
    const std::size_t run = whole.find("   ");
    FUZZ_CHECK(fromEntry == (run == whole.npos ? std::string() : std::string(whole.substr(0, run))));

    FuzzedDataProvider fdp(data, size);
    std::vector<AdapterInfo> adapters(fdp.ConsumeIntegralInRange<std::size_t>(0, MAX_ADAPTERS));
    for (AdapterInfo& a : adapters) {
        a.address = fdp.ConsumeRandomLengthString(16);
        a.address.erase(std::remove(a.address.begin(), a.address.end(), ' '), a.address.end());
        a.description = fdp.ConsumeRandomLengthString(32);
        a.hardware = fdp.ConsumeBytes<std::uint8_t>(fdp.ConsumeIntegralInRange<std::size_t>(0, 8));
        a.up = fdp.ConsumeBool();
        const std::string hw = HardwareAddressText(a.hardware);
        FUZZ_CHECK(hw.size() == (a.hardware.empty() ? 0 : 3 * a.hardware.size() - 1));
        FUZZ_CHECK(std::all_of(hw.begin(), hw.end(), [](char c) { return c == ':' || IsHex(c); }));
        FUZZ_CHECK(std::none_of(hw.begin(), hw.end(), [](char c) { return c >= 'a' && c <= 'f'; }));
        // The address is what the list entry gives back when it is chosen.
        FUZZ_CHECK(AddressFromEntryText(AdapterEntryText(a)) == a.address);
    }
    const std::string wanted =
        fdp.ConsumeBool() && !adapters.empty()
            ? adapters[fdp.ConsumeIntegralInRange<std::size_t>(0, adapters.size() - 1)].address
            : fdp.ConsumeRandomLengthString(16);
    const AdapterChoice choice = ChooseAdapter(adapters, wanted);
    if (adapters.empty()) {
        FUZZ_CHECK(choice.index == 0 && choice.address.empty());
        return;
    }
    FUZZ_CHECK(choice.index >= 0 && static_cast<std::size_t>(choice.index) < adapters.size());
    // The last adapter with the wanted address, else the first one that is up with an IPv4
    // address, else the first one, said to be unusable.
    const auto last = std::find_if(adapters.rbegin(), adapters.rend(),
                                   [&](const AdapterInfo& a) { return a.address == wanted; });
    const auto usable = std::find_if(adapters.begin(), adapters.end(), [](const AdapterInfo& a) {
        return a.up && !a.address.empty() && a.address != "0.0.0.0";
    });
    const std::size_t expected =
        last != adapters.rend()    ? static_cast<std::size_t>(adapters.rend() - last) - 1
        : usable != adapters.end() ? static_cast<std::size_t>(usable - adapters.begin())
                                   : 0;
    FUZZ_CHECK(static_cast<std::size_t>(choice.index) == expected);
    FUZZ_CHECK(choice.address == adapters[expected].address);
    FUZZ_CHECK(choice.noneUsable == (last == adapters.rend() && usable == adapters.end()));
}

int HexValue(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

std::string FormDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%') {
            FUZZ_CHECK(i + 2 < s.size());
            const char hi = s[i + 1], lo = s[i + 2];
            FUZZ_CHECK(IsHex(hi) && IsHex(lo) && !(hi >= 'a' && hi <= 'f') && !(lo >= 'a' && lo <= 'f'));
            out += static_cast<char>(HexValue(hi) * 16 + HexValue(lo));
            i += 2;
        } else {
            const char c = s[i];
            FUZZ_CHECK(IsLetter(c) || (c >= '0' && c <= '9') || c == '*' || c == '-' || c == '.' || c == '_');
            out += c;
        }
    }
    return out;
}

void Registration(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    const std::string word = fdp.ConsumeRandomLengthString(24);
    const std::string mac = fdp.ConsumeRandomLengthString(24);
    const std::string type = fdp.ConsumeRandomLengthString(24);
    const std::string buyer = fdp.ConsumeRandomLengthString(100);
    const std::size_t limit = fdp.ConsumeIntegralInRange<std::size_t>(0, BUYER_MAX_BYTES + 8);

    // Never cut inside a character, and never stop while the next one would still fit.
    const std::string prefix = Utf8Prefix(buyer, limit);
    FUZZ_CHECK(prefix.size() <= limit && buyer.compare(0, prefix.size(), prefix) == 0);
    if (prefix.size() < buyer.size())
        FUZZ_CHECK(prefix.size() + Utf8SequenceLength(buyer, prefix.size()) > limit);
    if (orv::fuzz::Utf8Characters(buyer) >= 0)
        FUZZ_CHECK(orv::fuzz::Utf8Characters(prefix) >= 0);

    // The server splits the body at '&' and '=' and decodes each value back to what was typed.
    const std::string body = RegistrationFormBody(word, mac, type, prefix);
    const std::string_view keys[] = {"qwert", "mac", "type", "buyer"};
    const std::string_view values[] = {word, mac, type, prefix};
    std::string_view rest = body;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t amp = rest.find('&');
        FUZZ_CHECK((amp == rest.npos) == (k == 3));
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        FUZZ_CHECK(eq != pair.npos && pair.substr(0, eq) == keys[k]);
        FUZZ_CHECK(FormDecode(pair.substr(eq + 1)) == values[k]);
        rest = amp == rest.npos ? std::string_view() : rest.substr(amp + 1);
    }

    const std::vector<MessageId> ids = RegistrationAnswerMessages(buyer);
    std::vector<MessageId> expected;
    for (const auto& [answerWord, id] :
         {std::pair{"double", 134}, std::pair{"fail", 135}, std::pair{"first", 136}})
        if (buyer.find(answerWord) != std::string::npos)
            expected.push_back(MessageId{id});
    FUZZ_CHECK(ids == expected);
}

const CTextCodec& Codec(bool korean) {
    static const CTextCodec cp949("CP949");
    static const CTextCodec cp1252("CP1252");
    return korean ? cp949 : cp1252;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

void Codepage(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    const bool korean = fdp.ConsumeBool();
    const CTextCodec& codec = Codec(korean);
    const std::size_t widest = korean ? 2 : 1; // bytes of the widest character of the code page
    const std::size_t maxBytes = fdp.ConsumeIntegralInRange<std::size_t>(0, 40);
    const std::string text = fdp.ConsumeRemainingBytesAsString();

    // Encoding keeps the byte limit and cuts only where the next character does not fit.
    const std::string all = codec.Encode(text, std::numeric_limits<std::size_t>::max());
    const std::string cut = codec.Encode(text, maxBytes);
    FUZZ_CHECK(cut.size() <= maxBytes);
    FUZZ_CHECK(StartsWith(all, cut));
    if (cut.size() < all.size())
        FUZZ_CHECK(cut.size() + widest > maxBytes);
    FUZZ_CHECK(codec.Encode(text, cut.size()) == cut);

    // The cut text reads back as the start of the whole text, with no broken character.
    const std::string shownAll = codec.Decode(AsBytes(all));
    const std::string shownCut = codec.Decode(AsBytes(cut));
    FUZZ_CHECK(StartsWith(shownAll, shownCut));
    FUZZ_CHECK(orv::fuzz::Utf8Characters(shownAll) >= 0);
    FUZZ_CHECK(shownAll.find("\xEF\xBF\xBD") == std::string::npos);

    // Any device bytes show as well-formed UTF-8 up to the field's first NUL.
    const std::string shown = codec.Decode(AsBytes(text));
    const std::size_t nul = std::min(text.find('\0'), text.size());
    FUZZ_CHECK(shown == codec.Decode(AsBytes(text).first(nul)));
    const long chars = orv::fuzz::Utf8Characters(shown);
    FUZZ_CHECK(chars >= 0 && chars <= static_cast<long>(nul) &&
               chars * static_cast<long>(widest) >= static_cast<long>(nul));
    // Text that shows without a bad byte goes back to the device unchanged.
    if (shown.find("\xEF\xBF\xBD") == std::string::npos)
        FUZZ_CHECK(codec.Decode(AsBytes(codec.Encode(shown, std::numeric_limits<std::size_t>::max()))) ==
                   shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t area = data[0];
    ++data;
    --size;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    switch (area % 5) {
    case 0:
        MacTexts(text);
        break;
    case 1:
        Numbers(text);
        break;
    case 2:
        Adapters(data, size);
        break;
    case 3:
        Registration(data, size);
        break;
    default:
        Codepage(data, size);
        break;
    }
    return 0;
}
