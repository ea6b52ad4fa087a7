// Start-up guard and the adapter list: which adapter the sockets bind to and what is stored.
#include "app/application.h"
#include "app/control_ids.h"
#include "app/main_window.h"
#include "platform/instance_guard.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <net/if.h>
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
        QCOMPARE(Entries(w),
                 (QStringList{"127.0.0.1     LAN Adapter [00:1A:2B:3C:4D:5E]", "0.0.0.0     Wireless []"}));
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

    void adapterQueryListsInterfacesInSystemOrderUpToSixteen() {
        // The test runs in its own network namespace: only loopback exists until we add
        // veth pairs (two interfaces each).
        SetAdapterQueryOverride({});
        QCOMPARE(QueryAdapters()->size(), std::size_t(0));
        QCOMPARE(std::system("ip link add orvd1 address 00:1a:2b:3c:4d:5e type veth peer name orvp1 && "
                             "ip addr add 10.77.0.1/24 dev orvd1 && ip addr add 10.77.0.2/24 dev orvd1"),
                 0);
        auto adapters = QueryAdapters();
        QVERIFY(adapters.has_value());
        QCOMPARE(adapters->size(), std::size_t(2));
        std::vector<std::string> names;
        for (const auto& a : *adapters)
            names.push_back(a.description);
        // System order is interface-index order.
        const bool d1First = ::if_nametoindex("orvd1") < ::if_nametoindex("orvp1");
        QCOMPARE(names, (d1First ? std::vector<std::string>{"orvd1", "orvp1"}
                                 : std::vector<std::string>{"orvp1", "orvd1"}));
        const auto& d1 = (*adapters)[d1First ? 0 : 1];
        const auto& p1 = (*adapters)[d1First ? 1 : 0];
        QCOMPARE(AdapterEntryText(d1), std::string("10.77.0.1     orvd1 [00:1A:2B:3C:4D:5E]"));
        QCOMPARE(p1.address, std::string("0.0.0.0"));
        QCOMPARE(p1.hardware.size(), std::size_t(6));

        // A labelled address is its own entry, with its interface's hardware address.
        QCOMPARE(std::system("ip addr add 10.78.0.1/24 dev orvd1 label orvd1:1"), 0);
        adapters = QueryAdapters();
        QCOMPARE(adapters->size(), std::size_t(3));
        const auto alias = std::find_if(adapters->begin(), adapters->end(),
                                        [](const AdapterInfo& a) { return a.description == "orvd1:1"; });
        QVERIFY(alias != adapters->end());
        QCOMPARE(AdapterEntryText(*alias), std::string("10.78.0.1     orvd1:1 [00:1A:2B:3C:4D:5E]"));
        QCOMPARE(std::system("ip addr del 10.78.0.1/24 dev orvd1 label orvd1:1"), 0);

        QCOMPARE(
            std::system(
                "for i in 2 3 4 5 6 7 8; do ip link add orvd$i type veth peer name orvp$i || exit 1; done"),
            0);
        QCOMPARE(QueryAdapters()->size(), std::size_t(16));
        QCOMPARE(std::system("ip link add orvd9 type veth peer name orvp9"), 0);
        QVERIFY(!QueryAdapters().has_value());
        QCOMPARE(std::system("for i in 1 2 3 4 5 6 7 8 9; do ip link del orvd$i; done"), 0);
    }

    void aboutBoxOpensFromTheWindowAndClosesWithOk() {
        UseAdapters({});
        CZRDetectorDlg w;
        QString caption;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            caption = box->windowTitle();
            QTest::mouseClick(static_cast<CDialogBase*>(box)->control(1), Qt::LeftButton);
        });
        w.OnAbout();
        QCOMPARE(caption, QString("About Orvanta Detector"));
    }

    void closeBoxAlsoStopsEverything() {
        UseAdapters({Adapter("a", "127.0.0.1")});
        CRecorder rec;
        CZRDetectorDlg w;
        w.OnInitDialog();
        w.show();
        QTRY_VERIFY(w.ReceiverRunning(Family::Relay));
        w.close();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        for (Family f : ALL_FAMILIES)
            QVERIFY(!w.Socket(f).IsOpen());
        QVERIFY(!w.ReceiverRunning(Family::Relay));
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
