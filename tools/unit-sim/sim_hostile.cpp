/*
 * Adds difficult traffic to the answers of a search so that the receiving program can be tested
 * against it. AddHostileTraffic takes the ordinary replies and rebuilds the list around them as
 * the options ask. Its flood comes from FloodDatagram, which uses IsValidDatagramSize to avoid the
 * sizes of real datagrams. Random values are drawn from the caller's generator, so the order of
 * the draws decides what a given seed produces.
 */
#include "sim_hostile.h"

#include "core/ub_records.h"
#include "sim_device.h"
#include "sim_relay.h"

#include <algorithm>
#include <cstring>

namespace orv::sim {

namespace {

std::uint8_t RandomByte(std::mt19937& random) {
    // Drawn as int because the standard distribution doesn't accept 8-bit types.
    return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
}

} // namespace

// Random bytes, then the family's quit or a find-like head with a random MAC over them.
// The size is drawn again until no valid datagram of the family has it; the first datagram
// of each flood is the largest, so there is always one longer than any receive buffer.
Bytes FloodDatagram(Family family, std::size_t index, std::mt19937& random) {
    std::size_t size = MAX_FLOOD_DATAGRAM;
    if (index > 0) {
        std::uniform_int_distribution<std::size_t> sizes(0, MAX_FLOOD_DATAGRAM);
        do
            size = sizes(random);
        while (IsValidDatagramSize(family, size));
    }
    Bytes d(size);
    for (std::uint8_t& b : d)
        b = RandomByte(random);
    const bool relay = family == Family::Relay;
    Bytes head;
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
    case 0: // noise
        break;
    case 1:
        head = BuildQuitDatagram(family);
        head.resize(relay ? RELAY_SHORT_SIZE : ub::COMMAND_SIZE);
        break;
    default: {
        head = relay ? Bytes{RELAY_STX, RELAY_CMD_GET} : Bytes{'f', 'i', 'n', 'd', 0, 0};
        for (int i = 0; i < 6; ++i)
            head.push_back(RandomByte(random));
        break;
    }
    }
    // The drawn size can be smaller than the head, even 0, so the head is cut to fit.
    std::copy_n(head.begin(), std::min(head.size(), d.size()), d.begin());
    return d;
}

// Same MAC at another address. The last part wraps at 256, so 10 becomes 138 and 200 becomes 72;
// it always differs from the original.
SimUnit Twin(const SimUnit& unit) {
    SimUnit twin = unit;
    twin.ip[3] = static_cast<std::uint8_t>(twin.ip[3] + 128);
    return twin;
}

bool IsSearchDatagram(Family family, std::span<const std::uint8_t> bytes) {
    const Bytes search = BuildSearchDatagram(family);
    // Compares lengths as well as bytes, so a longer datagram that starts like a search is not
    // one.
    return std::equal(bytes.begin(), bytes.end(), search.begin(), search.end());
}

Bytes SearchAnswer(Family family, const SimUnit& unit) {
    if (family != Family::Relay)
        return BuildDeviceFind(family, unit);
    const RelayServerInfo info = BuildRelayServerInfo(unit);
    return Bytes(info.begin(), info.end());
}

bool IsValidDatagramSize(Family family, std::size_t size) {
    if (family == Family::Relay)
        return size == RELAY_SHORT_SIZE || size == RELAY_ACK_SIZE || size == RELAY_INFO_SIZE;
    return size == Info(family).recordSize;
}

void AddHostileTraffic(const SimHostile& hostile, Family family, const std::vector<SimUnit>& units,
                       SimPeer searcher, std::mt19937& random, std::vector<SimReply>& replies) {
    std::vector<SimReply> out;
    if (hostile.badSizes) {
        // A real answer one byte short, one byte long and an empty datagram; without units a
        // default one supplies the answer.
        const Bytes answer = SearchAnswer(family, units.empty() ? DefaultUnit(family, 0) : units.front());
        Bytes longer = answer;
        longer.push_back(0);
        out.push_back({searcher, Bytes(answer.begin(), answer.end() - 1)});
        out.push_back({searcher, std::move(longer)});
        out.push_back({searcher, {}});
    }
    if (hostile.forgeQuit)
        out.push_back({searcher, BuildQuitDatagram(family), true});
    for (std::size_t i = 0; i < std::min(hostile.flood, MAX_FLOOD); ++i)
        out.push_back({searcher, FloodDatagram(family, i, random)});
    for (std::size_t i = 0; i < replies.size(); ++i) {
        out.push_back(std::move(replies[i]));
        // Pairs reply i with unit i, which holds as long as the replies are in unit order; the
        // bound covers lists of different length.
        if (hostile.dupMac && i < units.size())
            out.push_back({searcher, SearchAnswer(family, Twin(units[i]))});
    }
    replies = std::move(out);
}

} // namespace orv::sim
