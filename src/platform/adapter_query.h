#pragma once
// The machine's network adapters in system order: non-loopback interfaces, each with
// its first IPv4 address (0.0.0.0 when it has none), its hardware address, and whether
// its link is up (IFF_UP and IFF_RUNNING: switched on and with a carrier).
#include "core/adapters.h"

#include <functional>
#include <optional>
#include <vector>

namespace orv {

// Empty optional when the query fails, which includes more than MAX_ADAPTERS adapters.
std::optional<std::vector<AdapterInfo>> QueryAdapters();
// Tests replace the machine's adapters; an empty function restores the real query.
void SetAdapterQueryOverride(std::function<std::optional<std::vector<AdapterInfo>>()> query);

} // namespace orv
