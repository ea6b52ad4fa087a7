#pragma once
// The diagnostics channel: one line per call to stderr. Never pass a password here.
#include <functional>
#include <string_view>

namespace orv {

void DebugOutput(std::string_view line);
// Tests capture the lines; pass an empty function to restore stderr.
void SetDebugOutputSink(std::function<void(std::string_view)> sink);

} // namespace orv
