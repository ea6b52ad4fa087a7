/*
 * Plays the device end of the protocol on plain byte buffers, without touching a socket.
 * HandleDeviceDatagram sorts a datagram by size and command word, changes the matching units in
 * place and appends the answers to the caller's list, so a later FIND reports what an earlier SETT
 * or PASS stored. BuildDeviceFind serves twice: as the search answer and as the source of the
 * password a SETT is compared with. The other helpers read or write at fixed offsets and rely on
 * the record size having been checked first.
 */
#include "sim_device.h"

#include "core/ub_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orv::sim {

namespace {

using ub::RecordView;

// The size is compared first, which keeps memcmp here and the fixed offsets used later inside the
// datagram. Case matters: requests are upper case and answers lower case, so a unit's own "find"
// is not taken for a request.
bool IsRecord(Family family, std::span<const std::uint8_t> d, std::string_view word) {
    return d.size() == Info(family).recordSize && std::memcmp(d.data(), word.data(), ub::COMMAND_SIZE) == 0;
}

void PutBytes(Bytes& r, std::size_t offset, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), r.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Cut to the field; a text that fills it has no terminator, as the device stores it.
void PutText(Bytes& r, std::size_t offset, std::size_t size, const std::string& text) {
    // A shorter text leaves the zeros that the new record was filled with behind it.
    std::memcpy(r.data() + offset, text.data(), std::min(text.size(), size));
}

std::string Text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string GetText(RecordView r, std::size_t offset, std::size_t size) {
    return Text(ub::FieldText(r, offset, size, false));
}

std::string MacText(const std::array<std::uint8_t, 6>& mac) {
    // Six pairs of hex digits, five colons and the terminator: 12 + 5 + 1 = 18.
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return buf;
}

// Does no range check; offset + N must lie within the record.
template <std::size_t N> std::array<std::uint8_t, N> GetBytes(RecordView r, std::size_t offset) {
    std::array<std::uint8_t, N> out{};
    std::copy_n(r.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
    return out;
}

bool IsForUnit(RecordView r, const SimUnit& unit) {
    return std::equal(unit.mac.begin(), unit.mac.end(), r.begin() + ub::MAC);
}

// The unit checks the password it would report itself, so one that fills the field
// without a terminator is compared whole, as the program sends it back.
bool PasswordMatches(Family family, const SimUnit& unit, RecordView r) {
    const Bytes find = BuildDeviceFind(family, unit);
    const auto own = ub::Password(find);
    const auto given = ub::Password(r);
    // With both ends given, the lengths must match too, so the beginning of the password is not
    // enough.
    return std::equal(own.begin(), own.end(), given.begin(), given.end());
}

// Copies the settings of a SETT into the unit; the caller has already checked size, MAC and
// password. The unit's password is not among them: that changes through PASS. Fields of a single
// family are read after the family check, because the other records need not have those offsets.
void ApplySett(Family family, SimUnit& unit, RecordView r) {
    using namespace ub;
    unit.ip = GetBytes<4>(r, IP);
    unit.netmask = GetBytes<4>(r, NETMASK);
    unit.gateway = GetBytes<4>(r, GATEWAY);
    unit.dhcp = r[DHCP];
    unit.relay1 = GetText(r, RELAY1_ADDR, ADDR_SIZE);
    unit.mode = r[MODE];
    // The one field sent least significant byte first.
    unit.port = static_cast<std::uint16_t>(r[RELAY_PORT] | (r[RELAY_PORT + 1] << 8));
    unit.name = GetText(r, NAME, NAME_SIZE);
    const auto newMac = GetBytes<6>(r, NEW_MAC);
    // An all-zero new MAC means that the unit keeps its present one.
    if (newMac != std::array<std::uint8_t, 6>{})
        unit.mac = newMac;
    if (family == Family::Ub2)
        unit.relay2 = GetText(r, RELAY2_ADDR, ADDR_SIZE);
    if (family != Family::Ub3)
        return;
    // The station MAC and whether there is Wi-Fi at all are the hardware's, not settings.
    unit.apEnabled = r[AP_ENABLED];
    unit.apAuth = r[AP_AUTH];
    unit.apSsid = GetText(r, AP_SSID, WIFI_TEXT_SIZE);
    unit.apPassword = GetText(r, AP_PASSWORD, WIFI_TEXT_SIZE);
    unit.staEnabled = r[STA_ENABLED];
    unit.staAuth = r[STA_AUTH];
    unit.staSsid = GetText(r, STA_SSID, WIFI_TEXT_SIZE);
    unit.staPassword = GetText(r, STA_PASSWORD, WIFI_TEXT_SIZE);
    unit.staIp = GetBytes<4>(r, STA_IP);
    unit.staNetmask = GetBytes<4>(r, STA_NETMASK);
    unit.staGateway = GetBytes<4>(r, STA_GATEWAY);
    unit.staDhcp = r[STA_DHCP];
}

void AddReply(std::vector<SimReply>& replies, SimPeer to, Bytes bytes) {
    replies.push_back({to, std::move(bytes)});
}

} // namespace

Bytes BuildDeviceFind(Family family, const SimUnit& unit) {
    using namespace ub;
    Bytes r(Info(family).recordSize, 0);
    std::memcpy(r.data() + COMMAND, "find", COMMAND_SIZE);
    PutBytes(r, MAC, unit.mac);
    PutBytes(r, IP, unit.ip);
    PutBytes(r, NETMASK, unit.netmask);
    PutBytes(r, GATEWAY, unit.gateway);
    r[DHCP] = unit.dhcp;
    PutText(r, RELAY1_ADDR, ADDR_SIZE, unit.relay1);
    r[MODE] = unit.mode;
    r[RELAY_PORT] = static_cast<std::uint8_t>(unit.port >> 8);
    r[RELAY_PORT + 1] = static_cast<std::uint8_t>(unit.port & 0xFF);
    PutText(r, NAME, NAME_SIZE, unit.name);
    PutText(r, PASSWORD, PASSWORD_SIZE, unit.password);
    if (family == Family::Ub2) {
        PutText(r, RELAY2_ADDR, ADDR_SIZE, unit.relay2);
        PutText(r, COMPANY_ID, COMPANY_ID_SIZE, unit.companyId);
    }
    if (family == Family::Ub3) {
        r[AP_ENABLED] = unit.apEnabled;
        r[AP_AUTH] = unit.apAuth;
        PutText(r, AP_SSID, WIFI_TEXT_SIZE, unit.apSsid);
        PutText(r, AP_PASSWORD, WIFI_TEXT_SIZE, unit.apPassword);
        r[STA_ENABLED] = unit.staEnabled;
        r[STA_AUTH] = unit.staAuth;
        PutText(r, STA_SSID, WIFI_TEXT_SIZE, unit.staSsid);
        PutText(r, STA_PASSWORD, WIFI_TEXT_SIZE, unit.staPassword);
        PutBytes(r, STA_MAC, unit.staMac);
        PutBytes(r, STA_IP, unit.staIp);
        PutBytes(r, STA_NETMASK, unit.staNetmask);
        PutBytes(r, STA_GATEWAY, unit.staGateway);
        r[STA_DHCP] = unit.staDhcp;
        r[WIFI_SUPPORTED] = unit.wifiSupported;
    }
    return r;
}

// Starts from a zeroed record, so all but the word and the MAC is 0.
Bytes BuildDeviceAck(Family family, std::string_view word, const std::array<std::uint8_t, 6>& mac) {
    Bytes r(Info(family).recordSize, 0);
    std::memcpy(r.data() + ub::COMMAND, word.data(), std::min(word.size(), ub::COMMAND_SIZE));
    PutBytes(r, ub::MAC, mac);
    return r;
}

void HandleDeviceDatagram(Family family, std::vector<SimUnit>& units, std::span<const std::uint8_t> bytes,
                          SimPeer sender, std::vector<SimReply>& replies, std::vector<std::string>& notes) {
    if (IsRecord(family, bytes, "FIND")) {
        // Each unit answers a search with a record of its own, in the order of the list.
        replies.reserve(replies.size() + units.size());
        for (const SimUnit& unit : units)
            AddReply(replies, sender, BuildDeviceFind(family, unit));
        return;
    }
    const bool isSett = IsRecord(family, bytes, "SETT");
    if (!isSett && !IsRecord(family, bytes, "PASS"))
        return;
    // Requests are broadcast: only the unit they name acts on them.
    for (SimUnit& unit : units) {
        // The loop goes on after a match, so units that share a MAC each act on the request and
        // each reply.
        if (!IsForUnit(bytes, unit))
            continue;
        if (!isSett) {
            const auto text = ub::Password(bytes);
            // The new password is cut to the limit before it is stored, and later SETT requests
            // are compared with the cut text.
            unit.password = Text(text.first(std::min(text.size(), ub::NEW_PASSWORD_LIMIT)));
            AddReply(replies, sender, BuildDeviceAck(family, "pass", unit.mac));
            continue;
        }
        if (PasswordMatches(family, unit, bytes))
            ApplySett(family, unit, bytes);
        else
            notes.push_back("SETT for " + MacText(unit.mac) + " refused: wrong password");
        // Sent for a refused SETT as well, so the answer doesn't tell whether the settings were
        // taken; the note does. After a MAC change it carries the new MAC, since the unit has been
        // updated by then.
        AddReply(replies, sender, BuildDeviceAck(family, "sett", unit.mac));
    }
}

} // namespace orv::sim
