/*
 * Owns one IPv4 UDP descriptor, with -1 standing for closed. Open has to succeed before Bind, the
 * option setters and the sends, because these hand the descriptor straight to the system call and
 * fail on -1. Text addresses are parsed to host order and passed to the numeric SendTo, which
 * turns them back to network order. Receive does the waiting and then leaves the read to
 * ReceiveNow, which takes the drop count from the ancillary data through DropCountOf.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv {

CUdpSocket& CUdpSocket::operator=(CUdpSocket&& o) noexcept {
    // Without this test a self-move would close the descriptor and then keep -1.
    if (this != &o) {
        Close();
        m_fd = o.m_fd;
        // The source gives up the number, or its destructor would close the socket now owned here.
        o.m_fd = -1;
    }
    return *this;
}

namespace {
std::function<bool()> g_openFailureHook;
}

void SetSocketOpenFailureHook(std::function<bool()> hook) {
    g_openFailureHook = std::move(hook);
}

bool CUdpSocket::Open() {
    // Closing first means a failed Open leaves the object closed, not holding the earlier socket.
    Close();
    // An empty hook is skipped, since calling an empty std::function throws.
    if (g_openFailureHook && g_openFailureHook())
        return false;
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return m_fd >= 0;
}

void CUdpSocket::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool CUdpSocket::Bind(const std::string& address, std::uint16_t port, int* error) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    int failure = 0;
    if (address.size() < 5 || ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        failure = EINVAL;
    else if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        failure = errno;
    // Written on success too, as 0.
    if (error)
        *error = failure;
    return failure == 0;
}

bool CUdpSocket::SetBroadcast(bool on) {
    const int v = on ? 1 : 0;
    return ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &v, sizeof v) == 0;
}

void CUdpSocket::SetReceiveBuffer(int bytes) {
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

bool CUdpSocket::EnableDropCounter() {
    const int on = 1;
    return ::setsockopt(m_fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0;
}

std::optional<std::uint32_t> CUdpSocket::DropCount() const {
    std::uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t size = sizeof info;
    // The kernel sets `size` to the bytes it filled in. The drop counter is entry 8, so 32 bytes
    // or fewer means it was not delivered, and the zero left in `info` must not pass for a real
    // count.
    if (m_fd < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_MEMINFO, info, &size) != 0 ||
        size <= SK_MEMINFO_DROPS * sizeof info[0])
        return std::nullopt;
    return info[SK_MEMINFO_DROPS];
}

std::uint32_t DropCountOf(const msghdr& message) {
    std::uint32_t count = 0;
    msghdr walk = message; // the macros want a mutable header; they only read it
    for (cmsghdr* c = CMSG_FIRSTHDR(&walk); c; c = CMSG_NXTHDR(&walk, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL &&
            c->cmsg_len >= CMSG_LEN(sizeof count))
            std::memcpy(&count, CMSG_DATA(c), sizeof count);
    return count;
}

bool CUdpSocket::SendTo(std::span<const std::uint8_t> data, const std::string& address, std::uint16_t port) {
    in_addr a{};
    if (::inet_pton(AF_INET, address.c_str(), &a) != 1)
        return false;
    return SendTo(data, ntohl(a.s_addr), port);
}

bool CUdpSocket::SendTo(std::span<const std::uint8_t> data, std::uint32_t hostOrderAddress,
                        std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(hostOrderAddress);
    // An empty datagram counts as sent, since 0 bytes returned equals the size asked for.
    return ::sendto(m_fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) ==
           static_cast<ssize_t>(data.size());
}

void CUdpSocket::DiscardPending() const {
    // One byte is enough: reading a datagram removes all of it from the queue, whatever fits. A
    // zero-length datagram returns 0, so the loop goes on at 0 and ends on an error, such as the
    // one for an empty queue.
    std::uint8_t scratch[1];
    while (m_fd >= 0 && ::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT | MSG_TRUNC) >= 0) {
    }
}

CUdpSocket::Received CUdpSocket::Receive(std::span<std::uint8_t> buffer, int wakeFd) const {
    Received r;
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return r;
        }
        // The wake-up is tested before the socket, so it wins even while datagrams keep arriving.
        // Nothing is read from `wakeFd` here; it stays readable, and the next Receive returns at
        // once, until the caller drains it.
        if (wakeFd >= 0 && fds[1].revents != 0) {
            r.status = Received::Status::Woken;
            return r;
        }
        if (fds[0].revents & (POLLERR | POLLNVAL))
            return r;
        if (fds[0].revents & POLLIN)
            break;
    }
    // The read does not block, so if the datagram is gone again after poll(), the caller gets
    // Nothing and has to be ready for it.
    return ReceiveNow(buffer);
}

CUdpSocket::Received CUdpSocket::ReceiveNow(std::span<std::uint8_t> buffer) const {
    Received r;
    sockaddr_in from{};
    iovec io{buffer.data(), buffer.size()};
    // Room for one 32-bit counter, aligned because the CMSG macros read the buffer as cmsghdr.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(std::uint32_t))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_TRUNC reports the real length of a datagram that did not fit, so an oversized
    // one is recognised and dropped instead of being mistaken for a valid short one.
    const ssize_t got = ::recvmsg(m_fd, &message, MSG_TRUNC | MSG_DONTWAIT);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            r.status = Received::Status::Nothing;
        return r;
    }
    r.status = Received::Status::Datagram;
    // May exceed the buffer: 1500 bytes arriving in a 1024-byte buffer give length 1500 with 1024
    // bytes stored, so compare it with the buffer size before reading.
    r.length = static_cast<std::size_t>(got);
    r.senderAddress = ntohl(from.sin_addr.s_addr);
    r.senderPort = ntohs(from.sin_port);
    r.dropCount = DropCountOf(message);
    return r;
}

} // namespace orv
