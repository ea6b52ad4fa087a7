#include "core/datagrams.h"

#include "core/family_profile.h"

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

bool WordIs(std::span<const std::uint8_t> d, const char* w) {
    return std::memcmp(d.data(), w, 4) == 0;
}

Classified Make(DatagramKind kind, const char* word) {
    Classified c;
    c.kind = kind;
    std::memcpy(c.word.data(), word, std::min<std::size_t>(std::strlen(word), 4));
    return c;
}

Classified ClassifyRelay(std::span<const std::uint8_t> d, bool fromLoopback) {
    switch (d.size()) {
    case RELAY_SHORT_SIZE:
        if (d[0] == RELAY_STX && d[1] == RELAY_CMD_QUIT && d[2] == RELAY_ETX && fromLoopback)
            return Make(DatagramKind::Quit, "Q");
        break;
    case RELAY_ACK_SIZE:
        if (d[0] == RELAY_STX && d[20] == RELAY_ETX &&
            (d[1] == RELAY_CMD_SET_STATIC || d[1] == RELAY_CMD_SET_DHCP))
            return Make(DatagramKind::RelayAck, d[1] == RELAY_CMD_SET_STATIC ? "S" : "D");
        break;
    case RELAY_INFO_SIZE:
        // Byte 36 is the DHCP flag, not a frame byte: it is not examined.
        if (d[0] == RELAY_STX && d[1] == RELAY_CMD_GET)
            return Make(DatagramKind::Reply, "G");
        break;
    default:
        break;
    }
    return {};
}

Classified ClassifyDevice(std::span<const std::uint8_t> d, bool fromLoopback) {
    if (WordIs(d, "QUIT"))
        return fromLoopback ? Make(DatagramKind::Quit, "QUIT") : Classified{};
    if (WordIs(d, "find"))
        return Make(DatagramKind::Reply, "find");
    for (const char* w : {"sett", "setm", "pass"})
        if (WordIs(d, w))
            return Make(DatagramKind::DeviceAck, w);
    return {};
}

} // namespace

Bytes BuildSearchDatagram(Family family) {
    return BuildWordDatagram(Profile(family).search);
}

Bytes BuildQuitDatagram(Family family) {
    return BuildWordDatagram(Profile(family).quit);
}

Classified ClassifyDatagram(Family family, std::span<const std::uint8_t> data, std::size_t received,
                            bool fromLoopback) {
    // A datagram longer than the family's buffer was cut by the kernel; it is no valid
    // datagram of any kind and must not end the receiver.
    if (received > data.size() || received > Info(family).recordSize)
        return {};
    // Only the received bytes count, also when the caller passes its whole buffer.
    const auto d = data.first(received);
    if (!Profile(family).isDevice)
        return ClassifyRelay(d, fromLoopback);
    if (received != Info(family).recordSize)
        return {};
    return ClassifyDevice(d, fromLoopback);
}

} // namespace orv
