// A thousand searches across the four families, many of them replacing a receiver that
// waits in its hand-off, must leave no descriptor, thread or (under LSan) memory behind.
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTreeView>

using namespace orv;
using namespace orvtest;

namespace {

int Entries(const char* dir) {
    return static_cast<int>(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

Bytes Reply(Family f, int n) {
    if (f == Family::Relay) {
        Bytes r = RelayInfo(0, {10, 0, 0, 1}, "r");
        r[7] = static_cast<std::uint8_t>(n);
        return r;
    }
    return DeviceFind(f, static_cast<std::uint16_t>(n), {10, 0, 0, 1}, "d");
}

} // namespace

class CyclesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.002); }

    void thousandSearchesLeaveNothingBehind() {
        std::vector<std::unique_ptr<CUnitPeer>> peers;
        for (Family f : ALL_FAMILIES)
            peers.push_back(std::make_unique<CUnitPeer>(f));
        CWindowFixture fx(WindowOptions().WithAdapters({{"loopback", "127.0.0.1", {}}}));
        auto& w = fx.w;

        auto cycle = [&](int i) {
            const Family f = ALL_FAMILIES[static_cast<std::size_t>(i % 4)];
            w->SetCheck(FamilyButton(f), true);
            // A reply is queued and taken by the receiver, which then waits for the window
            // while the search below replaces it without the window ever handling it.
            peers[Index(f)]->Reply(Reply(f, i));
            QThread::usleep(300);
            SearchNow(*w);
            if (i % 8 == 0)
                QCoreApplication::processEvents();
        };
        for (int i = 0; i < 8; ++i) // every family's receiver exists once
            cycle(i);
        QCoreApplication::processEvents();
        const int fds = Entries("/proc/self/fd");
        const int threads = Entries("/proc/self/task");
        for (int i = 8; i < 1000; ++i)
            cycle(i);
        QCoreApplication::processEvents();
        QCOMPARE(Entries("/proc/self/fd"), fds);
        QCOMPARE(Entries("/proc/self/task"), threads);
        for (Family f : ALL_FAMILIES)
            QVERIFY(w->ReceiverRunning(f));

        // Still working afterwards.
        w->SetCheck(IDC_FAMILY_UB3, true);
        SearchNow(*w);
        peers[Index(Family::Ub3)]->Reply(Reply(Family::Ub3, 7));
        QTRY_COMPARE(Rows(w->List()), 1);

        w.reset();
        QCOMPARE(Entries("/proc/self/task"), threads - 4); // the four receivers are gone
    }
};

QTEST_MAIN(CyclesTest)
#include "cycles_tests.moc"
