#include "sim_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

CSimServer::CSimServer() {
    if (pipe2(m_nWake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_nWake[0] = m_nWake[1] = -1;
}

CSimServer::~CSimServer() {
    for (int fd : {m_nSocket, m_nWake[0], m_nWake[1]})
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

void CSimServer::Stop() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(m_nWake[1], &byte, 1);
}

void CSimServer::SendReplies(const std::vector<SimReply>& replies, CSimTrace& trace) const {
    for (const SimReply& reply : replies) {
        const sockaddr_in to = SockAddr(reply.to.address, reply.to.port);
        ssize_t n;
        do {
            n = sendto(m_nSocket, reply.bytes.data(), reply.bytes.size(), 0,
                       reinterpret_cast<const sockaddr*>(&to), sizeof to);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            trace.OnSendFailed(reply.to, errno);
        else
            trace.OnSent(reply.to, reply.bytes);
    }
}

bool CSimServer::Run(CSimUnits& units, CSimTrace& trace, std::string& error) {
    if (m_nSocket < 0) {
        error = "socket not open";
        return false;
    }
    std::vector<std::uint8_t> buffer(RECEIVE_BUFFER);
    for (;;) {
        pollfd fds[2] = {{m_nSocket, POLLIN, 0}, {m_nWake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("poll failed: ") + std::strerror(errno);
            return false;
        }
        if (fds[1].revents != 0)
            return true;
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
            SendReplies(replies, trace);
            trace.OnHandled(sender, bytes, replies.size());
        }
    }
}

} // namespace orv::sim
