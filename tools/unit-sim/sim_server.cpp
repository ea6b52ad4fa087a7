#include "sim_server.h"

#include "sim_hostile.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orv::sim {

namespace {

// Room for any UDP datagram, so a long one is seen whole and simply gets no answer.
constexpr std::size_t RECEIVE_BUFFER = 65536;
// A burst of requests (many set requests in a row) must not be dropped by our socket.
constexpr int SOCKET_BUFFER_BYTES = 1 << 20;

sockaddr_in SockAddr(std::uint32_t hostOrderAddress, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(hostOrderAddress);
    return sa;
}

bool IsLoopback(std::uint32_t hostOrderAddress) {
    return (hostOrderAddress >> 24) == 127;
}

// The first IPv4 address of an interface that is up, outside 127.0.0.0/8, in system order.
bool FirstNonLoopbackAddress(std::uint32_t& address) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP))
            continue;
        const std::uint32_t candidate =
            ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        if (!IsLoopback(candidate)) {
            address = candidate;
            found = true;
        }
    }
    freeifaddrs(list);
    return found;
}

} // namespace

std::chrono::nanoseconds WireTime(std::size_t payload, std::size_t mbit) {
    constexpr std::size_t UDP_IP = 8 + 20;
    constexpr std::size_t ETHERNET_HEADER = 14, FRAME_CHECK = 4, MIN_FRAME = 64;
    constexpr std::size_t PREAMBLE = 8, GAP = 12;
    const std::size_t frame = std::max(ETHERNET_HEADER + UDP_IP + payload + FRAME_CHECK, MIN_FRAME);
    const std::size_t bits = (frame + PREAMBLE + GAP) * 8;
    // bits / (mbit * 1e6) s = bits * 1000 / mbit ns
    return std::chrono::nanoseconds(mbit == 0 ? 0 : bits * 1000 / mbit);
}

CSimServer::CSimServer() {
    if (pipe2(m_nWake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_nWake[0] = m_nWake[1] = -1;
}

CSimServer::~CSimServer() {
    for (int fd : {m_nSocket, m_nOwnSocket, m_nWake[0], m_nWake[1]})
        if (fd >= 0)
            close(fd);
}

bool CSimServer::Open(const std::string& bindAddress, std::uint16_t port, std::string& error) {
    if (m_nWake[0] < 0) {
        error = std::string("cannot create the stop pipe: ") + std::strerror(errno);
        return false;
    }
    in_addr addr{};
    if (inet_pton(AF_INET, bindAddress.c_str(), &addr) != 1) {
        error = "bad bind address '" + bindAddress + "'";
        return false;
    }
    m_nSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_nSocket < 0) {
        error = std::string("cannot create a UDP socket: ") + std::strerror(errno);
        return false;
    }
    const int on = 1;
    setsockopt(m_nSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(m_nSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    setsockopt(m_nSocket, SOL_SOCKET, SO_RCVBUF, &SOCKET_BUFFER_BYTES, sizeof SOCKET_BUFFER_BYTES);
    setsockopt(m_nSocket, SOL_SOCKET, SO_SNDBUF, &SOCKET_BUFFER_BYTES, sizeof SOCKET_BUFFER_BYTES);
    const sockaddr_in sa = SockAddr(ntohl(addr.s_addr), port);
    if (bind(m_nSocket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        error = "cannot bind " + bindAddress + ":" + std::to_string(port) + ": " + std::strerror(errno);
        close(m_nSocket);
        m_nSocket = -1;
        return false;
    }
    return true;
}

bool CSimServer::OpenOwnAddress(const std::string& bindAddress, std::string& error) {
    in_addr addr{};
    std::uint32_t own = 0;
    if (inet_pton(AF_INET, bindAddress.c_str(), &addr) == 1 && addr.s_addr != htonl(INADDR_ANY) &&
        !IsLoopback(ntohl(addr.s_addr)))
        own = ntohl(addr.s_addr);
    else if (!FirstNonLoopbackAddress(own)) {
        error = "no IPv4 address outside 127.0.0.0/8 on this host to send a forged quit from";
        return false;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in sa = SockAddr(own, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        error = "cannot bind a socket to " + PeerText({own, 0}) + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return false;
    }
    m_nOwnSocket = fd;
    m_nOwnAddress = own;
    return true;
}

void CSimServer::Stop() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(m_nWake[1], &byte, 1);
}

bool CSimServer::SendOne(const SimReply& reply, CSimTrace& trace, bool console) const {
    const sockaddr_in to = SockAddr(reply.to.address, reply.to.port);
    // Never from the family socket: bound to loopback that would be a genuine quit.
    if (reply.fromOwnAddress && m_nOwnSocket < 0) {
        if (console)
            trace.OnNote("no socket on a non-loopback address: a forged datagram to " + PeerText(reply.to) +
                         " is not sent");
        return false;
    }
    const int fd = reply.fromOwnAddress ? m_nOwnSocket : m_nSocket;
    ssize_t n;
    do {
        n = sendto(fd, reply.bytes.data(), reply.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        trace.OnSendFailed(reply.to, errno, console);
        return false;
    }
    trace.OnSent(reply.to, reply.bytes);
    return true;
}

void CSimServer::SendReplies(const std::vector<SimReply>& replies, CSimTrace& trace) const {
    const auto started = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    // When the link would have finished the answers so far; each waits for it. Spinning
    // keeps the spacing to microseconds, which a sleep cannot.
    auto due = started;
    for (const SimReply& reply : replies) {
        if (m_nPaceMbit > 0) {
            while (std::chrono::steady_clock::now() < due) {
            }
            due += WireTime(reply.bytes.size(), m_nPaceMbit);
        }
        sent += SendOne(reply, trace, true) ? 1 : 0;
    }
    // The benchmarks compare the program's pace with the sender's.
    if (m_bTiming && sent > 1) {
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                .count();
        std::printf("unit-sim: family %s: sent %zu replies in %lld us\n", FamilyWord(trace.TraceFamily()),
                    sent, static_cast<long long>(us));
        std::fflush(stdout);
    }
}

int CSimServer::StreamTimeout() const {
    if (!m_pStream)
        return -1;
    const auto next = m_pStream->NextIn(CHostileStream::Clock::now());
    if (!next)
        return -1;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*next).count();
    return static_cast<int>(std::min<long long>(ms, 1000));
}

void CSimServer::OnStreamSearch(SimPeer searcher, Family family) {
    if (!m_pStream || !m_pStream->Enabled())
        return;
    const bool wasStarted = m_pStream->Started();
    m_pStream->OnSearch(searcher, CHostileStream::Clock::now());
    if (!wasStarted && m_pStream->Started()) {
        std::printf("unit-sim: family %s: hostile stream to %s started\n", FamilyWord(family),
                    PeerText(m_pStream->Target()).c_str());
        std::fflush(stdout);
    }
}

void CSimServer::SendStream(CSimTrace& trace) {
    if (!m_pStream || !m_pStream->Started() || m_bStreamReported)
        return;
    // A bounded batch, so a search that arrives meanwhile is not kept waiting.
    constexpr std::size_t BATCH = 256;
    for (const SimReply& reply : m_pStream->Take(CHostileStream::Clock::now(), BATCH))
        if (!SendOne(reply, trace, false))
            ++m_nStreamFailed;
    if (m_pStream->Finished())
        ReportStream("ended");
}

void CSimServer::ReportStream(const char* how) {
    if (!m_pStream || !m_pStream->Started() || m_bStreamReported)
        return;
    m_bStreamReported = true;
    std::printf("unit-sim: family %s: hostile stream %s, %zu failed\n", FamilyWord(m_pStream->StreamFamily()),
                m_pStream->Summary(how, CHostileStream::Clock::now()).c_str(), m_nStreamFailed);
    std::fflush(stdout);
}

bool CSimServer::Run(CSimUnits& units, CSimTrace& trace, std::string& error) {
    if (m_nSocket < 0) {
        error = "socket not open";
        return false;
    }
    std::vector<std::uint8_t> buffer(RECEIVE_BUFFER);
    for (;;) {
        pollfd fds[2] = {{m_nSocket, POLLIN, 0}, {m_nWake[0], POLLIN, 0}};
        if (poll(fds, 2, StreamTimeout()) < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("poll failed: ") + std::strerror(errno);
            return false;
        }
        if (fds[1].revents != 0) {
            ReportStream("stopped");
            return true;
        }
        // Take in everything that is waiting before sleeping again.
        for (;;) {
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n = recvfrom(m_nSocket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    break;
                if (errno == ECONNREFUSED) // a late ICMP error about an earlier answer
                    continue;
                error = std::string("receive failed: ") + std::strerror(errno);
                return false;
            }
            const SimPeer sender{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
            const std::span<const std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(n));
            trace.OnReceived(sender, bytes);
            const std::vector<SimReply> replies = units.HandleDatagram(bytes, sender);
            for (const std::string& note : units.TakeNotes())
                trace.OnNote(note);
            SendReplies(replies, trace);
            trace.OnHandled(sender, bytes, replies.size());
            if (IsSearchDatagram(units.GetFamily(), bytes))
                OnStreamSearch(sender, units.GetFamily());
        }
        SendStream(trace);
    }
}

} // namespace orv::sim
