#pragma once
// The engines of the command-line tool: one CEngine per adapter searched, each with its
// four family sockets bound to that adapter's address, searched together.
#include "core/datagrams.h"
#include "core/families.h"
#include "engine/engine.h"

#include <array>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace orv::cli {

struct AdapterTarget {
    std::string address;
    std::string interface;
};

// The adapters `--adapter` names: an address or interface name, "all" (every adapter
// with an IPv4 address), or empty for the window's stored adapter if it still exists,
// else all. On failure `error` holds the message.
std::vector<AdapterTarget> ResolveAdapters(const std::string& wanted, std::string& error);

struct FoundUnit {
    Family family;
    std::size_t engine; // which adapter's engine found it
    std::string adapter;
    std::string interface;
    Bytes record;
    std::uint32_t index;
    bool conflicted;
};

class CDiscovery {
public:
    explicit CDiscovery(std::vector<AdapterTarget> adapters);
    ~CDiscovery();

    // Opens and binds every engine; false, with one message per port that could not be
    // bound for the families asked for, when any could not. `inUse`: some port was taken.
    bool Open(std::span<const Family> families, std::vector<std::string>& errors, bool& inUse);
    // Searches the families on every adapter, all at once: the search, `retries` - 1 more
    // broadcasts about 100 ms apart, answers collected for `waitMs` after the first.
    // Blocks. Answers the kernel dropped (a full receive buffer) are warned about, one line
    // per family and adapter, on the warning stream.
    void Search(std::span<const Family> families, int waitMs, int retries);
    // Where Search() warns; standard error unless a test says otherwise.
    void SetWarningStream(std::ostream& out) { m_warnings = &out; }

    std::vector<FoundUnit> Units(std::span<const Family> families) const;
    // Every answer for the MAC, over adapters and families: a unit is known by (adapter,
    // family, MAC), and one MAC may answer in several.
    std::vector<FoundUnit> FindAll(std::span<const std::uint8_t, 6> mac,
                                   std::span<const Family> families) const;
    CEngine& Engine(std::size_t i) { return *m_engines[i]; }
    const std::vector<AdapterTarget>& Adapters() const { return m_adapters; }
    // Stops every receiver, all side by side, and closes the sockets.
    void Shutdown();

private:
    std::vector<AdapterTarget> m_adapters;
    std::ostream* m_warnings;
    std::vector<std::unique_ptr<CEngine>> m_engines;
};

// "relay, ub" / "10.0.0.1 (eth0)" for messages.
std::string FamiliesText(std::span<const Family> families);
std::string AdaptersText(const std::vector<AdapterTarget>& adapters);

} // namespace orv::cli
