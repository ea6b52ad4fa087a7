/*
 * Passes each diagnostics line to the sink when one is set, otherwise to Qt's log if the category
 * lets debug messages through.
 */
#include "platform/debug_output.h"

#include <QLoggingCategory>
#include <mutex>
#include <string>

namespace orv {

namespace {
// QtInfoMsg is the lowest level on by default, so debug lines need a logging rule.
Q_LOGGING_CATEGORY(lcDiagnostics, "orvanta.diagnostics", QtInfoMsg)

std::mutex g_mutex;
std::function<void(std::string_view)> g_sink;
} // namespace

bool DebugOutputEnabled() {
    return lcDiagnostics().isDebugEnabled();
}

void DebugOutput(std::string_view line) {
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        // Called with g_mutex held, so the sink must not call DebugOutput() or
        // SetDebugOutputSink() itself.
        g_sink(line);
        return;
    }
    if (lcDiagnostics().isDebugEnabled())
        qCDebug(lcDiagnostics).noquote()
            << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

void SetDebugOutputSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

} // namespace orv
