#pragma once
// Clears the system's neighbour (ARP) cache before a save, so a unit whose address changes
// is reached afresh. Started, never awaited; without CAP_NET_ADMIN it fails quietly.
#include <functional>
#include <string>
#include <vector>

namespace orv {

// Started by absolute path, first that exists: a directory early in PATH must not be able
// to put its own `ip` in place of the system's.
inline const std::vector<std::string> ARP_FLUSH_UTILITY_PATHS = {"/usr/sbin/ip", "/sbin/ip"};

void StartArpFlush();
// Tests count flushes through a hook instead of starting the utility; empty restores it.
void SetArpFlushHook(std::function<void()> hook);
// Tests start a stand-in utility from these paths instead; empty restores the system's.
void SetArpFlushUtilityPaths(std::vector<std::string> paths);

} // namespace orv
