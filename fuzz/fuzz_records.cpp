// Stored records of any contents (and spans too short for them): the accessors never read
// past the span, the empty rule only clears what reads as empty, list rows are whole
// UTF-8 texts, and the PASS, SETT and relay set records have exactly the family's size
// with every text kept inside its field.
//
// Input: family, cut (how much of the stored record a short span keeps, 16 bits), the
// stored record (zero-padded), then the panel's entries read by FuzzedDataProvider.
#include "core/conversions.h"
#include "core/list_cells.h"
#include "core/relay_records.h"
#include "core/ub_records.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace orv;

namespace {

// A heap copy of exactly the given bytes, so that a read past them is caught.
class CExact {
public:
    // The copy is as long as the source and no longer, so under a memory checker a read one byte
    // past a cut record lands outside the heap block. Zero length is fine: the array is then empty
    // and the span has size 0.
    explicit CExact(std::span<const std::uint8_t> bytes)
        : m_size(bytes.size()), m_data(std::make_unique<std::uint8_t[]>(bytes.size())) {
        std::copy(bytes.begin(), bytes.end(), m_data.get());
    }
    std::span<std::uint8_t> Span() { return {m_data.get(), m_size}; }
    std::span<const std::uint8_t> View() const { return {m_data.get(), m_size}; }

private:
    std::size_t m_size;
    std::unique_ptr<std::uint8_t[]> m_data;
};

// All or nothing: a field with even one byte cut off counts as absent. The sum cannot wrap for the
// small layout offsets and sizes passed here.
bool Fits(std::span<const std::uint8_t> r, std::size_t offset, std::size_t size) {
    return offset + size <= r.size();
}

// The four-iterator form also compares lengths, so a span that is a prefix of the other is not
// equal.
bool Equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The field's bytes, or zeros when it lies beyond the span.
std::vector<std::uint8_t> Expected(std::span<const std::uint8_t> r, std::size_t offset, std::size_t size) {
    // For a 4-byte field of which 3 bytes remain the answer is four zeros, not the three bytes and
    // a zero. Every accessor check below relies on this for cut records.
    if (!Fits(r, offset, size))
        return std::vector<std::uint8_t>(size, 0);
    return {r.begin() + static_cast<std::ptrdiff_t>(offset),
            r.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

// Ties a text accessor to the place its bytes must come from. `emptyRule` marks the fields where a
// leading FF FF reads as no text; in the others those bytes are ordinary text.
struct TextField {
    std::span<const std::uint8_t> (*read)(ub::RecordView);
    std::size_t offset, size;
    bool emptyRule;
};
// Both CheckAccessors and CheckEmptyRule walk this table, so a text accessor missing from it is
// tested by neither.
constexpr TextField TEXT_FIELDS[] = {
    {ub::Relay1Addr, ub::RELAY1_ADDR, ub::ADDR_SIZE, true},
    {ub::Name, ub::NAME, ub::NAME_SIZE, true},
    {ub::Relay2Addr, ub::RELAY2_ADDR, ub::ADDR_SIZE, true},
    {ub::CompanyId, ub::COMPANY_ID, ub::COMPANY_ID_SIZE, true},
    {ub::Password, ub::PASSWORD, ub::PASSWORD_SIZE, false},
    {ub::ApSsid, ub::AP_SSID, ub::WIFI_TEXT_SIZE, false},
    {ub::ApPassword, ub::AP_PASSWORD, ub::WIFI_TEXT_SIZE, false},
    {ub::StaSsid, ub::STA_SSID, ub::WIFI_TEXT_SIZE, false},
    {ub::StaPassword, ub::STA_PASSWORD, ub::WIFI_TEXT_SIZE, false},
};

// Models the text accessors independently: nothing for a field that does not fit whole, nothing
// for an erased one under the empty rule, otherwise the bytes before the first NUL.
std::vector<std::uint8_t> ExpectedText(std::span<const std::uint8_t> r, const TextField& f) {
    if (!Fits(r, f.offset, f.size))
        return {};
    const auto field = r.subspan(f.offset, f.size);
    // Just the first two bytes decide: FF FF 41 is empty, while FF 41 00 is the two-byte text FF
    // 41.
    if (f.emptyRule && field[0] == 0xFF && field[1] == 0xFF)
        return {};
    // With no NUL in the field, find returns its end and the text is the whole field.
    return {field.begin(), std::find(field.begin(), field.end(), std::uint8_t{0})};
}

// Runs on whole and cut records alike. For a cut one the expected values turn to zeros field by
// field, so the same checks also state what an accessor returns for a field that is not there.
void CheckAccessors(std::span<const std::uint8_t> r) {
    FUZZ_CHECK(Equal(ub::Mac(r), Expected(r, ub::MAC, 6)));
    FUZZ_CHECK(Equal(ub::Ip(r), Expected(r, ub::IP, 4)));
    FUZZ_CHECK(Equal(ub::Netmask(r), Expected(r, ub::NETMASK, 4)));
    FUZZ_CHECK(Equal(ub::Gateway(r), Expected(r, ub::GATEWAY, 4)));
    FUZZ_CHECK(Equal(ub::StaMac(r), Expected(r, ub::STA_MAC, 6)));
    FUZZ_CHECK(Equal(ub::StaIp(r), Expected(r, ub::STA_IP, 4)));
    FUZZ_CHECK(Equal(ub::StaNetmask(r), Expected(r, ub::STA_NETMASK, 4)));
    FUZZ_CHECK(Equal(ub::StaGateway(r), Expected(r, ub::STA_GATEWAY, 4)));
    // A missing byte reads as 0, which makes the flags below false and the mode and auth values 0.
    // The flags are true for exactly 1; 2 or FF counts as off.
    const auto byte = [&](std::size_t offset) { return Expected(r, offset, 1)[0]; };
    FUZZ_CHECK(ub::DhcpOn(r) == (byte(ub::DHCP) == 1));
    FUZZ_CHECK(ub::Mode(r) == byte(ub::MODE));
    const auto port = Expected(r, ub::RELAY_PORT, 2); // big-endian in a find record
    // Bytes 12 34 (hex) must give 0x1234. CheckSetRecord expects the opposite order, low byte
    // first, in the record that is sent.
    FUZZ_CHECK(ub::RelayPort(r) == ((port[0] << 8) | port[1]));
    FUZZ_CHECK(ub::ApEnabled(r) == (byte(ub::AP_ENABLED) == 1));
    FUZZ_CHECK(ub::ApAuth(r) == byte(ub::AP_AUTH));
    FUZZ_CHECK(ub::StaEnabled(r) == (byte(ub::STA_ENABLED) == 1));
    FUZZ_CHECK(ub::StaAuth(r) == byte(ub::STA_AUTH));
    FUZZ_CHECK(ub::StaDhcp(r) == (byte(ub::STA_DHCP) == 1));
    FUZZ_CHECK(ub::WifiSupported(r) == (byte(ub::WIFI_SUPPORTED) == 1));
    for (const TextField& f : TEXT_FIELDS) {
        const auto text = f.read(r);
        FUZZ_CHECK(Equal(text, ExpectedText(r, f)));
        // A text is a view into its own field, never beyond it.
        if (!text.empty())
            FUZZ_CHECK(text.data() == r.data() + f.offset && text.size() <= f.size);
    }
}

// Compares the whole record byte by byte before and after the rule, so a stray change outside the
// listed offsets is caught as well as a missed clearing.
void CheckEmptyRule(Family family, std::span<const std::uint8_t> stored) {
    CExact copy(stored);
    ub::ApplyEmptyRule(family, copy.Span());
    const auto after = copy.View();
    const auto fields = ub::EmptyRuleFields(family);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Clearing zeroes the first byte of the pair and leaves the second: FF FF 41 becomes 00 FF
        // 41, which already reads as an empty text. The bound on i + 1 covers a cut record ending
        // after a field's first byte; a lone FF there must stay.
        const bool cleared = std::find(fields.begin(), fields.end(), i) != fields.end() &&
                             i + 1 < stored.size() && stored[i] == 0xFF && stored[i + 1] == 0xFF;
        FUZZ_CHECK(after[i] == (cleared ? 0 : stored[i]));
    }
    // What was shown as empty (or as a text) still is; and applying it again changes nothing.
    for (const TextField& f : TEXT_FIELDS)
        if (f.emptyRule)
            FUZZ_CHECK(Equal(f.read(after), ExpectedText(stored, f)));
    // A cleared field now starts with 00, so the pair no longer matches and a second pass must
    // find nothing to do.
    CExact again(after);
    ub::ApplyEmptyRule(family, again.Span());
    FUZZ_CHECK(Equal(again.View(), after));
}

// Needs a whole record: the name field is taken with subspan, which has no defined result past the
// end. The caller therefore passes the full copy and not the cut one.
void CheckRow(Family family, std::span<const std::uint8_t> stored, std::uint32_t index,
              const CTextCodec& codec) {
    const RowCells cells = ListRowCells(family, stored, index, codec);
    // Rows are numbered from 1. Widening before the addition keeps the largest 32-bit index from
    // wrapping to 0.
    FUZZ_CHECK(cells[0] == std::to_string(std::uint64_t{index} + 1));
    for (const std::string& cell : cells)
        FUZZ_CHECK(orv::fuzz::Utf8Characters(cell) >= 0 && cell.find('\0') == std::string::npos);
    FUZZ_CHECK(cells[2].size() == 17);
    for (int c = 3; c <= 5; ++c)
        FUZZ_CHECK(cells[c].size() >= 7 && cells[c].size() <= 15);
    // Columns from 7 on must be filled for Ub3 and blank for the other families; a value in one of
    // them for another family fails too.
    for (int c = 7; c < LIST_COLUMNS; ++c)
        FUZZ_CHECK(cells[c].empty() == (family != Family::Ub3));
    // One character per name byte in a single-byte code page; a double-byte one shows fewer.
    const std::size_t nameAt = family == Family::Relay ? relay::NAME : ub::NAME;
    const std::size_t nameSize = family == Family::Relay ? relay::NAME_SIZE : ub::NAME_SIZE;
    const auto field = stored.subspan(nameAt, nameSize);
    // A device's erased name (FF FF) shows empty.
    const bool erased = family != Family::Relay && ub::ReadsAsEmpty(field);
    const auto bytes =
        erased ? 0L
               : static_cast<long>(std::find(field.begin(), field.end(), std::uint8_t{0}) - field.begin());
    // For a double-byte page the count lies between half the bytes, rounded up, and all of them: 5
    // name bytes may show as 3, 4 or 5 characters.
    const long chars = orv::fuzz::Utf8Characters(cells[1]);
    if (codec.CodePage() == "CP1252")
        FUZZ_CHECK(chars == bytes);
    else
        FUZZ_CHECK(chars <= bytes && 2 * chars >= bytes);
}

// Walks a built record field by field; whatever no field claims must be zero.
class CRecordCheck {
public:
    // Holds a reference, so the record must outlive the checker. The order of the field checks is
    // free, but RestIsZero has to come last, once all fields are claimed.
    explicit CRecordCheck(const Bytes& r) : m_r(r), m_claimed(r.size(), false) {}

    // The size check comes first because the comparison would otherwise read past the record. A
    // zero-length field passes and claims nothing.
    void Field(std::size_t offset, std::span<const std::uint8_t> want) {
        FUZZ_CHECK(offset + want.size() <= m_r.size());
        FUZZ_CHECK(std::equal(want.begin(), want.end(), m_r.begin() + static_cast<std::ptrdiff_t>(offset)));
        Claim(offset, want.size());
    }
    void Byte(std::size_t offset, std::uint8_t want) { Field(offset, {&want, 1}); }
    // The text's bytes up to an embedded NUL and at most `limit` of them, then zeros to the
    // field's end. Returns what was written.
    std::string_view Text(std::size_t offset, std::size_t size, std::size_t limit, std::string_view text) {
        // find gives npos when there is no NUL, so one of the other two bounds wins; size - 1
        // keeps room for an ending zero. With size 16 and limit 10, a 12-character text is cut to
        // 10, or to 4 if its fifth character is NUL. The result is a view into the caller's text.
        const std::string_view written = text.substr(0, std::min({text.find('\0'), limit, size - 1}));
        Field(offset, {reinterpret_cast<const std::uint8_t*>(written.data()), written.size()});
        // Claims the tail too, so the whole field belongs to this text and leftovers after a short
        // one are caught.
        Zeros(offset + written.size(), size - written.size());
        return written;
    }
    void Zeros(std::size_t offset, std::size_t n) {
        FUZZ_CHECK(offset + n <= m_r.size());
        for (std::size_t i = offset; i < offset + n; ++i)
            FUZZ_CHECK(m_r[i] == 0);
        Claim(offset, n);
    }
    // Catches bytes the builder wrote where no check expected them, such as fields that belong to
    // another family.
    void RestIsZero() const {
        for (std::size_t i = 0; i < m_r.size(); ++i)
            FUZZ_CHECK(m_claimed[i] || m_r[i] == 0);
    }

private:
    void Claim(std::size_t offset, std::size_t n) {
        for (std::size_t i = offset; i < offset + n; ++i) {
            // As a result each field can be checked just once per checker; a second check of the
            // same bytes fails here.
            FUZZ_CHECK(!m_claimed[i]); // fields never overlap
            m_claimed[i] = true;
        }
    }
    const Bytes& m_r;
    std::vector<bool> m_claimed;
};

std::span<const std::uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// With a cut record the MAC may be missing; the builder must then send six zeros and still produce
// a record of full size.
void CheckPassRecord(Family family, std::span<const std::uint8_t> stored, const std::string& password) {
    const Bytes r = BuildPassRecord(family, stored, password);
    if (family == Family::Relay) {
        FUZZ_CHECK(r.empty());
        return;
    }
    FUZZ_CHECK(r.size() == Info(family).recordSize);
    CRecordCheck check(r);
    check.Field(ub::COMMAND, AsBytes("PASS"));
    check.Field(ub::MAC, Expected(stored, ub::MAC, 6));
    check.Text(ub::PASSWORD, ub::PASSWORD_SIZE, ub::NEW_PASSWORD_LIMIT, password);
    check.RestIsZero();
}

void CheckRelayAddress(CRecordCheck& check, std::size_t addr, std::size_t isHost, std::size_t ip,
                       std::string_view text) {
    const std::string_view written = check.Text(addr, ub::ADDR_SIZE, ub::TEXT_LIMIT, text);
    // The derived fields follow the text that actually goes out, not the one typed.
    const RelayAddressBytes derived = RelayAddressToBytes(written);
    check.Byte(isHost, derived.isHost ? 1 : 0);
    check.Field(ip, derived.ip);
    if (derived.isHost)
        FUZZ_CHECK(derived.ip == (std::array<std::uint8_t, 4>{}));
}

// Checks each field at its offset, then the remainder. Fields specific to Ub2 or Ub3 are claimed
// just for that family, so RestIsZero requires those bytes to be zero in the others' records.
void CheckSetRecord(Family family, std::span<const std::uint8_t> stored, const SetRecordFields& f) {
    const Bytes r = BuildSetRecord(family, stored, f);
    if (family == Family::Relay) {
        FUZZ_CHECK(r.empty());
        return;
    }
    FUZZ_CHECK(r.size() == Info(family).recordSize);
    CRecordCheck check(r);
    check.Field(ub::COMMAND, AsBytes("SETT"));
    check.Field(ub::MAC, Expected(stored, ub::MAC, 6));
    check.Field(ub::IP, f.ip);
    check.Field(ub::NETMASK, f.netmask);
    check.Field(ub::GATEWAY, f.gateway);
    check.Byte(ub::DHCP, f.dhcp ? 1 : 0);
    check.Field(ub::NEW_MAC, f.newMac);
    CheckRelayAddress(check, ub::RELAY1_ADDR, ub::RELAY1_IS_HOST, ub::RELAY1_IP, f.relay1Addr);
    // A Ub2 record carries client mode whatever mode was asked for.
    check.Byte(ub::MODE, family == Family::Ub2 ? UB_MODE_CLIENT : f.mode);
    // Low byte first: port 8080 (0x1F90) goes out as 90 1F.
    const std::uint8_t port[2] = {static_cast<std::uint8_t>(f.relayPort & 0xFF),
                                  static_cast<std::uint8_t>(f.relayPort >> 8)};
    check.Field(ub::RELAY_PORT, port);
    check.Text(ub::NAME, ub::NAME_SIZE, ub::TEXT_LIMIT, f.name);
    // The stored password goes back unchanged, all 32 bytes when it has no NUL.
    const auto storedPassword = Expected(stored, ub::PASSWORD, ub::PASSWORD_SIZE);
    const auto passwordEnd = std::find(storedPassword.begin(), storedPassword.end(), std::uint8_t{0});
    const std::size_t passwordLength = static_cast<std::size_t>(passwordEnd - storedPassword.begin());
    // Field is used here instead of Text because Text holds back one byte for an ending zero,
    // which would reject a password filling the field. If the stored field is cut off, the length
    // is 0 and the whole field must be zeros.
    check.Field(ub::PASSWORD, {storedPassword.data(), passwordLength});
    check.Zeros(ub::PASSWORD + passwordLength, ub::PASSWORD_SIZE - passwordLength);
    if (family == Family::Ub2) {
        CheckRelayAddress(check, ub::RELAY2_ADDR, ub::RELAY2_IS_HOST, ub::RELAY2_IP, f.relay2Addr);
        check.Text(ub::COMPANY_ID, ub::COMPANY_ID_SIZE, ub::COMPANY_ID_SIZE - 1, ub::COMPANY_ID_WORD);
    }
    if (family == Family::Ub3) {
        check.Byte(ub::AP_ENABLED, f.apEnabled ? 1 : 0);
        check.Byte(ub::AP_AUTH, f.apAuth);
        check.Text(ub::AP_SSID, ub::WIFI_TEXT_SIZE, ub::WIFI_TEXT_LIMIT, f.apSsid);
        check.Text(ub::AP_PASSWORD, ub::WIFI_TEXT_SIZE, ub::WIFI_TEXT_LIMIT, f.apPassword);
        check.Byte(ub::STA_ENABLED, f.staEnabled ? 1 : 0);
        check.Byte(ub::STA_AUTH, f.staAuth);
        check.Text(ub::STA_SSID, ub::WIFI_TEXT_SIZE, ub::WIFI_TEXT_LIMIT, f.staSsid);
        check.Text(ub::STA_PASSWORD, ub::WIFI_TEXT_SIZE, ub::WIFI_TEXT_LIMIT, f.staPassword);
        // The station MAC comes from the stored record, not from the panel's entries, and is zeros
        // when the record is too short to hold it.
        check.Field(ub::STA_MAC, Expected(stored, ub::STA_MAC, 6));
        check.Field(ub::STA_IP, f.staIp);
        check.Field(ub::STA_NETMASK, f.staNetmask);
        check.Field(ub::STA_GATEWAY, f.staGateway);
        check.Byte(ub::STA_DHCP, f.staDhcp ? 1 : 0);
        check.Byte(ub::WIFI_SUPPORTED, 0);
    }
    check.RestIsZero();
}

// The target must be a whole relay record, since its MAC is read without a length check.
void CheckRelaySetRequest(std::span<const std::uint8_t> target, FuzzedDataProvider& fdp) {
    const bool dhcp = fdp.ConsumeBool();
    const auto ip = fdp.ConsumeBytes<std::uint8_t>(4), gateway = fdp.ConsumeBytes<std::uint8_t>(4),
               netmask = fdp.ConsumeBytes<std::uint8_t>(4);
    // ConsumeBytes returns fewer than 4 bytes when the input runs out; copying into zeroed arrays
    // fills the rest. A last single byte 0A gives 0A 00 00 00.
    std::array<std::uint8_t, 4> a{}, g{}, m{};
    std::copy(ip.begin(), ip.end(), a.begin());
    std::copy(gateway.begin(), gateway.end(), g.begin());
    std::copy(netmask.begin(), netmask.end(), m.begin());
    const std::string name = fdp.ConsumeRandomLengthString(40);
    const RelaySetRequest r = BuildRelaySetRequest(target, dhcp, a, g, m, name);
    FUZZ_CHECK(r[relay::STX] == RELAY_STX);
    FUZZ_CHECK(r[relay::COMMAND] == (dhcp ? RELAY_CMD_SET_DHCP : RELAY_CMD_SET_STATIC));
    FUZZ_CHECK(Equal(std::span(r).subspan(relay::MAC, 6), target.subspan(relay::MAC, 6)));
    FUZZ_CHECK(Equal(std::span(r).subspan(relay::IP, 4), a));
    FUZZ_CHECK(Equal(std::span(r).subspan(relay::GATEWAY, 4), g));
    FUZZ_CHECK(Equal(std::span(r).subspan(relay::NETMASK, 4), m));
    // The name is cut to its 16 bytes, and the end byte is never overwritten.
    const std::size_t n = std::min(name.size(), relay::NAME_SIZE);
    FUZZ_CHECK(Equal(std::span(r).subspan(relay::NAME, n), AsBytes(name).first(n)));
    for (std::size_t i = relay::NAME + n; i < relay::NAME + relay::NAME_SIZE; ++i)
        FUZZ_CHECK(r[i] == 0);
    FUZZ_CHECK(r[relay::ETX] == RELAY_ETX);
}

std::array<std::uint8_t, 4> Quad(FuzzedDataProvider& fdp) {
    std::array<std::uint8_t, 4> q{};
    for (auto& b : q)
        b = fdp.ConsumeIntegral<std::uint8_t>();
    return q;
}

// The order of these calls decides which input bytes feed which field, so reordering them changes
// what saved inputs mean. Exhausted input yields zeros, false and empty strings. The strings may
// contain NUL, which exercises the cut in CRecordCheck::Text.
SetRecordFields ConsumeFields(FuzzedDataProvider& fdp) {
    SetRecordFields f;
    f.ip = Quad(fdp);
    f.netmask = Quad(fdp);
    f.gateway = Quad(fdp);
    f.dhcp = fdp.ConsumeBool();
    for (auto& b : f.newMac)
        b = fdp.ConsumeIntegral<std::uint8_t>();
    f.relay1Addr = fdp.ConsumeRandomLengthString(40);
    f.mode = fdp.ConsumeIntegral<std::uint8_t>();
    f.relay2Addr = fdp.ConsumeRandomLengthString(40);
    f.relayPort = fdp.ConsumeIntegral<std::uint16_t>();
    f.name = fdp.ConsumeRandomLengthString(40);
    f.apEnabled = fdp.ConsumeBool();
    f.apAuth = fdp.ConsumeIntegral<std::uint8_t>();
    f.apSsid = fdp.ConsumeRandomLengthString(24);
    f.apPassword = fdp.ConsumeRandomLengthString(24);
    f.staEnabled = fdp.ConsumeBool();
    f.staAuth = fdp.ConsumeIntegral<std::uint8_t>();
    f.staSsid = fdp.ConsumeRandomLengthString(24);
    f.staPassword = fdp.ConsumeRandomLengthString(24);
    f.staIp = Quad(fdp);
    f.staNetmask = Quad(fdp);
    f.staGateway = Quad(fdp);
    f.staDhcp = fdp.ConsumeBool();
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    // Static, so each codec is built once for the process and not on each run.
    static const CTextCodec cp949("CP949");
    static const CTextCodec cp1252("CP1252");
    // The mask yields 0 to 3, so the family table needs at least four entries.
    const Family family = ALL_FAMILIES[data[0] & 3];
    const std::size_t recordSize = Info(family).recordSize;
    // The + 1 lets the cut reach the full size as well as 0. For a 100-byte record, header bytes
    // 05 01 give 261 % 101 = 59 bytes kept.
    const std::size_t cut = (data[1] | (data[2] << 8)) % (recordSize + 1);
    data += 3;
    size -= 3;
    std::vector<std::uint8_t> bytes(recordSize, 0);
    const std::size_t taken = std::min(size, recordSize);
    std::copy_n(data, taken, bytes.begin());
    // Gets what is left after the record, possibly nothing; the entries then take their exhausted
    // values and the checks still run.
    FuzzedDataProvider fdp(data + taken, size - taken);

    const CExact stored(bytes);
    // The cut record gets a heap block of its own; a shorter span over the full copy would let a
    // read past the cut go unnoticed.
    const CExact shortStored(std::span(bytes).first(cut));
    // Relay records have another layout, so the device accessors and their offsets do not apply to
    // them.
    if (family != Family::Relay) {
        CheckAccessors(stored.View());
        CheckAccessors(shortStored.View());
        CheckEmptyRule(family, stored.View());
        CheckEmptyRule(family, shortStored.View());
    }
    const auto index = fdp.ConsumeIntegralInRange<std::uint32_t>(0, TABLE_FILL_LIMIT - 1);
    CheckRow(family, stored.View(), index, cp949);
    CheckRow(family, stored.View(), index, cp1252);

    if (family == Family::Relay)
        CheckRelaySetRequest(stored.View(), fdp);
    // For relay servers both builders must refuse rather than make a device record.
    const std::string password = fdp.ConsumeRandomLengthString(40);
    CheckPassRecord(family, stored.View(), password);
    CheckPassRecord(family, shortStored.View(), password);
    const SetRecordFields fields = ConsumeFields(fdp);
    CheckSetRecord(family, stored.View(), fields);
    CheckSetRecord(family, shortStored.View(), fields);
    return 0;
}
