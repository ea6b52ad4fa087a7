// The adapter watch through rtnetlink, in a network namespace of its own: interfaces and
// addresses added there are seen without anyone asking.
#include "platform/adapter_query.h"
#include "platform/adapter_watch.h"
#include "platform/sleep.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace orv {
namespace {

// The adapter of that name as the query sees it now, if there is one.
std::optional<AdapterInfo> Adapter(const std::string& name) {
    const auto adapters = QueryAdapters().value_or(std::vector<AdapterInfo>{});
    const auto it = std::find_if(adapters.begin(), adapters.end(),
                                 [&](const AdapterInfo& a) { return a.description == name; });
    return it == adapters.end() ? std::nullopt : std::optional(*it);
}

TEST(AdapterWatchNetlink, SeesInterfacesAndAddressesComeAndGo) {
    int argc = 1;
    char name[] = "platform_netns_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    SetSleepScale(0.1); // the pause that gathers a burst
    CAdapterWatch watch;
    ASSERT_EQ(watch.Using(), CAdapterWatch::Source::Netlink);
    int told = 0;
    QObject::connect(&watch, &CAdapterWatch::adaptersChanged, [&] { ++told; });
    // Runs the command, then waits (the event loop running) until the watch speaks.
    auto speaksAfter = [&](const char* command) {
        watch.Recheck(); // whatever it had still to tell does not count
        const int before = told;
        if (std::system(command) != 0)
            return false;
        const QDeadlineTimer deadline(10000);
        while (told == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return told > before;
    };

    const struct {
        const char* command;
        const char* adapter;
        const char* address; // nullptr: gone
    } steps[] = {
        {"ip link add orvw1 address 02:00:00:00:00:01 type veth peer name orvw2", "orvw1", "0.0.0.0"},
        {"ip addr add 10.66.0.1/24 dev orvw1", "orvw1", "10.66.0.1"},
        {"ip addr del 10.66.0.1/24 dev orvw1", "orvw1", "0.0.0.0"},
        {"ip link del orvw1", "orvw1", nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        EXPECT_TRUE(speaksAfter(s.command));
        const auto adapter = Adapter(s.adapter);
        ASSERT_EQ(adapter.has_value(), s.address != nullptr);
        if (adapter) {
            EXPECT_EQ(adapter->address, s.address);
        }
    }
    SetSleepScale(1.0);
}

} // namespace
} // namespace orv
