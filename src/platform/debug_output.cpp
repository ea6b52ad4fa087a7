#include "platform/debug_output.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace orv {

namespace {
std::mutex g_mutex;
std::function<void(std::string_view)> g_sink;
} // namespace

void DebugOutput(std::string_view line) {
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        g_sink(line);
        return;
    }
    std::string s(line);
    s += '\n';
    std::fputs(s.c_str(), stderr);
}

void SetDebugOutputSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

} // namespace orv
