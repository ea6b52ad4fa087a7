/*
 * Turns the raw bytes of a unit's record into comparable bytes, display text and masked hex, and
 * typed text into field values. What a record holds comes from the FieldSpec table in the family's
 * profile, which the lookups scan in order. FieldBytes does the bounds check, the cut at the NUL
 * and the port's byte order; ShowField and FieldText build on its result. The functions keep no
 * state between calls.
 */
#include "core/field_table.h"

#include "core/family_profile.h"
#include "core/formats.h"
#include "core/unit_fields.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orv {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Written as a subtraction so that offset plus size cannot overflow; the first test keeps that
// subtraction from wrapping. Offset 10 and size 4 in a 12-byte record fail, since 4 > 2.
bool Fits(const FieldSpec& f, std::span<const std::uint8_t> r) {
    return f.offset <= r.size() && f.size <= r.size() - f.offset;
}

// A relay server's set request carries the DHCP choice as its command letter.
bool RelayDhcpChoice(std::span<const std::uint8_t> sent) {
    return sent.size() > relay::COMMAND && sent[relay::COMMAND] == RELAY_CMD_SET_DHCP;
}

} // namespace

std::span<const FieldSpec> FieldsOf(Family family) {
    return Profile(family).fields;
}

const FieldSpec* FindField(Family family, FieldId id) {
    const auto fields = FieldsOf(family);
    const auto it =
        std::find_if(fields.begin(), fields.end(), [id](const FieldSpec& f) { return f.id == id; });
    // The span is a local copy, but the pointer goes into the profile's own table and stays valid
    // as long as that does.
    return it == fields.end() ? nullptr : &*it;
}

const FieldSpec* FindField(Family family, std::string_view name) {
    const auto fields = FieldsOf(family);
    const auto it =
        std::find_if(fields.begin(), fields.end(), [name](const FieldSpec& f) { return f.name == name; });
    return it == fields.end() ? nullptr : &*it;
}

std::string_view FieldName(FieldId id) {
    for (Family family : ALL_FAMILIES)
        if (const FieldSpec* f = FindField(family, id))
            return f->name;
    return {};
}

// The spec carries the offset and size of the first family that matches, so reading another
// family's record needs FindField with that family.
const FieldSpec* FindAnyField(std::string_view name) {
    for (Family family : ALL_FAMILIES)
        if (const FieldSpec* f = FindField(family, name))
            return f;
    return nullptr;
}

std::optional<FieldId> FieldIdOf(std::string_view name) {
    if (const FieldSpec* f = FindAnyField(name))
        return f->id;
    return std::nullopt;
}

std::string FieldBytes(Family family, const FieldSpec& f, std::span<const std::uint8_t> r, RecordForm form) {
    // This has to come before the bounds check: the spec's offset is where a reply keeps the
    // choice, not a sent request. Both answers are one byte long, so "off" is not mistaken for a
    // missing field.
    if (family == Family::Relay && f.id == FieldId::Dhcp && form == RecordForm::Sent)
        return RelayDhcpChoice(r) ? std::string(1, '\1') : std::string(1, '\0');
    if (!Fits(f, r))
        return {};
    auto bytes = r.subspan(f.offset, f.size);
    // Bytes left over after the NUL must not make equal texts differ. A text that fills its field
    // has no NUL and is kept whole.
    if (f.kind == FieldKind::Text || f.kind == FieldKind::Secret)
        bytes =
            bytes.first(static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), 0) - bytes.begin()));
    std::string v(bytes.begin(), bytes.end());
    // Port 8000 is sent as 40 1F and becomes 1F 40 here, the same as in a reply.
    if (f.kind == FieldKind::Port && form == RecordForm::Sent)
        std::swap(v[0], v[1]);
    return v;
}

std::string ShowField(Family family, const FieldSpec& f, std::span<const std::uint8_t> r, RecordForm form,
                      const CTextCodec& codec) {
    const std::string v = FieldBytes(family, f, r, form);
    // Empty bytes mean a record too short, except for a text, which may really be empty and goes
    // on to FieldText.
    if (v.empty() && f.kind != FieldKind::Text)
        return {};
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size());
    // A lambda, so that the first byte is read only in the cases that need it and not for an empty
    // text.
    const auto byte = [&] { return bytes[0]; };
    switch (f.kind) {
    case FieldKind::Flag:
        // A signed flag byte of FF shows as -1, an unsigned one as 255.
        return std::to_string(f.signedByte ? int(static_cast<std::int8_t>(byte())) : int(byte()));
    case FieldKind::Mode:
        return ModeText(byte());
    case FieldKind::Auth:
        return AuthText(byte());
    case FieldKind::Text:
        return FieldText(family, f, r, form, codec);
    case FieldKind::Ipv4:
        return Ipv4Text(bytes);
    case FieldKind::Port:
        return std::to_string((bytes[0] << 8) | bytes[1]);
    case FieldKind::Mac:
        return MacText(bytes, false);
    case FieldKind::Secret:
        break;
    }
    return {};
}

std::string FieldText(Family family, const FieldSpec& f, std::span<const std::uint8_t> r, RecordForm form,
                      const CTextCodec& codec) {
    // The empty rule looks at the field's raw bytes, before any cut at a NUL, and may take the
    // subspan only after Fits has passed.
    if ((f.kind != FieldKind::Text && f.kind != FieldKind::Secret) || !Fits(f, r) ||
        (f.emptyRule && ub::ReadsAsEmpty(r.subspan(f.offset, f.size))))
        return {};
    const std::string v = FieldBytes(family, f, r, form);
    return codec.Decode(std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size()));
}

std::optional<bool> ParseFlag(std::string_view text) {
    const std::string l = Lower(text);
    if (l == "1" || l == "on" || l == "yes" || l == "true")
        return true;
    if (l == "0" || l == "off" || l == "no" || l == "false")
        return false;
    return std::nullopt;
}

std::optional<std::uint8_t> ParseMode(std::string_view text) {
    // Only the typed text is lowered, so ModeText has to give its names in lower case to match.
    const std::string l = Lower(text);
    for (std::uint8_t mode = 0; mode <= UB_MODE_SERVER; ++mode)
        if (l == ModeText(mode) || l == std::to_string(mode))
            return mode;
    return std::nullopt;
}

std::optional<int> ParseAuth(std::string_view text) {
    // An empty text is a valid "no choice" (-1), while nullopt means the text was not understood.
    if (text.empty())
        return -1;
    const std::string l = Lower(text);
    for (std::uint8_t i = 0; i <= WIFI_AUTH_NONE; ++i)
        if (l == Lower(AuthText(i)) || l == std::to_string(i))
            return i;
    return std::nullopt;
}

std::string_view AllowedValues(FieldKind kind) {
    switch (kind) {
    case FieldKind::Flag:
        return "1 or 0";
    case FieldKind::Mode:
        return "client, standalone or server";
    case FieldKind::Auth:
        return "WPA2, WPA, WEP or NONE";
    case FieldKind::Ipv4:
        return "an IPv4 address such as 192.168.0.10";
    case FieldKind::Port:
        return "a port from 1 to 65535";
    case FieldKind::Mac:
        return "a MAC address such as 02:00:00:00:00:01";
    case FieldKind::Text:
    case FieldKind::Secret:
        break;
    }
    return "text";
}

std::string MaskedHex(Family family, std::span<const std::uint8_t> datagram) {
    const auto fields = FieldsOf(family);
    // Tested byte by byte, without Fits, so a datagram that ends inside a secret field still has
    // the part it holds masked. Offset 4 and size 3 mask bytes 4, 5 and 6.
    const auto secret = [&](std::size_t i) {
        return std::any_of(fields.begin(), fields.end(), [i](const FieldSpec& f) {
            return f.kind == FieldKind::Secret && i >= f.offset && i < f.offset + f.size;
        });
    };
    static constexpr std::array<char, 16> HEX = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string out;
    for (std::size_t i = 0; i < datagram.size(); ++i) {
        if (i)
            out += ' ';
        if (secret(i)) {
            out += "**";
            continue;
        }
        out += HEX[datagram[i] >> 4];
        out += HEX[datagram[i] & 0x0F];
    }
    return out;
}

} // namespace orv
