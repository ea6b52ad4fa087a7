// Start-up guard and the adapter list: which adapter the sockets bind to and what is stored.
#include "app/application.h"
#include "app/control_ids.h"
#include "app/main_window.h"
#include "platform/instance_guard.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QComboBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>

using namespace orv;
using namespace orvtest;

namespace {

AdapterInfo Adapter(const char* description, const char* address, std::vector<std::uint8_t> hw = {}) {
    return {description, address, std::move(hw)};
}

QStringList Entries(CZRDetectorDlg& w) {
    auto* combo = w.controlAs<QComboBox>(IDC_ADAPTER);
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

class AppTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_runtimeDir;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetUiLanguage(UiLanguage::English);
        SetSleepScale(0.05);
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toLocal8Bit());
    }
    void init() { WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString()); }
    void cleanup() { SetAdapterQueryOverride({}); }

    void adapterEntriesKeepSystemOrderAndFormat() {
        UseAdapters({Adapter("LAN Adapter", "127.0.0.1", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}),
                     Adapter("Wireless", "0.0.0.0", {})});
        CRecorder rec;
        CZRDetectorDlg w;
        w.OnInitDialog();
        QCOMPARE(Entries(w), (QStringList{"127.0.0.1     LAN Adapter [00:1A:2B:3C:4D:5E]", "0.0.0.0     Wireless []"}));
        QCOMPARE(w.controlAs<QComboBox>(IDC_ADAPTER)->currentIndex(), 0);
        QCOMPARE(w.AdapterIp(), QString("127.0.0.1"));
        // Choosing at start-up stores nothing.
        QCOMPARE(ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP), QString());
    }

    void storedAddressSelectsItsAdapter_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("bound");
        QTest::newRow("stored adapter second") << "127.0.0.2" << 1 << "127.0.0.2";
        QTest::newRow("nothing stored") << "" << 0 << "127.0.0.3";
        QTest::newRow("adapter gone") << "10.0.0.5" << 0 << "127.0.0.3";
        QTest::newRow("same address twice: the later") << "127.0.0.4" << 3 << "127.0.0.4";
    }
    void storedAddressSelectsItsAdapter() {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(QString, bound);
        UseAdapters({Adapter("a", "127.0.0.3"), Adapter("b", "127.0.0.2"), Adapter("c", "127.0.0.4"),
                     Adapter("d", "127.0.0.4")});
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, stored);
        CRecorder rec;
        CZRDetectorDlg w;
        w.OnInitDialog();
        QCOMPARE(w.controlAs<QComboBox>(IDC_ADAPTER)->currentIndex(), index);
        QCOMPARE(rec.Count("HHHHHHHHHHHHH Bind Success............. " + bound.toStdString()), 1);
    }

    void pickingAnAdapterStoresItAndRebinds() {
        UseAdapters({Adapter("a", "127.0.0.3"), Adapter("b", "127.0.0.2")});
        CRecorder rec;
        CZRDetectorDlg w;
        w.OnInitDialog();
        auto* combo = w.controlAs<QComboBox>(IDC_ADAPTER);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(w.AdapterIp(), QString("127.0.0.2"));
        QCOMPARE(ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP), QString("127.0.0.2"));
        QCOMPARE(rec.Count("HHHHHHHHHHHHH Bind Success............. 127.0.0.2"), 1);
        // The new sockets really own the new address's ports.
        CUdpSocket probe;
        QVERIFY(probe.Open());
        QVERIFY(!probe.Bind("127.0.0.2", SEARCH_PORT_UB3));
        QVERIFY(probe.Bind("127.0.0.3", SEARCH_PORT_UB3));
    }

    void pickingAVanishedAdapterFallsBackToTheFirst() {
        UseAdapters({Adapter("a", "127.0.0.3"), Adapter("b", "127.0.0.2")});
        CRecorder rec;
        CZRDetectorDlg w;
        w.OnInitDialog();
        auto* combo = w.controlAs<QComboBox>(IDC_ADAPTER);
        UseAdapters({Adapter("a", "127.0.0.3")});
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(Entries(w), QStringList{"127.0.0.3     a []"});
        QCOMPARE(ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP), QString("127.0.0.3"));
    }

    void moreThanSixteenAdaptersListNothing() {
        // The query fails when there are more adapters than it can hold.
        orv::SetAdapterQueryOverride([] { return std::optional<std::vector<AdapterInfo>>(); });
        CRecorder rec;
        CZRDetectorDlg w;
        w.OnInitDialog();
        QCOMPARE(Entries(w), QStringList{});
        QCOMPARE(w.AdapterIp(), QString());
        QCOMPARE(rec.Count("HHHHHHHHHHHHH Bind Error............. "), 1);
    }

    void secondInstanceIsRefused() {
        const CInstanceGuard first;
        QVERIFY(first.Acquired());
        CRecorder rec;
        QCOMPARE(RunDetector(), 0);
        QCOMPARE(rec.Messages(), std::vector<int>{107});
    }

    void guardIsReleasedWhenItsProcessIsKilled() {
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            const CInstanceGuard held;
            const char ok = held.Acquired() ? '1' : '0';
            [[maybe_unused]] auto n = ::write(ready[1], &ok, 1);
            ::pause();
            ::_exit(0);
        }
        char ok = 0;
        QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
        QCOMPARE(ok, '1');
        QVERIFY(!CInstanceGuard().Acquired());
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        QVERIFY(CInstanceGuard().Acquired());
        ::close(ready[0]);
        ::close(ready[1]);
    }
};

QTEST_MAIN(AppTest)
#include "app_tests.moc"
