#pragma once
// The socket loop: one UDP socket on the family port, every datagram handed to the
// units, every answer sent back to back to where the datagram came from.
#include "sim_stream.h"
#include "sim_trace.h"
#include "sim_units.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace orv::sim {

// How long a UDP datagram of `payload` bytes occupies an Ethernet link of `mbit` Mbit/s:
// the UDP, IPv4 and Ethernet headers, the frame check, the preamble and the gap between
// frames, a frame padded to its 64-byte minimum.
std::chrono::nanoseconds WireTime(std::size_t payload, std::size_t mbit);

class CSimServer {
public:
    CSimServer();
    ~CSimServer();
    CSimServer(const CSimServer&) = delete;
    CSimServer& operator=(const CSimServer&) = delete;

    // Binds with SO_REUSEADDR (several simulators may share a port) and SO_BROADCAST,
    // so that on 0.0.0.0 searches sent to 255.255.255.255 arrive.
    bool Open(const std::string& bindAddress, std::uint16_t port, std::string& error);

    // A second socket, on an ephemeral port of the host's own non-loopback address, for
    // answers marked fromOwnAddress: the bind address when it is one, else the first local
    // IPv4 address outside 127.0.0.0/8. Fails when the host has none.
    bool OpenOwnAddress(const std::string& bindAddress, std::string& error);
    // Host order; 0 until OpenOwnAddress succeeded.
    std::uint32_t OwnAddress() const { return m_nOwnAddress; }

    // Serves until Stop(). False, with `error` set, when the socket fails.
    bool Run(CSimUnits& units, CSimTrace& trace, std::string& error);

    // Safe to call from another thread or a signal handler, also before Run().
    void Stop();
    // Print how long each burst of answers took.
    void SetTiming(bool on) { m_bTiming = on; }
    // Space the answers of a burst at this line rate (Mbit/s); 0: back to back.
    void SetPace(std::size_t mbit) { m_nPaceMbit = mbit; }
    // Send this stream's datagrams as they fall due; the searches heard start and steer it.
    // It must outlive Run().
    void SetStream(CHostileStream* stream) { m_pStream = stream; }
    // The descriptor Stop() writes to, for a signal handler that cannot reach the object.
    int StopFd() const { return m_nWake[1]; }

private:
    int m_nSocket = -1;
    bool m_bTiming = false;
    std::size_t m_nPaceMbit = 0;
    int m_nOwnSocket = -1;
    std::uint32_t m_nOwnAddress = 0;
    int m_nWake[2] = {-1, -1};
    CHostileStream* m_pStream = nullptr;
    std::size_t m_nStreamFailed = 0;
    bool m_bStreamReported = false;

    // False when it could not be sent; `console` says whether a failure is printed.
    bool SendOne(const SimReply& reply, CSimTrace& trace, bool console) const;
    void SendReplies(const std::vector<SimReply>& replies, CSimTrace& trace) const;
    // Milliseconds poll() may sleep before the stream's next datagram is due; -1: no limit.
    int StreamTimeout() const;
    void OnStreamSearch(SimPeer searcher, Family family);
    void SendStream(CSimTrace& trace);
    void ReportStream(const char* how);
};

} // namespace orv::sim
