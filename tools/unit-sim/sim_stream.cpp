#include "sim_stream.h"

#include "sim_hostile.h"
#include "sim_relay.h"

#include <algorithm>
#include <cstdio>

namespace orv::sim {

namespace {

constexpr std::int64_t MICROSECONDS = 1000000;

std::uint8_t RandomByte(std::mt19937& random) {
    return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
}

std::size_t RandomSize(std::size_t low, std::size_t high, std::mt19937& random) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random);
}

} // namespace

const char* StreamKindText(StreamKind kind) {
    switch (kind) {
    case StreamKind::Noise:
        return "noise";
    case StreamKind::Truncated:
        return "truncated";
    case StreamKind::Oversized:
        return "oversized";
    case StreamKind::WrongFamily:
        return "wrong family";
    case StreamKind::DuplicateMac:
        return "duplicate MAC";
    case StreamKind::ForgedQuit:
        return "forged quit";
    case StreamKind::ForgedAck:
        return "forged acknowledgement";
    }
    return "?";
}

CHostileStream::CHostileStream(Family family, std::vector<SimUnit> units, SimStreamOptions options,
                               std::uint32_t seed)
    : m_family(family), m_units(std::move(units)), m_options(options), m_random(seed) {
    if (m_units.empty())
        m_units.push_back(DefaultUnit(family, 0));
    m_options.floodRate = std::min(m_options.floodRate, MAX_FLOOD_RATE);
    m_options.ackRate = std::min(m_options.ackRate, MAX_ACK_RATE);
    m_options.seconds = std::min(m_options.seconds, MAX_STREAM_SECONDS);
}

std::size_t CHostileStream::AckRate() const {
    // Only the relay-server port has acknowledgements.
    return m_family == Family::Relay ? m_options.ackRate : 0;
}

bool CHostileStream::Finished() const {
    return Started() && m_floodSent == m_options.floodRate * m_options.seconds &&
           m_acksSent == AckRate() * m_options.seconds;
}

void CHostileStream::OnSearch(SimPeer searcher, Clock::time_point now) {
    if (!Enabled())
        return;
    ++m_searches;
    if (m_searches < m_options.fromSearch)
        return;
    m_target = searcher;
    if (!m_started)
        m_started = now;
}

std::size_t CHostileStream::Due(std::size_t rate, Clock::duration elapsed) const {
    const std::int64_t limit = static_cast<std::int64_t>(m_options.seconds) * MICROSECONDS;
    const std::int64_t us = std::clamp<std::int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count(), 0, limit);
    return static_cast<std::size_t>(static_cast<std::int64_t>(rate) * us / MICROSECONDS);
}

std::vector<SimReply> CHostileStream::Take(Clock::time_point now, std::size_t limit) {
    std::vector<SimReply> out;
    if (!Started())
        return out;
    const std::size_t floodRate = m_options.floodRate, ackRate = AckRate();
    const std::size_t floodDue = Due(floodRate, now - *m_started);
    const std::size_t acksDue = Due(ackRate, now - *m_started);
    while (out.size() < limit && (m_floodSent < floodDue || m_acksSent < acksDue)) {
        // Whichever was due first: the flood's next at (f+1)/floodRate, the ack's at (a+1)/ackRate.
        const bool flood =
            m_acksSent == acksDue ||
            (m_floodSent < floodDue && (m_floodSent + 1) * ackRate <= (m_acksSent + 1) * floodRate);
        if (flood)
            out.push_back(FloodDatagramAt(m_floodSent++));
        else
            out.push_back(ForgedAck(m_acksSent++));
    }
    return out;
}

std::optional<CHostileStream::Clock::duration> CHostileStream::NextIn(Clock::time_point now) const {
    if (!Started() || Finished())
        return std::nullopt;
    const auto elapsed = now - *m_started;
    std::optional<Clock::duration> next;
    const std::pair<std::size_t, std::size_t> streams[] = {
        {m_options.floodRate, m_floodSent},
        {AckRate(), m_acksSent},
    };
    for (const auto& [rate, sent] : streams) {
        if (rate == 0 || sent == rate * m_options.seconds)
            continue;
        // Datagram sent+1 is due once rate * elapsed reaches (sent+1) seconds.
        const std::int64_t dueUs =
            (static_cast<std::int64_t>(sent + 1) * MICROSECONDS + static_cast<std::int64_t>(rate) - 1) /
            static_cast<std::int64_t>(rate);
        const Clock::duration wait =
            std::max<Clock::duration>(Clock::duration::zero(), std::chrono::microseconds(dueUs) - elapsed);
        if (!next || wait < *next)
            next = wait;
    }
    return next;
}

SimReply CHostileStream::FloodDatagramAt(std::size_t index) {
    const auto kind = static_cast<StreamKind>(index % FLOOD_KINDS);
    const std::size_t round = index / FLOOD_KINDS;
    const SimUnit& unit = m_units[round % m_units.size()];
    ++m_sent[static_cast<std::size_t>(kind)];
    SimReply reply{m_target, {}};
    switch (kind) {
    case StreamKind::Noise:
        reply.bytes = FloodDatagram(m_family, round, m_random);
        break;
    case StreamKind::Truncated: {
        const Bytes answer = SearchAnswer(m_family, unit);
        reply.bytes.assign(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(
                                                                RandomSize(1, answer.size() - 1, m_random)));
        break;
    }
    case StreamKind::Oversized: {
        reply.bytes = SearchAnswer(m_family, unit);
        const std::size_t answerSize = reply.bytes.size();
        reply.bytes.resize(RandomSize(answerSize + 1, MAX_FLOOD_DATAGRAM, m_random));
        for (std::size_t i = answerSize; i < reply.bytes.size(); ++i)
            reply.bytes[i] = RandomByte(m_random);
        break;
    }
    case StreamKind::WrongFamily: {
        std::vector<Family> others;
        for (Family f : ALL_FAMILIES)
            if (f != m_family)
                others.push_back(f);
        const Family other = others[round % others.size()];
        SimUnit foreign = DefaultUnit(other, round % m_units.size());
        foreign.mac = unit.mac;
        reply.bytes = SearchAnswer(other, foreign);
        break;
    }
    case StreamKind::DuplicateMac:
        reply.bytes = SearchAnswer(m_family, Twin(unit));
        break;
    case StreamKind::ForgedQuit:
        reply.bytes = BuildQuitDatagram(m_family);
        reply.fromOwnAddress = true;
        break;
    case StreamKind::ForgedAck: // a stream of its own, never in the flood's cycle
        break;
    }
    return reply;
}

SimReply CHostileStream::ForgedAck(std::size_t index) {
    ++m_sent[static_cast<std::size_t>(StreamKind::ForgedAck)];
    const auto ack = BuildRelaySetAck(index % 2 == 0 ? RELAY_CMD_SET_STATIC : RELAY_CMD_SET_DHCP);
    Bytes bytes(ack.begin(), ack.end());
    // Bytes 2 to 19 mean nothing to the program; a forger can put anything there.
    for (std::size_t i = 2; i + 1 < bytes.size(); ++i)
        bytes[i] = RandomByte(m_random);
    return {m_target, std::move(bytes)};
}

std::string CHostileStream::Summary(const char* how, Clock::time_point now) const {
    const double seconds = Started() ? std::chrono::duration<double>(now - *m_started).count() : 0.0;
    std::size_t flood = 0;
    std::string kinds;
    for (std::size_t k = 0; k < FLOOD_KINDS; ++k) {
        flood += m_sent[k];
        kinds +=
            (k ? ", " : "") + std::to_string(m_sent[k]) + " " + StreamKindText(static_cast<StreamKind>(k));
    }
    char head[64];
    std::snprintf(head, sizeof head, "%s after %.1f s: ", how, seconds);
    return head + std::to_string(flood) + " datagrams (" + kinds + "), " +
           std::to_string(m_sent[static_cast<std::size_t>(StreamKind::ForgedAck)]) +
           " forged acknowledgements";
}

} // namespace orv::sim
