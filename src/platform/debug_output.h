#pragma once
// The diagnostics channel: one line per call, for support. Off by default; the logging
// rule "orvanta.diagnostics.debug=true" (e.g. QT_LOGGING_RULES in the environment) turns
// it on, and the lines then go to stderr. Never pass a password here.
#include <functional>
#include <string_view>

namespace orv {

void DebugOutput(std::string_view line);
// Whether the lines reach stderr (the logging rule above).
bool DebugOutputEnabled();
// Tests capture the lines, whatever the rule says; pass an empty function to restore.
void SetDebugOutputSink(std::function<void(std::string_view)> sink);

} // namespace orv
