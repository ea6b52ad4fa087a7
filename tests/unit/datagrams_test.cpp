// What the program puts on the wire for search and quit, and how each family's receiver
// sorts what arrives on its socket.
#include "core/datagrams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace orv {
namespace {

struct FamilySize {
    Family family;
    std::size_t size;
};
// Sizes as the units use them; written out so a wrong entry in the family table shows here.
constexpr FamilySize DEVICE_FAMILIES[] = {{Family::Ub, 128}, {Family::Ub2, 188}, {Family::Ub3, 334}};

std::string FamilyName(Family f) {
    switch (f) {
    case Family::Relay:
        return "Relay";
    case Family::Ub:
        return "UB";
    case Family::Ub2:
        return "UB2";
    case Family::Ub3:
        return "UB3";
    }
    return "?";
}

std::string WordOf(const Classified& c) {
    // The word must be NUL-terminated inside its array.
    EXPECT_EQ(c.word.back(), '\0');
    return std::string(c.word.data());
}

// ---- datagrams the program sends -------------------------------------------------------

TEST(BuiltDatagrams, RelaySearchAndQuitAreThreeFramedBytes) {
    EXPECT_EQ(BuildSearchDatagram(Family::Relay), (Bytes{0x02, 0x47, 0x03}));
    EXPECT_EQ(BuildQuitDatagram(Family::Relay), (Bytes{0x02, 0x51, 0x03}));
}

TEST(BuiltDatagrams, DeviceSearchAndQuitAreWordInZeroedRecordOfFamilySize) {
    for (const auto& [family, size] : DEVICE_FAMILIES) {
        SCOPED_TRACE(FamilyName(family));
        const struct {
            Bytes built;
            Bytes word;
        } cases[] = {
            {BuildSearchDatagram(family), {'F', 'I', 'N', 'D'}},
            {BuildQuitDatagram(family), {'Q', 'U', 'I', 'T'}},
        };
        for (const auto& c : cases) {
            ASSERT_EQ(c.built.size(), size);
            EXPECT_EQ(Bytes(c.built.begin(), c.built.begin() + 4), c.word);
            for (std::size_t i = 4; i < size; ++i)
                ASSERT_EQ(c.built[i], 0) << "byte " << i;
        }
    }
}

// ---- relay-server socket ---------------------------------------------------------------

Bytes Relay(std::size_t size, std::uint8_t stx, std::uint8_t cmd, std::optional<std::uint8_t> last = {}) {
    Bytes b(size, 0x5A); // filler that is neither STX, ETX nor a command letter
    if (size > 0)
        b[0] = stx;
    if (size > 1)
        b[1] = cmd;
    if (last && size > 2)
        b.back() = *last;
    return b;
}

struct RelayCase {
    const char* what;
    Bytes data;
    bool fromLoopback;
    DatagramKind kind;
    const char* word; // checked when the datagram is not ignored
};

TEST(ClassifyRelay, VerdictByLengthFrameAndSender) {
    const RelayCase cases[] = {
        {"quit from loopback", {0x02, 'Q', 0x03}, true, DatagramKind::Quit, "Q"},
        {"quit from another host", {0x02, 'Q', 0x03}, false, DatagramKind::Ignored, ""},
        {"own get broadcast", {0x02, 'G', 0x03}, true, DatagramKind::Ignored, ""},
        {"own get broadcast from network", {0x02, 'G', 0x03}, false, DatagramKind::Ignored, ""},
        {"3 bytes quit without ETX", {0x02, 'Q', 0x00}, true, DatagramKind::Ignored, ""},
        {"3 bytes quit with wrong STX", {0x01, 'Q', 0x03}, true, DatagramKind::Ignored, ""},
        {"quit word of 4 bytes", {0x02, 'Q', 0x03, 0x00}, true, DatagramKind::Ignored, ""},
        {"static ack", Relay(21, 0x02, 'S', 0x03), false, DatagramKind::RelayAck, "S"},
        {"dhcp ack", Relay(21, 0x02, 'D', 0x03), false, DatagramKind::RelayAck, "D"},
        {"static ack whose last byte is 0", Relay(21, 0x02, 'S', 0x00), false, DatagramKind::Ignored, ""},
        {"dhcp ack whose last byte is 0", Relay(21, 0x02, 'D', 0x00), false, DatagramKind::Ignored, ""},
        {"21 bytes with G", Relay(21, 0x02, 'G', 0x03), false, DatagramKind::Ignored, ""},
        {"21 bytes with wrong STX", Relay(21, 0x03, 'S', 0x03), false, DatagramKind::Ignored, ""},
        {"20-byte ack", Relay(20, 0x02, 'S', 0x03), false, DatagramKind::Ignored, ""},
        {"22-byte ack", Relay(22, 0x02, 'S', 0x03), false, DatagramKind::Ignored, ""},
        {"get reply, byte 36 = 3", Relay(37, 0x02, 'G', 0x03), false, DatagramKind::Reply, "G"},
        {"get reply, byte 36 = 0", Relay(37, 0x02, 'G', 0x00), false, DatagramKind::Reply, "G"},
        {"get reply, byte 36 = 1", Relay(37, 0x02, 'G', 0x01), false, DatagramKind::Reply, "G"},
        {"get reply, byte 36 = 2", Relay(37, 0x02, 'G', 0x02), false, DatagramKind::Reply, "G"},
        {"get reply, byte 36 = FF", Relay(37, 0x02, 'G', 0xFF), false, DatagramKind::Reply, "G"},
        {"get reply from loopback", Relay(37, 0x02, 'G', 0x01), true, DatagramKind::Reply, "G"},
        {"own static set request", Relay(37, 0x02, 'S', 0x03), false, DatagramKind::Ignored, ""},
        {"own dhcp set request", Relay(37, 0x02, 'D', 0x03), false, DatagramKind::Ignored, ""},
        {"37 bytes with Q", Relay(37, 0x02, 'Q', 0x03), true, DatagramKind::Ignored, ""},
        {"37 bytes G with wrong STX", Relay(37, 0x00, 'G', 0x01), false, DatagramKind::Ignored, ""},
        {"37 bytes lower-case g", Relay(37, 0x02, 'g', 0x01), false, DatagramKind::Ignored, ""},
        {"36-byte get reply", Relay(36, 0x02, 'G', 0x01), false, DatagramKind::Ignored, ""},
        {"one byte", {0x02}, true, DatagramKind::Ignored, ""},
        {"empty datagram", {}, true, DatagramKind::Ignored, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Classified v = ClassifyDatagram(Family::Relay, c.data, c.data.size(), c.fromLoopback);
        EXPECT_EQ(v.kind, c.kind);
        if (c.kind != DatagramKind::Ignored) {
            EXPECT_EQ(WordOf(v), c.word);
        }
    }
}

// The receive buffer holds 37 bytes; the kernel reports the real length of a longer one.
TEST(ClassifyRelay, OversizedDatagramIsIgnoredNotTakenForWhatFitsTheBuffer) {
    const Bytes reply = Relay(37, 0x02, 'G', 0x01);
    for (std::size_t received : {38u, 40u, 1500u, 65507u})
        EXPECT_EQ(ClassifyDatagram(Family::Relay, reply, received, false).kind, DatagramKind::Ignored)
            << received;
    // A long datagram that begins like a quit must not stop the receiver either.
    Bytes quitLike = Relay(37, 0x02, 'Q', 0x03);
    quitLike[2] = 0x03;
    EXPECT_EQ(ClassifyDatagram(Family::Relay, quitLike, 100, true).kind, DatagramKind::Ignored);
}

// A receiver may hand over its whole buffer together with the length it received.
TEST(ClassifyRelay, ShortDatagramInWholeReceiveBufferIsJudgedByItsLength) {
    Bytes buffer(37, 0);
    buffer[0] = 0x02;
    buffer[1] = 'Q';
    buffer[2] = 0x03;
    EXPECT_EQ(ClassifyDatagram(Family::Relay, buffer, 3, true).kind, DatagramKind::Quit);
    EXPECT_EQ(ClassifyDatagram(Family::Relay, buffer, 0, true).kind, DatagramKind::Ignored);

    Bytes ack = Relay(21, 0x02, 'D', 0x03);
    ack.resize(37, 0x03);
    EXPECT_EQ(ClassifyDatagram(Family::Relay, ack, 21, false).kind, DatagramKind::RelayAck);
    // The same bytes seen as 37 received are a 'D' of reply size: not an ack, not a reply.
    EXPECT_EQ(ClassifyDatagram(Family::Relay, ack, 37, false).kind, DatagramKind::Ignored);
}

// ---- device-family sockets -------------------------------------------------------------

Bytes DeviceDatagram(std::size_t size, std::string_view word) {
    Bytes b(size, 0x11);
    std::memcpy(b.data(), word.data(), std::min<std::size_t>(word.size(), size));
    return b;
}

struct DeviceCase {
    const char* word;
    bool fromLoopback;
    DatagramKind kind;
};

TEST(ClassifyDevice, VerdictByWordAndSenderForEveryDeviceFamily) {
    const DeviceCase cases[] = {
        {"find", false, DatagramKind::Reply},     {"find", true, DatagramKind::Reply},
        {"FIND", false, DatagramKind::Ignored}, // our own broadcast
        {"FIND", true, DatagramKind::Ignored},    {"QUIT", true, DatagramKind::Quit},
        {"QUIT", false, DatagramKind::Ignored},   {"quit", true, DatagramKind::Ignored},
        {"sett", false, DatagramKind::DeviceAck}, {"setm", false, DatagramKind::DeviceAck},
        {"pass", false, DatagramKind::DeviceAck}, {"sett", true, DatagramKind::DeviceAck},
        {"Find", false, DatagramKind::Ignored},   {"fInd", false, DatagramKind::Ignored},
        {"SETT", false, DatagramKind::Ignored}, // our own save broadcast
        {"PASS", false, DatagramKind::Ignored}, // our own password broadcast
        {"sets", false, DatagramKind::Ignored},   {"Pass", false, DatagramKind::Ignored},
        {"fin\0", false, DatagramKind::Ignored},  {"\0\0\0\0", false, DatagramKind::Ignored},
    };
    for (const auto& [family, size] : DEVICE_FAMILIES) {
        for (const auto& c : cases) {
            SCOPED_TRACE(FamilyName(family) + " '" + std::string(c.word, 4) +
                         "' loopback=" + std::to_string(c.fromLoopback));
            const Bytes d = DeviceDatagram(size, std::string_view(c.word, 4));
            const Classified v = ClassifyDatagram(family, d, d.size(), c.fromLoopback);
            EXPECT_EQ(v.kind, c.kind);
            if (c.kind != DatagramKind::Ignored) {
                EXPECT_EQ(WordOf(v), std::string(c.word, 4));
            }
        }
    }
}

// Only datagrams of exactly the family's size count; a longer one is cut by the kernel
// (the buffer keeps the family's size) and is ignored instead of ending the receiver.
TEST(ClassifyDevice, OnlyTheFamilysExactSizeCounts) {
    for (const auto& [family, size] : DEVICE_FAMILIES) {
        SCOPED_TRACE(FamilyName(family));
        for (const char* word : {"find", "QUIT", "sett"}) {
            SCOPED_TRACE(word);
            const Bytes shorter = DeviceDatagram(size - 1, word);
            EXPECT_EQ(ClassifyDatagram(family, shorter, shorter.size(), true).kind, DatagramKind::Ignored);
            const Bytes four = DeviceDatagram(4, word);
            EXPECT_EQ(ClassifyDatagram(family, four, four.size(), true).kind, DatagramKind::Ignored);
            const Bytes kept = DeviceDatagram(size, word); // what the buffer holds of a longer one
            for (std::size_t received : {size + 1, size + 100, std::size_t{65507}})
                EXPECT_EQ(ClassifyDatagram(family, kept, received, true).kind, DatagramKind::Ignored)
                    << received;
        }
        EXPECT_EQ(ClassifyDatagram(family, {}, 0, true).kind, DatagramKind::Ignored);
        const Bytes buffer(size, 0);
        EXPECT_EQ(ClassifyDatagram(family, buffer, 0, true).kind, DatagramKind::Ignored);
    }
}

// Another family's reply arriving on a socket: a smaller one is of the wrong size, a larger
// one is cut to the socket's buffer. Neither may be taken for a reply.
TEST(ClassifyDevice, AnotherFamilysRecordIsIgnored) {
    const struct {
        Family socket;
        std::size_t sent;
    } cases[] = {
        {Family::Ub2, 128}, {Family::Ub3, 128}, {Family::Ub3, 188}, {Family::Ub, 188},
        {Family::Ub, 334},  {Family::Ub2, 334}, {Family::Ub, 129},  {Family::Relay, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FamilyName(c.socket) + " receives " + std::to_string(c.sent));
        const std::size_t buffer = Info(c.socket).recordSize;
        const Bytes kept = DeviceDatagram(std::min(buffer, c.sent), "find");
        EXPECT_EQ(ClassifyDatagram(c.socket, kept, c.sent, false).kind, DatagramKind::Ignored);
        const Bytes quit = DeviceDatagram(std::min(buffer, c.sent), "QUIT");
        EXPECT_EQ(ClassifyDatagram(c.socket, quit, c.sent, true).kind, DatagramKind::Ignored);
    }
}

TEST(ClassifyDevice, RelayFramesAreIgnoredOnDeviceSockets) {
    for (const auto& [family, size] : DEVICE_FAMILIES) {
        Bytes relayQuit(size, 0);
        relayQuit[0] = 0x02;
        relayQuit[1] = 'Q';
        relayQuit[2] = 0x03;
        EXPECT_EQ(ClassifyDatagram(family, relayQuit, 3, true).kind, DatagramKind::Ignored);
        EXPECT_EQ(ClassifyDatagram(family, relayQuit, size, true).kind, DatagramKind::Ignored);
    }
}

} // namespace
} // namespace orv
