#pragma once
// What the engine and window tests share, QtCore only: a recording of debug lines, a peer
// that plays units over real UDP, a tap that sees every datagram on loopback, and the
// replies units give. The tests run in a private network namespace (scripts/in-netns),
// so the fixed family ports are theirs alone.
#include "core/families.h"
#include "platform/debug_output.h"

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orvtest {

using Bytes = std::vector<std::uint8_t>;

// Collects debug lines, from any thread.
class CLineRecorder {
public:
    CLineRecorder() {
        orv::SetDebugOutputSink([this](std::string_view l) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(l);
        });
    }
    ~CLineRecorder() { orv::SetDebugOutputSink({}); }
    CLineRecorder(const CLineRecorder&) = delete;
    CLineRecorder& operator=(const CLineRecorder&) = delete;

    int Count(const std::string& line) const {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Processes events until `done` holds or `timeoutMs` passes; says whether it held.
template <typename Done> bool WaitUntil(Done done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qSleep(1);
    }
    return true;
}

// Sees what the program broadcasts on one family port and answers from another socket.
class CUnitPeer {
public:
    explicit CUnitPeer(orv::Family family, const char* replyFrom = "127.0.0.5")
        : m_port(orv::Info(family).port) {
        m_listen = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(m_port);
        sa.sin_addr.s_addr = htonl(0xFFFFFFFF);
        m_bound = ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        m_send = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, replyFrom, &from.sin_addr);
        ::bind(m_send, reinterpret_cast<sockaddr*>(&from), sizeof from);
    }
    ~CUnitPeer() {
        ::close(m_listen);
        ::close(m_send);
    }
    CUnitPeer(const CUnitPeer&) = delete;
    CUnitPeer& operator=(const CUnitPeer&) = delete;
    bool Bound() const { return m_bound; }

    // The next broadcast datagram, or nothing within the time-out. The program's event
    // loop keeps running meanwhile, as its timers and hand-offs need it.
    // Where what the program sends arrives (to poll it without running the event loop).
    int ListenFd() const { return m_listen; }
    std::optional<Bytes> NextBroadcast(int timeoutMs = 3000) {
        pollfd p{m_listen, POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (::poll(&p, 1, 5) > 0)
                break;
            if (std::chrono::steady_clock::now() >= end)
                return std::nullopt;
        }
        Bytes b(2048);
        const ssize_t n = ::recv(m_listen, b.data(), b.size(), 0);
        if (n < 0)
            return std::nullopt;
        b.resize(static_cast<std::size_t>(n));
        return b;
    }
    // Counts the broadcasts that arrive within the window.
    int CountBroadcasts(int windowMs) {
        int n = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(windowMs);
        while (std::chrono::steady_clock::now() < end) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (NextBroadcast(static_cast<int>(left.count()) + 1))
                ++n;
        }
        return n;
    }
    void Reply(const Bytes& datagram, const char* to = "127.0.0.1") const {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(m_port);
        ::inet_pton(AF_INET, to, &sa.sin_addr);
        ::sendto(m_send, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }

private:
    std::uint16_t m_port;
    int m_listen = -1;
    int m_send = -1;
    bool m_bound = false;
};

// One UDP datagram as it went over the loopback interface.
struct WireDatagram {
    std::uint32_t to = 0;   // host order
    std::uint16_t port = 0; // where it went
    Bytes payload;
};

// Sees the IPv4 datagrams on the loopback interface of the test's namespace (a packet
// socket: root), so everything the program sends, to 127.0.0.1 as well as broadcast, is
// seen on the wire in the order it went out. Only what it sees after Open() counts.
class CWireTap {
public:
    CWireTap() = default;
    ~CWireTap() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CWireTap(const CWireTap&) = delete;
    CWireTap& operator=(const CWireTap&) = delete;

    bool Open() {
        m_fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
        sockaddr_ll sll{};
        sll.sll_family = AF_PACKET;
        sll.sll_protocol = htons(ETH_P_IP);
        sll.sll_ifindex = static_cast<int>(::if_nametoindex("lo"));
        return m_fd >= 0 && sll.sll_ifindex > 0 &&
               ::bind(m_fd, reinterpret_cast<sockaddr*>(&sll), sizeof sll) == 0;
    }
    // The payload of the next UDP datagram seen to `address`:`port`, or nothing within 3 s.
    std::optional<Bytes> NextUdpPayloadTo(std::uint32_t address, std::uint16_t port) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            const auto d = Next(50);
            if (d && d->to == address && d->toPort == port)
                return d->payload;
        }
        return std::nullopt;
    }
    // What was sent from `from`:`port` (a family socket sends from its own port; 0: from
    // any port), in order: until `count` datagrams were seen, or for `windowMs` when
    // count is 0. The program's event loop runs meanwhile.
    std::vector<WireDatagram> SentFrom(std::uint32_t from, std::uint16_t port, std::size_t count,
                                       int windowMs = 3000) {
        std::vector<WireDatagram> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(windowMs);
        while ((count == 0 || out.size() < count) && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const auto d = Next(5);
            if (d && d->from == from && (port == 0 || d->fromPort == port))
                out.push_back({d->to, d->toPort, d->payload});
        }
        return out;
    }

private:
    struct Seen {
        std::uint32_t from = 0, to = 0;
        std::uint16_t fromPort = 0, toPort = 0;
        Bytes payload;
    };
    std::optional<Seen> Next(int timeoutMs) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return std::nullopt;
        std::uint8_t packet[4096];
        const ssize_t n = ::recv(m_fd, packet, sizeof packet, 0);
        if (n < 28 || (packet[0] >> 4) != 4 || packet[9] != IPPROTO_UDP)
            return std::nullopt;
        const std::size_t ipHeader = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
        if (static_cast<std::size_t>(n) < ipHeader + 8)
            return std::nullopt;
        const auto address = [&](std::size_t at) {
            return (std::uint32_t(packet[at]) << 24) | (std::uint32_t(packet[at + 1]) << 16) |
                   (std::uint32_t(packet[at + 2]) << 8) | packet[at + 3];
        };
        const std::uint8_t* udp = packet + ipHeader;
        Seen s;
        s.from = address(12);
        s.to = address(16);
        s.fromPort = static_cast<std::uint16_t>((udp[0] << 8) | udp[1]);
        s.toPort = static_cast<std::uint16_t>((udp[2] << 8) | udp[3]);
        s.payload.assign(udp + 8, static_cast<const std::uint8_t*>(packet) + n);
        return s;
    }

    int m_fd = -1;
};

// A relay server's 37-byte answer to a search.
inline Bytes RelayInfo(std::uint8_t macTail, std::array<std::uint8_t, 4> ip, const char* name,
                       std::uint8_t dhcp = 0, std::array<std::uint8_t, 4> gateway = {192, 168, 0, 1},
                       std::array<std::uint8_t, 4> netmask = {255, 255, 255, 0}) {
    Bytes b(37, 0);
    b[0] = 0x02;
    b[1] = 'G';
    const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macTail};
    std::copy(mac, mac + 6, b.begin() + 2);
    std::copy(ip.begin(), ip.end(), b.begin() + 8);
    std::copy(gateway.begin(), gateway.end(), b.begin() + 12);
    std::copy(netmask.begin(), netmask.end(), b.begin() + 16);
    for (std::size_t i = 0; name[i] && i < 16; ++i)
        b[20 + i] = static_cast<std::uint8_t>(name[i]);
    b[36] = dhcp;
    return b;
}

// A device's "find" answer of its family's size with the fields the list shows.
inline Bytes DeviceFind(orv::Family family, std::uint16_t macTail, std::array<std::uint8_t, 4> ip,
                        const std::string& name, std::uint8_t dhcp = 0) {
    Bytes b(orv::Info(family).recordSize, 0);
    std::copy_n("find", 4, b.begin());
    const std::uint8_t mac[6] = {
        0x00, 0x1A, 0x2B, 0x3C, static_cast<std::uint8_t>(macTail >> 8), static_cast<std::uint8_t>(macTail)};
    std::copy(mac, mac + 6, b.begin() + 6);
    std::copy(ip.begin(), ip.end(), b.begin() + 12);
    const std::uint8_t netmask[4] = {255, 255, 255, 0}, gateway[4] = {192, 168, 0, 1};
    std::copy(netmask, netmask + 4, b.begin() + 16);
    std::copy(gateway, gateway + 4, b.begin() + 20);
    b[24] = dhcp;
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 28), b.begin() + 64);
    return b;
}

// Any family's answer to a search, told apart by its MAC's last byte.
inline Bytes UnitReply(orv::Family f, std::uint8_t macTail, const char* name = "unit") {
    return f == orv::Family::Relay ? RelayInfo(macTail, {10, 0, 0, macTail}, name)
                                   : DeviceFind(f, macTail, {10, 0, 0, macTail}, name);
}

} // namespace orvtest
