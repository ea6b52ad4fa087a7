#pragma once
// What unit-sim writes about the datagrams it sees: the --record file (raw bytes, for
// tests), the --log file (one line per datagram, passwords masked) and the console.
#include "sim_units.h"

#include <cstdio>
#include <span>
#include <string>

namespace orv::sim {

std::string PeerText(SimPeer peer);                        // "10.213.0.1:2057"
std::string HexBytes(std::span<const std::uint8_t> bytes); // "024703"
// Hex for the log: the password bytes of device records (and the Wi-Fi keys of UB3
// records) show as "**", whatever the record's size or word.
std::string LogHex(Family family, std::span<const std::uint8_t> bytes);

class CSimTrace {
public:
    explicit CSimTrace(Family family) : m_family(family) {}
    ~CSimTrace();
    CSimTrace(const CSimTrace&) = delete;
    CSimTrace& operator=(const CSimTrace&) = delete;

    // Files are opened for appending; on failure `error` names the file.
    bool OpenRecord(const std::string& path, std::string& error);
    bool OpenLog(const std::string& path, std::string& error);
    void SetConsole(bool on) { m_bConsole = on; }
    Family TraceFamily() const { return m_family; }

    void OnReceived(SimPeer from, std::span<const std::uint8_t> bytes);
    void OnSent(SimPeer to, std::span<const std::uint8_t> bytes);
    // `console`: also on stderr (a stream's failures are only counted and logged).
    void OnSendFailed(SimPeer to, int err, bool console = true);
    void OnHandled(SimPeer from, std::span<const std::uint8_t> bytes, std::size_t replies);
    // A line about what the units did (a refused request, say); never holds a password.
    void OnNote(const std::string& text);

private:
    Family m_family;
    std::FILE* m_pRecord = nullptr;
    std::FILE* m_pLog = nullptr;
    bool m_bConsole = false;

    void LogLine(const char* direction, SimPeer peer, std::span<const std::uint8_t> bytes);
};

} // namespace orv::sim
