/*
 * Reads fields at fixed offsets from device records and builds the PASS and SETT records sent to
 * devices. The readers go through Field, which gives zeros for a field the record is too short to
 * hold, so they need no length check of their own. The builders start from a zeroed record of the
 * family's size, take the unit's identity from its stored answer and fill in the rest as the
 * family's profile allows. Fields not written stay zero.
 */
#include "core/ub_records.h"

#include "core/conversions.h"
#include "core/family_profile.h"

#include <algorithm>
#include <cstring>

namespace orv::ub {

namespace {

// Stands in for a field that lies beyond a too-short record.
constexpr std::size_t LONGEST_FIELD = PASSWORD_SIZE;
constexpr std::array<std::uint8_t, LONGEST_FIELD> ZEROS{};

// The span points into the record or into ZEROS, so it is valid only as long as the record's bytes
// are.
std::span<const std::uint8_t> Field(RecordView r, std::size_t offset, std::size_t size) {
    // The offset is tested first because the subtraction is unsigned: for a record of 10 bytes and
    // offset 12, 10 - 12 would wrap to a huge number and let the field pass.
    if (offset <= r.size() && size <= r.size() - offset)
        return r.subspan(offset, size);
    if (size > LONGEST_FIELD)
        return {};
    return {ZEROS.data(), size};
}

// The assertion rules out Field's empty result, so there are always N bytes for first<N>() to
// take.
template <std::size_t N> std::span<const std::uint8_t, N> FixedField(RecordView r, std::size_t offset) {
    static_assert(N <= LONGEST_FIELD);
    return Field(r, offset, N).first<N>();
}

std::uint8_t Byte(RecordView r, std::size_t offset) {
    return Field(r, offset, 1)[0];
}

// The same test as in Field, for the writers: they have nothing to stand in for a missing field,
// so they skip the write.
bool FieldFits(std::span<const std::uint8_t> r, std::size_t offset, std::size_t size) {
    return offset <= r.size() && size <= r.size() - offset;
}

} // namespace

std::span<const std::uint8_t, 6> Mac(RecordView r) {
    return FixedField<MAC_SIZE>(r, MAC);
}
std::span<const std::uint8_t, 4> Ip(RecordView r) {
    return FixedField<IPV4_SIZE>(r, IP);
}
std::span<const std::uint8_t, 4> Netmask(RecordView r) {
    return FixedField<IPV4_SIZE>(r, NETMASK);
}
std::span<const std::uint8_t, 4> Gateway(RecordView r) {
    return FixedField<IPV4_SIZE>(r, GATEWAY);
}
// Only the value 1 counts as on. Any other value, or a record too short to hold the flag, reads as
// off.
bool DhcpOn(RecordView r) {
    return Byte(r, DHCP) == 1;
}
std::uint8_t Mode(RecordView r) {
    return Byte(r, MODE);
}

// High byte first: 1F 90 is 8080. WriteRelayPort uses the opposite order.
std::uint16_t RelayPort(RecordView r) {
    const auto p = FixedField<2>(r, RELAY_PORT);
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Two FF bytes at the front mark the field as empty, whatever follows. A single FF does not.
bool ReadsAsEmpty(std::span<const std::uint8_t> field) {
    return field.size() >= 2 && field[0] == 0xFF && field[1] == 0xFF;
}

// The empty rule is tested before the search for the NUL, as the FF bytes would otherwise be taken
// as text. A field without a NUL is returned at its full size.
std::span<const std::uint8_t> FieldText(RecordView r, std::size_t offset, std::size_t size, bool emptyRule) {
    const auto field = Field(r, offset, size);
    if (emptyRule && ReadsAsEmpty(field))
        return {};
    const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    return field.first(static_cast<std::size_t>(nul - field.begin()));
}

std::span<const std::uint8_t> Relay1Addr(RecordView r) {
    return FieldText(r, RELAY1_ADDR, ADDR_SIZE, true);
}
std::span<const std::uint8_t> Name(RecordView r) {
    return FieldText(r, NAME, NAME_SIZE, true);
}
std::span<const std::uint8_t> Relay2Addr(RecordView r) {
    return FieldText(r, RELAY2_ADDR, ADDR_SIZE, true);
}
std::span<const std::uint8_t> CompanyId(RecordView r) {
    return FieldText(r, COMPANY_ID, COMPANY_ID_SIZE, true);
}
// Read without the empty rule, so a password starting with FF FF is returned as it stands. The
// Wi-Fi texts are read the same way.
std::span<const std::uint8_t> Password(RecordView r) {
    return FieldText(r, PASSWORD, PASSWORD_SIZE, false);
}

bool ApEnabled(RecordView r) {
    return Byte(r, AP_ENABLED) == 1;
}
std::uint8_t ApAuth(RecordView r) {
    return Byte(r, AP_AUTH);
}
std::span<const std::uint8_t> ApSsid(RecordView r) {
    return FieldText(r, AP_SSID, WIFI_TEXT_SIZE, false);
}
std::span<const std::uint8_t> ApPassword(RecordView r) {
    return FieldText(r, AP_PASSWORD, WIFI_TEXT_SIZE, false);
}
bool StaEnabled(RecordView r) {
    return Byte(r, STA_ENABLED) == 1;
}
std::uint8_t StaAuth(RecordView r) {
    return Byte(r, STA_AUTH);
}
std::span<const std::uint8_t> StaSsid(RecordView r) {
    return FieldText(r, STA_SSID, WIFI_TEXT_SIZE, false);
}
std::span<const std::uint8_t> StaPassword(RecordView r) {
    return FieldText(r, STA_PASSWORD, WIFI_TEXT_SIZE, false);
}
std::span<const std::uint8_t, 6> StaMac(RecordView r) {
    return FixedField<MAC_SIZE>(r, STA_MAC);
}
std::span<const std::uint8_t, 4> StaIp(RecordView r) {
    return FixedField<IPV4_SIZE>(r, STA_IP);
}
std::span<const std::uint8_t, 4> StaNetmask(RecordView r) {
    return FixedField<IPV4_SIZE>(r, STA_NETMASK);
}
std::span<const std::uint8_t, 4> StaGateway(RecordView r) {
    return FixedField<IPV4_SIZE>(r, STA_GATEWAY);
}
bool StaDhcp(RecordView r) {
    return Byte(r, STA_DHCP) == 1;
}
bool WifiSupported(RecordView r) {
    return Byte(r, WIFI_SUPPORTED) == 1;
}

std::span<const std::size_t> EmptyRuleFields(Family family) {
    return Profile(family).emptyRuleFields;
}

// Puts a NUL over the first FF, so that the field reads as empty without the rule too: FF FF 41
// becomes 00 FF 41. The other bytes stay as they are.
void ApplyEmptyRule(Family family, std::span<std::uint8_t> record) {
    for (const std::size_t offset : EmptyRuleFields(family))
        if (FieldFits(record, offset, 2) && ReadsAsEmpty(record.subspan(offset, 2)))
            record[offset] = 0;
}

// Low byte first: 8080 goes out as 90 1F. RelayPort would read those bytes as 36895, so it does
// not suit a record written here.
void WriteRelayPort(std::span<std::uint8_t> record, std::uint16_t port) {
    if (!FieldFits(record, RELAY_PORT, 2))
        return;
    record[RELAY_PORT] = static_cast<std::uint8_t>(port & 0xFF);
    record[RELAY_PORT + 1] = static_cast<std::uint8_t>(port >> 8);
}

void WriteText(std::span<std::uint8_t> record, std::size_t offset, std::size_t size, std::size_t maxBytes,
               std::string_view bytes) {
    if (size == 0 || !FieldFits(record, offset, size))
        return;
    // The shortest limit wins, and size - 1 keeps room for the NUL. With size 32, maxBytes 20 and
    // 25 bytes of text, 20 are copied and the NUL goes to offset + 20. Without a NUL in the text,
    // find gives the largest size_t, which drops out of the minimum.
    const std::size_t n = std::min({bytes.find('\0'), bytes.size(), maxBytes, size - 1});
    std::memcpy(record.data() + offset, bytes.data(), n);
    record[offset + n] = 0;
}

void CopyStoredPassword(RecordView stored, std::span<std::uint8_t> record) {
    if (!FieldFits(record, PASSWORD, PASSWORD_SIZE))
        return;
    // No NUL is written after the text, so the field must already be zero, as ZeroRecord leaves
    // it. That way a password filling the whole field is copied in full, which WriteText would cut
    // by one byte.
    const auto text = FieldText(stored, PASSWORD, PASSWORD_SIZE, false);
    std::copy(text.begin(), text.end(), record.begin() + PASSWORD);
}

} // namespace orv::ub

namespace orv {

namespace {

// The word must have at least COMMAND_SIZE characters, since memcpy takes that many unchecked.
Bytes ZeroRecord(Family family, std::string_view word) {
    Bytes r(Info(family).recordSize, 0);
    std::memcpy(r.data() + ub::COMMAND, word.data(), ub::COMMAND_SIZE);
    return r;
}

// Does not check the size: the offset and length must lie within the record. The family's record
// size therefore has to cover each block its profile turns on.
void Put(Bytes& r, std::size_t offset, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), r.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Where one relay address and the two fields derived from it go.
struct RelaySlots {
    std::size_t addr, isHost, ip;
};
constexpr RelaySlots RELAY1_SLOTS{ub::RELAY1_ADDR, ub::RELAY1_IS_HOST, ub::RELAY1_IP};
constexpr RelaySlots RELAY2_SLOTS{ub::RELAY2_ADDR, ub::RELAY2_IS_HOST, ub::RELAY2_IP};

// Writes the address text and its derived host flag and octets, all from the bytes that
// actually go out.
void PutRelayAddress(Bytes& r, const RelaySlots& slots, std::string_view text) {
    ub::WriteText(r, slots.addr, ub::ADDR_SIZE, ub::TEXT_LIMIT, text);
    // Read without the empty rule, so the derived fields follow the very bytes written, even after
    // a cut at TEXT_LIMIT.
    const auto written = ub::FieldText(r, slots.addr, ub::ADDR_SIZE, false);
    const RelayAddressBytes derived =
        RelayAddressToBytes({reinterpret_cast<const char*>(written.data()), written.size()});
    r[slots.isHost] = derived.isHost ? 1 : 0;
    Put(r, slots.ip, derived.ip);
}

void PutWifiBlock(Bytes& r, std::span<const std::uint8_t> stored, const SetRecordFields& f) {
    using namespace ub;
    r[AP_ENABLED] = f.apEnabled ? 1 : 0;
    r[AP_AUTH] = f.apAuth;
    WriteText(r, AP_SSID, WIFI_TEXT_SIZE, WIFI_TEXT_LIMIT, f.apSsid);
    WriteText(r, AP_PASSWORD, WIFI_TEXT_SIZE, WIFI_TEXT_LIMIT, f.apPassword);
    r[STA_ENABLED] = f.staEnabled ? 1 : 0;
    r[STA_AUTH] = f.staAuth;
    WriteText(r, STA_SSID, WIFI_TEXT_SIZE, WIFI_TEXT_LIMIT, f.staSsid);
    WriteText(r, STA_PASSWORD, WIFI_TEXT_SIZE, WIFI_TEXT_LIMIT, f.staPassword);
    // This address comes from the stored answer, as the caller's settings are not asked for one.
    Put(r, STA_MAC, StaMac(stored));
    Put(r, STA_IP, f.staIp);
    Put(r, STA_NETMASK, f.staNetmask);
    Put(r, STA_GATEWAY, f.staGateway);
    r[STA_DHCP] = f.staDhcp ? 1 : 0;
    r[WIFI_SUPPORTED] = 0;
}

} // namespace

// Carries just the command word, the unit's MAC and the new password. A family that is not a
// device gets an empty record, which callers must tell from a real one.
Bytes BuildPassRecord(Family family, std::span<const std::uint8_t> storedFind,
                      std::string_view newPasswordBytes) {
    if (!Profile(family).isDevice)
        return {};
    Bytes r = ZeroRecord(family, "PASS");
    Put(r, ub::MAC, ub::Mac(storedFind));
    ub::WriteText(r, ub::PASSWORD, ub::PASSWORD_SIZE, ub::NEW_PASSWORD_LIMIT, newPasswordBytes);
    return r;
}

Bytes BuildSetRecord(Family family, std::span<const std::uint8_t> storedFind, const SetRecordFields& f) {
    using namespace ub;
    if (!Profile(family).isDevice)
        return {};
    Bytes r = ZeroRecord(family, "SETT");
    // The stored MAC goes here even when the settings bring another one, which travels in NEW_MAC.
    Put(r, MAC, Mac(storedFind));
    Put(r, IP, f.ip);
    Put(r, NETMASK, f.netmask);
    Put(r, GATEWAY, f.gateway);
    r[DHCP] = f.dhcp ? 1 : 0;
    Put(r, NEW_MAC, f.newMac);
    PutRelayAddress(r, RELAY1_SLOTS, f.relay1Addr);
    // Units without a mode choice are always told client mode.
    r[MODE] = Profile(family).hasModeChoice ? f.mode : UB_MODE_CLIENT;
    WriteRelayPort(r, f.relayPort);
    WriteText(r, NAME, NAME_SIZE, TEXT_LIMIT, f.name);
    // The record carries the unit's present password along. A new one goes out through
    // BuildPassRecord instead.
    CopyStoredPassword(storedFind, r);
    if (Profile(family).hasRelay2)
        PutRelayAddress(r, RELAY2_SLOTS, f.relay2Addr);
    // The company ID is a fixed word and does not come from the caller's settings.
    if (Profile(family).hasCompanyId)
        WriteText(r, COMPANY_ID, COMPANY_ID_SIZE, COMPANY_ID_SIZE - 1, COMPANY_ID_WORD);
    if (Profile(family).hasWifi)
        PutWifiBlock(r, storedFind, f);
    return r;
}

} // namespace orv
