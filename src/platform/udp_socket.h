#pragma once
// RAII IPv4 UDP socket over POSIX. Receiving waits in poll() on the socket and a
// wake-up descriptor, so another thread can always interrupt it.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

struct msghdr;

namespace orv {

class CUdpSocket {
public:
    CUdpSocket() = default;
    ~CUdpSocket() { Close(); }
    CUdpSocket(const CUdpSocket&) = delete;
    CUdpSocket& operator=(const CUdpSocket&) = delete;
    CUdpSocket(CUdpSocket&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    CUdpSocket& operator=(CUdpSocket&& o) noexcept;

    bool Open();  // a new IPv4 datagram socket
    void Close(); // idempotent
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // `address` is dotted IPv4 text; a text shorter than 5 characters counts as no address,
    // and the bind then fails. On failure `error` (when given) gets the errno value, EINVAL
    // for an address text that is no IPv4 address.
    bool Bind(const std::string& address, std::uint16_t port, int* error = nullptr);
    bool SetBroadcast(bool on);
    // Asks for a larger receive buffer; the kernel caps it at what this process may have.
    void SetReceiveBuffer(int bytes);
    // Has the kernel tell, with each datagram received, how many it has dropped on this
    // socket so far (a full receive buffer): Received::dropCount.
    bool EnableDropCounter();
    // How many datagrams the kernel has dropped on this socket so far, now; nullopt when the
    // kernel does not say.
    std::optional<std::uint32_t> DropCount() const;
    bool SendTo(std::span<const std::uint8_t> data, const std::string& address, std::uint16_t port);
    bool SendTo(std::span<const std::uint8_t> data, std::uint32_t hostOrderAddress, std::uint16_t port);

    // Drops every datagram already queued on the socket.
    void DiscardPending() const;

    struct Received {
        enum class Status { Datagram, Woken, Nothing, Error } status = Status::Error;
        std::size_t length = 0;          // the datagram's real length, even when it did not fit
        std::uint32_t senderAddress = 0; // host order
        std::uint16_t senderPort = 0;
        // The kernel's count of datagrams dropped on this socket when this one was queued
        // (with EnableDropCounter; 0 when none were).
        std::uint32_t dropCount = 0;
    };
    // Waits for one datagram, or until `wakeFd` becomes readable (-1: no wake-up descriptor).
    Received Receive(std::span<std::uint8_t> buffer, int wakeFd) const;
    // Takes one datagram if one is queued; Nothing when none is.
    Received ReceiveNow(std::span<std::uint8_t> buffer) const;

private:
    int m_fd = -1;
};

// The drop count a received message's ancillary data carries (SO_RXQ_OVFL); 0 without one.
std::uint32_t DropCountOf(const ::msghdr& message);

// Tests make socket creation fail: the hook is asked before every Open(); true = fail.
void SetSocketOpenFailureHook(std::function<bool()> hook);

inline constexpr std::uint32_t LOOPBACK_ADDRESS = 0x7F000001; // 127.0.0.1
inline constexpr std::uint32_t BROADCAST_ADDRESS = 0xFFFFFFFF;

} // namespace orv
