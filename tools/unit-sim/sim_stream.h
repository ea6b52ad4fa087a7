#pragma once
// The continuous hostile traffic of --flood-rate and --forge-ack: not an answer to anything,
// but a steady stream at a fixed rate to the program that searched, for a bounded time.
// It starts with a search (so it only ever goes to an address that searched on the segment),
// follows the latest searcher, and ends by itself. No sockets and no clock here: the socket
// loop says what time it is, so the pace can be tested without waiting.
#include "sim_units.h"

#include <array>
#include <chrono>
#include <optional>
#include <random>
#include <string>

namespace orv::sim {

struct SimStreamOptions {
    std::size_t floodRate = 0;  // datagrams per second
    std::size_t ackRate = 0;    // forged relay acknowledgements per second (relay servers only)
    std::size_t seconds = 10;   // how long, from the search that starts it
    std::size_t fromSearch = 1; // which search heard starts it (1: the first)

    bool Any() const { return floodRate > 0 || ackRate > 0; }
};
inline constexpr std::size_t MAX_FLOOD_RATE = 20000;
inline constexpr std::size_t MAX_ACK_RATE = 1000;
inline constexpr std::size_t MAX_STREAM_SECONDS = 600;

// The flood cycles through these, one of each in turn; acknowledgements are a stream of their own.
enum class StreamKind : int {
    Noise,        // random bytes of a size no valid datagram of the family has
    Truncated,    // a unit's answer cut short
    Oversized,    // a unit's answer with random bytes after it, up to 1500 bytes
    WrongFamily,  // a valid answer of another family carrying a unit's MAC
    DuplicateMac, // a unit's answer with the last address octet plus 128
    ForgedQuit,   // the family's quit datagram, from the host's non-loopback address
    ForgedAck,    // 02 'S'|'D', 18 random bytes, 03
};
inline constexpr std::size_t FLOOD_KINDS = 6;
inline constexpr std::size_t STREAM_KINDS = 7;
const char* StreamKindText(StreamKind kind); // "noise", "truncated", ..., "forged acknowledgement"

class CHostileStream {
public:
    using Clock = std::chrono::steady_clock;

    // `units` are the sim's own units: their MACs are the ones spoofed. Without units the
    // first generated unit's are used.
    CHostileStream(Family family, std::vector<SimUnit> units, SimStreamOptions options, std::uint32_t seed);

    bool Enabled() const { return m_options.Any(); }
    Family StreamFamily() const { return m_family; }
    bool Started() const { return m_started.has_value(); }
    // Every datagram of the run has been handed out.
    bool Finished() const;
    // Where the stream goes: the latest searcher.
    SimPeer Target() const { return m_target; }

    // Every search heard: the one numbered `fromSearch` starts the stream; each one after it
    // redirects it to its sender.
    void OnSearch(SimPeer searcher, Clock::time_point now);
    // The datagrams due by `now` and not yet handed out, at most `limit`, oldest first.
    std::vector<SimReply> Take(Clock::time_point now, std::size_t limit);
    // How long after `now` the next datagram is due (zero when one is due already); none
    // when nothing more will come (not started yet, or finished).
    std::optional<Clock::duration> NextIn(Clock::time_point now) const;

    // Datagrams handed out so far, by StreamKind.
    const std::array<std::size_t, STREAM_KINDS>& Sent() const { return m_sent; }
    // "ended after 12.0 s: 600 datagrams (100 noise, ...), 20 forged acknowledgements".
    std::string Summary(const char* how, Clock::time_point now) const;

private:
    Family m_family;
    std::vector<SimUnit> m_units;
    SimStreamOptions m_options;
    std::mt19937 m_random;
    std::size_t m_searches = 0;
    std::optional<Clock::time_point> m_started;
    SimPeer m_target;
    std::size_t m_floodSent = 0;
    std::size_t m_acksSent = 0;
    std::array<std::size_t, STREAM_KINDS> m_sent{};

    std::size_t AckRate() const;
    // How many of a stream at `rate` per second are due `elapsed` after the start.
    std::size_t Due(std::size_t rate, Clock::duration elapsed) const;
    SimReply FloodDatagramAt(std::size_t index);
    SimReply ForgedAck(std::size_t index);
};

} // namespace orv::sim
