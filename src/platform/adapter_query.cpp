/*
 * Lists the adapters through getifaddrs, or through an override when one is set. The system query
 * merges the separate link and IPv4 entries of an interface by name, then fills in hardware
 * addresses for labels in a second pass, once all interfaces are known. A caller gets either the
 * full list or an empty optional, never a shortened list.
 */
#include "platform/adapter_query.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace orv {

namespace {
std::mutex g_mutex;
std::function<std::optional<std::vector<AdapterInfo>>()> g_override;

bool Up(unsigned flags) {
    return (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0;
}

// The hardware address of the interface a label ("eth0:1") belongs to; empty for a name
// without a label.
template <typename Entries>
std::vector<std::uint8_t> HardwareOfBase(const Entries& entries, const std::string& name) {
    // For "eth0:1" the base is "eth0"; if that interface is not among the entries, the result is
    // empty too.
    const auto colon = name.find(':');
    if (colon == std::string::npos)
        return {};
    const std::string base = name.substr(0, colon);
    for (const auto& other : entries)
        if (other.name == base)
            return other.info.hardware;
    return {};
}

std::optional<std::vector<AdapterInfo>> QuerySystem() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    // getifaddrs lists AF_PACKET entries first, in interface-index order; collect the
    // interfaces in that order and attach their first IPv4 address.
    struct Entry {
        std::string name;
        AdapterInfo info;
        bool haveIpv4 = false;
    };
    std::vector<Entry> entries;
    // The reference points into the vector, and adding an entry may move its storage, so it is
    // good only until the next call.
    auto find = [&](const char* name) -> Entry& {
        for (auto& e : entries)
            if (e.name == name)
                return e;
        entries.push_back({name, {name, "0.0.0.0", {}}, false});
        return entries.back();
    };
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // getifaddrs may report an interface with a null address, which has no family to look at.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        if (a->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            auto& e = find(a->ifa_name);
            e.info.up = Up(a->ifa_flags);
            // sll_addr holds 8 bytes, so a longer reported length must not be read past its end.
            // Ethernet uses 6.
            const std::size_t n = std::min<std::size_t>(ll->sll_halen, 8);
            e.info.hardware.assign(ll->sll_addr, ll->sll_addr + n);
        } else if (a->ifa_addr->sa_family == AF_INET) {
            auto& e = find(a->ifa_name);
            e.info.up = Up(a->ifa_flags); // a label ("eth0:1") has only this entry
            // Later IPv4 addresses under the same name are skipped, which keeps address and
            // netmask from the same entry.
            if (!e.haveIpv4) {
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, text,
                            sizeof text);
                e.info.address = text;
                if (a->ifa_netmask)
                    e.info.netmask =
                        ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
                e.haveIpv4 = true;
            }
        }
    }
    ::freeifaddrs(list);
    // A labelled address ("eth0:1") has no link of its own: it is reached through its
    // interface's hardware.
    for (auto& e : entries)
        if (e.info.hardware.empty())
            e.info.hardware = HardwareOfBase(entries, e.name);
    if (entries.size() > MAX_ADAPTERS)
        return std::nullopt;
    std::vector<AdapterInfo> out;
    out.reserve(entries.size());
    for (auto& e : entries)
        out.push_back(std::move(e.info));
    return out;
}
} // namespace

std::optional<std::vector<AdapterInfo>> QueryAdapters() {
    std::function<std::optional<std::vector<AdapterInfo>>()> query;
    {
        // The override is copied under the lock and called after its release, so a slow query
        // blocks nobody and an override may itself call SetAdapterQueryOverride without deadlock.
        std::lock_guard lock(g_mutex);
        query = g_override;
    }
    return query ? query() : QuerySystem();
}

void SetAdapterQueryOverride(std::function<std::optional<std::vector<AdapterInfo>>()> query) {
    std::lock_guard lock(g_mutex);
    g_override = std::move(query);
}

} // namespace orv
