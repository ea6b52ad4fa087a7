#pragma once
// Clears the system's neighbour (ARP) cache before a save, so a unit whose address changes
// is reached afresh. Started, never awaited; without CAP_NET_ADMIN it fails quietly.
#include <functional>

namespace orv {

void StartArpFlush();
// Tests count flushes through a hook instead of starting the utility; empty restores it.
void SetArpFlushHook(std::function<void()> hook);

} // namespace orv
