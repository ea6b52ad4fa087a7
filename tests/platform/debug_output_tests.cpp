// The diagnostics lines: silent unless the logging rule turns them on.
#include "platform/debug_output.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace orv {
namespace {

// What DebugOutput writes to stderr while `run` runs.
std::string StderrOf(void (*run)()) {
    std::fflush(stderr);
    const int saved = ::dup(2);
    FILE* capture = std::tmpfile();
    ::dup2(::fileno(capture), 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text(4096, '\0');
    std::rewind(capture);
    text.resize(std::fread(text.data(), 1, text.size(), capture));
    std::fclose(capture);
    return text;
}

TEST(DebugOutput, SilentByDefaultOnWithTheLoggingRule) {
    EXPECT_FALSE(DebugOutputEnabled());
    EXPECT_EQ(StderrOf([] { DebugOutput("HHHHH a line"); }), "");
    QLoggingCategory::setFilterRules(QStringLiteral("orvanta.diagnostics.debug=true"));
    EXPECT_TRUE(DebugOutputEnabled());
    EXPECT_NE(StderrOf([] { DebugOutput("HHHHH a line"); }).find("HHHHH a line"), std::string::npos);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(DebugOutputEnabled());
}

} // namespace
} // namespace orv
