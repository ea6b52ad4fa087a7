// The adapter watch without rtnetlink: it polls the adapter query and speaks only when
// the answer differs from the last one.
#include "platform/adapter_query.h"
#include "platform/adapter_watch.h"
#include "platform/sleep.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace orv {
namespace {

using Adapters = std::optional<std::vector<AdapterInfo>>;

// Runs CAdapterWatch in polling mode against made-up adapter lists rather than the machine's own.
// The fixture installs an override for the adapter query, and a test swaps its answer while a
// watch is alive. One test then calls Recheck by hand and counts the signals; the other only runs
// the event loop and waits for the watch to look again. The override and the sleep scale are
// shared by the process, so they are put back after each test.
const AdapterInfo ETH0{"eth0", "192.168.0.10", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};
const AdapterInfo WLAN0{"wlan0", "10.0.0.5", {0x02, 0x00, 0x00, 0x00, 0x00, 0x02}};

class AdapterWatchPolling : public ::testing::Test {
protected:
    void SetUp() override {
        // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are
        // members and not locals of SetUp.
        m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
        Answer({{ETH0}});
    }
    void TearDown() override {
        SetAdapterQueryOverride({});
        SetSleepScale(1.0);
        m_app.reset();
    }
    // What the adapter query answers from now on.
    void Answer(Adapters adapters) {
        // The list is captured by value: the query may ask long after the argument of Answer is
        // gone.
        SetAdapterQueryOverride([adapters] { return adapters; });
    }

private:
    int m_argc = 1;
    char m_name[16] = "platform_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

AdapterInfo With(AdapterInfo a, const char* address) {
    a.address = address;
    return a;
}

TEST_F(AdapterWatchPolling, SignalsOnlyWhenTheQueryAnswersDifferently) {
    CAdapterWatch watch(CAdapterWatch::Source::Polling);
    EXPECT_EQ(watch.Using(), CAdapterWatch::Source::Polling);
    int told = 0;
    QObject::connect(&watch, &CAdapterWatch::adaptersChanged, [&] { ++told; });
    const struct {
        const char* what;
        Adapters now;
        bool changed;
    } steps[] = {
        {"as at the start", std::vector{ETH0}, false},
        {"an adapter plugged in", std::vector{ETH0, WLAN0}, true},
        {"nothing new", std::vector{ETH0, WLAN0}, false},
        {"a late DHCP lease", std::vector{With(ETH0, "192.168.0.23"), WLAN0}, true},
        {"same list, other order", std::vector{WLAN0, With(ETH0, "192.168.0.23")}, true},
        {"another hardware address", std::vector{WLAN0, AdapterInfo{"eth0", "192.168.0.23", {0x02}}}, true},
        {"the query failed", std::nullopt, true},
        {"it still fails", std::nullopt, false},
        {"nothing left", std::vector<AdapterInfo>{}, true},
        {"the adapter back", std::vector{ETH0}, true},
    };
    // A running total, compared after each step, catches a signal too many as well as one missing:
    // after the DHCP step it is 2, at the end 7.
    int expected = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        Answer(s.now);
        EXPECT_EQ(watch.Recheck(), s.changed);
        expected += s.changed ? 1 : 0;
        EXPECT_EQ(told, expected);
    }
}

TEST_F(AdapterWatchPolling, ItsTimerLooksAgainByItself) {
    SetSleepScale(0.01);
    CAdapterWatch watch(CAdapterWatch::Source::Polling);
    bool changed = false;
    QObject::connect(&watch, &CAdapterWatch::adaptersChanged, [&] { changed = true; });
    // The watch was built while the query answered ETH0 alone, so this is a change it has to find
    // without a call to Recheck.
    Answer({{ETH0, WLAN0}});
    const QDeadlineTimer deadline(10000);
    while (!changed && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(changed);
    // It told of that change once; the next looks find nothing new.
    EXPECT_FALSE(watch.Recheck());
}

} // namespace
} // namespace orv
