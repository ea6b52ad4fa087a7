#include "sim_trace.h"

#include "core/ub_records.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/time.h>

namespace orv::sim {

namespace {

struct SecretField {
    std::size_t offset, size;
};
constexpr SecretField DEVICE_SECRETS[] = {{ub::PASSWORD, ub::PASSWORD_SIZE}};
constexpr SecretField UB3_SECRETS[] = {{ub::PASSWORD, ub::PASSWORD_SIZE},
                                       {ub::AP_PASSWORD, ub::WIFI_TEXT_SIZE},
                                       {ub::STA_PASSWORD, ub::WIFI_TEXT_SIZE}};

std::span<const SecretField> Secrets(Family family) {
    switch (family) {
    case Family::Relay:
        break;
    case Family::Ub:
    case Family::Ub2:
        return DEVICE_SECRETS;
    case Family::Ub3:
        return UB3_SECRETS;
    }
    return {};
}

std::FILE* OpenAppend(const std::string& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f)
        error = "cannot open " + path + ": " + std::strerror(errno);
    return f;
}

std::string Timestamp() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm utc{};
    gmtime_r(&tv.tv_sec, &utc);
    char buf[40];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(buf + n, sizeof buf - n, ".%03ldZ", static_cast<long>(tv.tv_usec / 1000));
    return buf;
}

// Junk must not reach the terminal as control characters.
std::string Printable(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::uint8_t b : bytes)
        out += b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
    return out;
}

std::string Describe(Family family, std::span<const std::uint8_t> d) {
    if (family == Family::Relay && d.size() >= 2)
        return "'" + Printable(d.subspan(1, 1)) + "' datagram";
    if (family != Family::Relay && d.size() >= 4)
        return "\"" + Printable(d.first(4)) + "\" record";
    return "datagram";
}

} // namespace

std::string PeerText(SimPeer peer) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u:%u", peer.address >> 24, (peer.address >> 16) & 0xFF,
                  (peer.address >> 8) & 0xFF, peer.address & 0xFF, peer.port);
    return buf;
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += DIGITS[b >> 4];
        out += DIGITS[b & 0xF];
    }
    return out;
}

std::string LogHex(Family family, std::span<const std::uint8_t> bytes) {
    std::string out = HexBytes(bytes);
    for (const SecretField& f : Secrets(family)) {
        const std::size_t end = std::min(bytes.size(), f.offset + f.size);
        for (std::size_t i = 2 * f.offset; i < 2 * end; ++i)
            out[i] = '*';
    }
    return out;
}

CSimTrace::~CSimTrace() {
    if (m_pRecord)
        std::fclose(m_pRecord);
    if (m_pLog)
        std::fclose(m_pLog);
}

bool CSimTrace::OpenRecord(const std::string& path, std::string& error) {
    m_pRecord = OpenAppend(path, error);
    return m_pRecord != nullptr;
}

bool CSimTrace::OpenLog(const std::string& path, std::string& error) {
    m_pLog = OpenAppend(path, error);
    return m_pLog != nullptr;
}

void CSimTrace::LogLine(const char* direction, SimPeer peer, std::span<const std::uint8_t> bytes) {
    if (!m_pLog)
        return;
    std::fprintf(m_pLog, "%s %s %s %zu %s\n", Timestamp().c_str(), direction, PeerText(peer).c_str(),
                 bytes.size(), LogHex(m_family, bytes).c_str());
    std::fflush(m_pLog);
}

void CSimTrace::OnReceived(SimPeer from, std::span<const std::uint8_t> bytes) {
    if (m_pRecord) {
        // Tests read this file while we run: every line must be complete once written.
        std::fprintf(m_pRecord, "%s %s\n", PeerText(from).c_str(), HexBytes(bytes).c_str());
        std::fflush(m_pRecord);
    }
    LogLine("recv", from, bytes);
}

void CSimTrace::OnSent(SimPeer to, std::span<const std::uint8_t> bytes) {
    LogLine("send", to, bytes);
}

void CSimTrace::OnSendFailed(SimPeer to, int err, bool console) {
    if (console)
        std::fprintf(stderr, "unit-sim: send to %s failed: %s\n", PeerText(to).c_str(), std::strerror(err));
    if (m_pLog) {
        std::fprintf(m_pLog, "%s fail %s %s\n", Timestamp().c_str(), PeerText(to).c_str(),
                     std::strerror(err));
        std::fflush(m_pLog);
    }
}

void CSimTrace::OnHandled(SimPeer from, std::span<const std::uint8_t> bytes, std::size_t replies) {
    if (!m_bConsole)
        return;
    std::printf("unit-sim: %s from %s (%zu bytes): %zu answer(s)\n", Describe(m_family, bytes).c_str(),
                PeerText(from).c_str(), bytes.size(), replies);
    std::fflush(stdout);
}

void CSimTrace::OnNote(const std::string& text) {
    if (m_bConsole) {
        std::printf("unit-sim: %s\n", text.c_str());
        std::fflush(stdout);
    }
    if (m_pLog) {
        std::fprintf(m_pLog, "%s note %s\n", Timestamp().c_str(), text.c_str());
        std::fflush(m_pLog);
    }
}

} // namespace orv::sim
