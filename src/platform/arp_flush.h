#pragma once
// Clears the system's neighbour (ARP) cache before a save, so a unit whose address changes
// is reached afresh. Started, never awaited. It needs CAP_NET_ADMIN, which the program
// never asks for; ArpFlushPermitted() tells the caller beforehand whether it can work.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// Started by absolute path, first that exists: a directory early in PATH must not be able
// to put its own `ip` in place of the system's.
inline const std::vector<std::string> ARP_FLUSH_UTILITY_PATHS = {"/usr/sbin/ip", "/sbin/ip"};

void StartArpFlush();
// Whether this process may clear the neighbour cache (CAP_NET_ADMIN in its effective set).
bool ArpFlushPermitted();
// The same, read from the text of a /proc/<pid>/status file.
bool NetAdminInStatus(const std::string& procStatus);
// Tests say what ArpFlushPermitted() answers; nullopt restores the real answer.
void SetArpFlushPermittedOverride(std::optional<bool> permitted);
// Tests count flushes through a hook instead of starting the utility; empty restores it.
void SetArpFlushHook(std::function<void()> hook);
// Tests start a stand-in utility from these paths instead; empty restores the system's.
void SetArpFlushUtilityPaths(std::vector<std::string> paths);

} // namespace orv
