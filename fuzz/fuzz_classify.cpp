// Any bytes on any family socket: the classifier never reads past what it is given and
// only ever accepts datagrams of the exact sizes the units send.
//
// Input: family, flags (bit 0: from 127.0.0.1; bit 1: the receive length is given
// explicitly), receive length (16 bits, little endian), then the buffer's bytes.
#include "core/datagrams.h"
#include "fuzz_support.h"

#include <cstring>
#include <vector>

using namespace orv;

namespace {

bool SameResult(const Classified& a, const Classified& b) {
    return a.kind == b.kind && a.word == b.word;
}

void CheckAccepted(Family family, std::span<const std::uint8_t> d, const Classified& c, bool fromLoopback) {
    FUZZ_CHECK(c.word[4] == '\0');
    if (c.kind == DatagramKind::Quit)
        FUZZ_CHECK(fromLoopback);
    if (family == Family::Relay) {
        FUZZ_CHECK(d.size() == RELAY_SHORT_SIZE || d.size() == RELAY_ACK_SIZE || d.size() == RELAY_INFO_SIZE);
        FUZZ_CHECK(d[0] == RELAY_STX);
        FUZZ_CHECK(static_cast<std::uint8_t>(c.word[0]) == d[1] && c.word[1] == '\0');
        switch (c.kind) {
        case DatagramKind::Quit:
            FUZZ_CHECK(d.size() == RELAY_SHORT_SIZE && d[1] == RELAY_CMD_QUIT && d[2] == RELAY_ETX);
            break;
        case DatagramKind::RelayAck:
            FUZZ_CHECK(d.size() == RELAY_ACK_SIZE && d[20] == RELAY_ETX);
            FUZZ_CHECK(d[1] == RELAY_CMD_SET_STATIC || d[1] == RELAY_CMD_SET_DHCP);
            break;
        case DatagramKind::Reply:
            FUZZ_CHECK(d.size() == RELAY_INFO_SIZE && d[1] == RELAY_CMD_GET);
            break;
        default:
            FUZZ_CHECK(false); // no device words on the relay socket
        }
        return;
    }
    FUZZ_CHECK(d.size() == Info(family).recordSize);
    FUZZ_CHECK(std::memcmp(c.word.data(), d.data(), 4) == 0);
    const std::string_view word(c.word.data(), 4);
    switch (c.kind) {
    case DatagramKind::Quit:
        FUZZ_CHECK(word == "QUIT");
        break;
    case DatagramKind::Reply:
        FUZZ_CHECK(word == "find");
        break;
    case DatagramKind::DeviceAck:
        FUZZ_CHECK(word == "sett" || word == "setm" || word == "pass");
        break;
    default:
        FUZZ_CHECK(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const Family family = ALL_FAMILIES[data[0] & 3];
    const bool fromLoopback = data[1] & 1;
    const std::span<const std::uint8_t> buffer(data + 4, size - 4);
    const std::size_t received =
        (data[1] & 2) ? std::size_t{data[2]} | (std::size_t{data[3]} << 8) : buffer.size();

    const Classified c = ClassifyDatagram(family, buffer, received, fromLoopback);
    if (received > buffer.size() || received > Info(family).recordSize) {
        FUZZ_CHECK(c.kind == DatagramKind::Ignored);
        return 0;
    }
    // Only the received bytes count: passing the whole buffer or just them is the same. The
    // copy ends where the datagram ends, so a read beyond it is caught.
    const std::vector<std::uint8_t> exact(buffer.begin(),
                                          buffer.begin() + static_cast<std::ptrdiff_t>(received));
    const std::span<const std::uint8_t> d(exact);
    FUZZ_CHECK(SameResult(c, ClassifyDatagram(family, d, received, fromLoopback)));
    if (c.kind == DatagramKind::Ignored) {
        FUZZ_CHECK(c.word == (std::array<char, 5>{}));
    } else {
        CheckAccepted(family, d, c, fromLoopback);
    }
    // The sender's address only decides whether a quit counts.
    const Classified other = ClassifyDatagram(family, buffer, received, !fromLoopback);
    if (c.kind != DatagramKind::Quit && other.kind != DatagramKind::Quit)
        FUZZ_CHECK(SameResult(c, other));
    return 0;
}
