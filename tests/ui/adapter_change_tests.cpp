// The adapter list while the machine's adapters change under the running program: a cable
// plugged in, a late DHCP lease, an adapter pulled out. The chosen adapter stays chosen,
// its binding follows its address (never during a search or a save), and the status line
// says when it is gone.
#include "core/ub_records.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/dialogs/pass_template.h"
#include "gui/main_window/main_window.h"
#include "platform/adapter_watch.h"
#include "platform/settings.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace orv;
using namespace orvtest;

Q_DECLARE_METATYPE(orv::UiLanguage)

namespace {

const std::vector<std::uint8_t> HW_ETH{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const std::vector<std::uint8_t> HW_WLAN{0x02, 0x00, 0x00, 0x00, 0x00, 0x02};

AdapterInfo Eth(const char* address, const char* name = "eth0") {
    return {name, address, HW_ETH};
}
AdapterInfo Wlan(const char* address) {
    return {"wlan0", address, HW_WLAN};
}

QComboBox* Combo(CZRDetectorDlg& w) {
    return w.controlAs<QComboBox>(IDC_ADAPTER);
}

QStringList Entries(CZRDetectorDlg& w) {
    QStringList out;
    for (int i = 0; i < Combo(w)->count(); ++i)
        out << Combo(w)->itemText(i);
    return out;
}

QStringList EntriesOf(const std::vector<AdapterInfo>& adapters) {
    QStringList out;
    for (const AdapterInfo& a : adapters)
        out << QString::fromStdString(AdapterEntryText(a));
    return out;
}

QString Bound(CZRDetectorDlg& w) {
    return QString::fromStdString(w.Engine().BoundAddress());
}

QString Stored() {
    return ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP);
}

int Binds(const CRecorder& rec) {
    int n = 0;
    for (const char* a : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "0.0.0.0"})
        n += rec.Count(std::string("HHHHHHHHHHHHH Bind Success............. ") + a);
    return n;
}

// The machine's adapters are now these, and the window hears of it.
void AdaptersBecome(CZRDetectorDlg& w, std::vector<AdapterInfo> adapters) {
    UseAdapters(std::move(adapters));
    w.AdapterWatch().Recheck();
}

const char* const PASSWORD = "pw";

} // namespace

class AdapterChangeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.1); }
    void init() { WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString()); }
    void cleanup() { SetAdapterQueryOverride({}); }

    // One session of a laptop on site, the user having chosen eth0 at 127.0.0.2 (the
    // loopback addresses of the test's namespace stand in for real ones).
    void listFollowsTheAdaptersAndTheChoiceStays() {
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QStringLiteral("127.0.0.2"));
        CWindowFixture fx(WindowOptions().WithAdapters({Eth("127.0.0.2")}));
        CZRDetectorDlg& w = *fx.w;
        // Modal, as the program runs it (exec).
        w.setWindowModality(Qt::ApplicationModal);
        w.show();
        w.activateWindow();
        QVERIFY(fx.Active());
        Combo(w)->setFocus();
        QCOMPARE(Bound(w), QStringLiteral("127.0.0.2"));
        int binds = Binds(fx.rec);
        QCOMPARE(binds, 1);

        const QString gone = QStringLiteral(
            "The adapter eth0 (127.0.0.4) is gone. Plug it back in, or choose another adapter in the list.");
        const QString noAddress = QStringLiteral(
            "The adapter eth0 has lost its address 127.0.0.4. Check its cable or network, or choose another "
            "adapter in the list.");
        const struct {
            const char* what;
            std::vector<AdapterInfo> now;
            int current; // -1: no entry selected
            const char* bound;
            const char* stored;
            bool rebinds;
            QString status;
        } steps[] = {
            {"another adapter plugged in before it",
             {Wlan("127.0.0.3"), Eth("127.0.0.2")},
             1,
             "127.0.0.2",
             "127.0.0.2",
             false,
             {}},
            {"a late DHCP lease",
             {Wlan("127.0.0.3"), Eth("127.0.0.4")},
             1,
             "127.0.0.4",
             "127.0.0.4",
             true,
             {}},
            {"pulled out", {Wlan("127.0.0.3")}, -1, "127.0.0.4", "127.0.0.4", false, gone},
            {"still gone, a VPN came up",
             {Wlan("127.0.0.3"), {"tun0", "10.8.0.2", {}}},
             -1,
             "127.0.0.4",
             "127.0.0.4",
             false,
             gone},
            {"plugged back in",
             {Wlan("127.0.0.3"), Eth("127.0.0.4")},
             1,
             "127.0.0.4",
             "127.0.0.4",
             false,
             {}},
            {"its lease lost",
             {Wlan("127.0.0.3"), Eth("0.0.0.0")},
             1,
             "127.0.0.4",
             "127.0.0.4",
             false,
             noAddress},
            {"the lease back", {Wlan("127.0.0.3"), Eth("127.0.0.4")}, 1, "127.0.0.4", "127.0.0.4", false, {}},
            {"back under another name with a new address",
             {Eth("127.0.0.5", "eth1"), Wlan("127.0.0.3")},
             0,
             "127.0.0.5",
             "127.0.0.5",
             true,
             {}},
        };
        for (const auto& s : steps) {
            AdaptersBecome(w, s.now);
            QCOMPARE(Entries(w), EntriesOf(s.now));
            QVERIFY2(Combo(w)->currentIndex() == s.current, s.what);
            QVERIFY2(Bound(w) == QLatin1String(s.bound), s.what);
            QVERIFY2(Stored() == QLatin1String(s.stored), s.what);
            binds += s.rebinds ? 1 : 0;
            QVERIFY2(Binds(fx.rec) == binds, s.what);
            QVERIFY2(w.StatusText() == s.status, qPrintable(w.StatusText()));
            // The keyboard stays where it was.
            QVERIFY2(QApplication::focusWidget() == Combo(w), s.what);
        }
    }

    void nothingChangedNoRefillNoRebind() {
        CWindowFixture fx(WindowOptions().WithAdapters({Eth("127.0.0.2"), Wlan("127.0.0.3")}));
        CZRDetectorDlg& w = *fx.w;
        Combo(w)->setItemData(0, QStringLiteral("still the first fill"));
        // The watch itself stays quiet; the window told of a change that is none does nothing.
        QVERIFY(!w.AdapterWatch().Recheck());
        w.OnAdaptersChanged();
        QCOMPARE(Combo(w)->itemData(0).toString(), QStringLiteral("still the first fill"));
        QCOMPARE(Combo(w)->currentIndex(), 0);
        QCOMPARE(Binds(fx.rec), 1);
    }

    void goneAdapterNoticeInBothLanguages_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("noAddress");
        QTest::newRow("English")
            << UiLanguage::English
            << QStringLiteral("The adapter eth0 (127.0.0.2) is gone. Plug it back in, or choose another "
                              "adapter in the list.")
            << QStringLiteral(
                   "The adapter eth0 has lost its address 127.0.0.2. Check its cable or network, or "
                   "choose another adapter in the list.");
        QTest::newRow("Korean") << UiLanguage::Korean
                                << QStringLiteral(
                                       "어댑터 eth0(127.0.0.2)이(가) 없어졌습니다. 다시 연결하거나 "
                                       "목록에서 다른 어댑터를 고르세요.")
                                << QStringLiteral(
                                       "어댑터 eth0의 주소 127.0.0.2이(가) 없어졌습니다. 케이블이나 "
                                       "네트워크를 확인하거나 목록에서 다른 어댑터를 고르세요.");
    }
    void goneAdapterNoticeInBothLanguages() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, gone);
        QFETCH(QString, noAddress);
        CWindowFixture fx(WindowOptions().WithAdapters({Eth("127.0.0.2")}).InLanguage(language));
        CZRDetectorDlg& w = *fx.w;
        AdaptersBecome(w, {});
        QCOMPARE(w.StatusText(), gone);
        AdaptersBecome(w, {Eth("0.0.0.0")});
        QCOMPARE(w.StatusText(), noAddress);
    }

    void choosingAnotherAdapterEndsTheNotice() {
        CWindowFixture fx(WindowOptions().WithAdapters({Eth("127.0.0.2"), Wlan("127.0.0.3")}));
        CZRDetectorDlg& w = *fx.w;
        AdaptersBecome(w, {Wlan("127.0.0.3")});
        QVERIFY(w.StatusText().startsWith(QStringLiteral("The adapter eth0 (127.0.0.2) is gone.")));
        Combo(w)->setCurrentIndex(0);
        emit Combo(w)->activated(0);
        QCOMPARE(w.StatusText(), QString());
        QCOMPARE(Bound(w), QStringLiteral("127.0.0.3"));
        QCOMPARE(Stored(), QStringLiteral("127.0.0.3"));
        // Its return does not take the choice back.
        AdaptersBecome(w, {Eth("127.0.0.2"), Wlan("127.0.0.3")});
        QCOMPARE(Combo(w)->currentIndex(), 1);
        QCOMPARE(Bound(w), QStringLiteral("127.0.0.3"));
        QCOMPARE(w.StatusText(), QString());
    }

    void aNoticeSaidSinceStays() {
        CWindowFixture fx(WindowOptions().WithAdapters({Eth("127.0.0.2")}));
        CZRDetectorDlg& w = *fx.w;
        AdaptersBecome(w, {});
        w.ShowStatus(QStringLiteral("something newer"));
        AdaptersBecome(w, {Eth("127.0.0.2")});
        QCOMPARE(w.StatusText(), QStringLiteral("something newer"));
    }

    // A first start (nothing stored) takes the first adapter that is up with an IPv4
    // address, not a cable-less one listed before it; with none, the status line says so
    // and the first adapter that gets an address is taken when it does.
    void firstStartTakesTheFirstAdapterWithAnAddress() {
        const QString none = QStringLiteral(
            "No network adapter is connected with an IPv4 address, so no unit can be found. Connect a cable "
            "or "
            "join a network (or give an adapter an address): the first adapter that gets one is used.");
        AdapterInfo down = Eth("127.0.0.3");
        down.up = false;
        const struct {
            const char* what;
            std::vector<AdapterInfo> adapters;
            int current;
            const char* bound;
            QString status;
        } cases[] = {
            {"no address first", {Eth("0.0.0.0", "eth1"), Wlan("127.0.0.2")}, 1, "127.0.0.2", {}},
            {"link down first", {down, Wlan("127.0.0.2")}, 1, "127.0.0.2", {}},
            {"the first of two with addresses", {Eth("127.0.0.2"), Wlan("127.0.0.3")}, 0, "127.0.0.2", {}},
            {"none has an address", {Eth("0.0.0.0"), Wlan("0.0.0.0")}, 0, "0.0.0.0", none},
        };
        for (const auto& c : cases) {
            CWindowFixture fx(WindowOptions().WithAdapters(c.adapters));
            CZRDetectorDlg& w = *fx.w;
            QVERIFY2(Combo(w)->currentIndex() == c.current, c.what);
            QVERIFY2(Bound(w) == QLatin1String(c.bound), c.what);
            QVERIFY2(w.StatusText() == c.status, qPrintable(w.StatusText()));
            QVERIFY2(Stored().isEmpty(), c.what);
        }
        {
            CWindowFixture fx(WindowOptions().WithAdapters({Eth("0.0.0.0"), Wlan("0.0.0.0")}));
            CZRDetectorDlg& w = *fx.w;
            AdaptersBecome(w, {Eth("0.0.0.0"), Wlan("127.0.0.3")});
            QCOMPARE(Combo(w)->currentIndex(), 1);
            QCOMPARE(Bound(w), QStringLiteral("127.0.0.3"));
            QCOMPARE(w.StatusText(), QString());
            QCOMPARE(Stored(), QString()); // a choice of the program's, not the user's
        }
        // In Korean too.
        CWindowFixture ko(WindowOptions().WithAdapters({Eth("0.0.0.0")}).InLanguage(UiLanguage::Korean));
        QVERIFY2(
            ko.w->StatusText().startsWith(QStringLiteral("IPv4 주소가 있는 연결된 네트워크 어댑터가 없어")),
            qPrintable(ko.w->StatusText()));
    }

    // Started without any adapter: the first that comes is bound to, as at a start; what
    // the user stored is not replaced by it.
    void firstAdapterAfterAStartWithoutAny() {
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QStringLiteral("10.9.9.9"));
        CWindowFixture fx{WindowOptions()};
        CZRDetectorDlg& w = *fx.w;
        QVERIFY(w.StatusText().endsWith(QStringLiteral("no network adapter address")));
        AdaptersBecome(w, {Eth("127.0.0.2")});
        QCOMPARE(Combo(w)->currentIndex(), 0);
        QCOMPARE(Bound(w), QStringLiteral("127.0.0.2"));
        QCOMPARE(w.AdapterIp(), QStringLiteral("127.0.0.2"));
        QCOMPARE(Stored(), QStringLiteral("10.9.9.9"));
        QCOMPARE(w.StatusText(), QString()); // every port bound now
    }

    // The binding waits for the search under way and follows once it is done.
    void newAddressWaitsForThePendingSearch() {
        bool searchPendingAtRebind = true;
        CWindowFixture fx(WindowOptions().WithAdapters({Eth("127.0.0.2")}));
        CZRDetectorDlg& w = *fx.w;
        connect(&w.Engine(), &CEngine::bindFinished, &w, [&] { searchPendingAtRebind = w.SearchPending(); });
        w.OnBnClickedSearch();
        QVERIFY(w.SearchPending());
        AdaptersBecome(w, {Eth("127.0.0.4")});
        QCOMPARE(Entries(w), EntriesOf({Eth("127.0.0.4")}));
        QCOMPARE(Bound(w), QStringLiteral("127.0.0.2"));
        QTRY_COMPARE(Bound(w), QStringLiteral("127.0.0.4"));
        QVERIFY(!searchPendingAtRebind);
        QCOMPARE(Stored(), QStringLiteral("127.0.0.4"));
        QCOMPARE(Binds(fx.rec), 2);
    }

    // A save waits for the unit's answer to the search after it; the binding moves only
    // once the line has said whether the unit took the save.
    void newAddressWaitsForTheSave() {
        QString activityAtRebind;
        CUnitsFixture fx(Family::Ub);
        CZRDetectorDlg& w = *fx.w;
        fx.List({SavableUbUnit(0x4D5E, {10, 0, 0, 7}, PASSWORD)});
        fx.Select(0);
        connect(&w.Engine(), &CEngine::bindFinished, &w, [&] { activityAtRebind = w.ActivityText(); });
        w.controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0x0A000009);
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        QVERIFY(fx.Sent());
        AdaptersBecome(w, {{"loopback", "127.0.0.2", {}}});
        QCOMPARE(Bound(w), QStringLiteral("127.0.0.1"));
        QVERIFY(fx.peer.NextBroadcast(3000)); // the search the save waits for
        QCOMPARE(Bound(w), QStringLiteral("127.0.0.1"));
        fx.peer.Reply(SavableUbUnit(0x4D5E, {10, 0, 0, 9}, PASSWORD));
        QTRY_COMPARE(Bound(w), QStringLiteral("127.0.0.2"));
        QCOMPARE(activityAtRebind, QStringLiteral("00:1A:2B:3C:4D:5E now reports the new settings"));
    }

    // The user picking from the open drop-down list does not see it change under them; it
    // changes once closed. The keyboard focus stays where it was.
    void openDropDownIsLeftAlone() {
        CWindowFixture fx(WindowOptions().WithAdapters({Eth("127.0.0.2")}).Shown());
        CZRDetectorDlg& w = *fx.w;
        QVERIFY(fx.Active());
        QComboBox* combo = Combo(w);
        combo->setFocus();
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        AdaptersBecome(w, {Wlan("127.0.0.3"), Eth("127.0.0.2")});
        QCOMPARE(Entries(w), EntriesOf({Eth("127.0.0.2")}));
        combo->hidePopup();
        QTRY_COMPARE(Entries(w), EntriesOf({Wlan("127.0.0.3"), Eth("127.0.0.2")}));
        QCOMPARE(combo->currentIndex(), 1);
        // (The offscreen platform does not give the window the keyboard back from the popup.)
        QCOMPARE(w.focusWidget(), combo);

        // Focus in another control stays there too.
        QWidget* filter = w.control(IDC_FILTER);
        QVERIFY(filter);
        filter->setFocus();
        QCOMPARE(w.focusWidget(), filter);
        AdaptersBecome(w, {Eth("127.0.0.2")});
        QCOMPARE(Entries(w), EntriesOf({Eth("127.0.0.2")}));
        QCOMPARE(w.focusWidget(), filter);
    }
};

QTEST_MAIN(AdapterChangeTest)
#include "adapter_change_tests.moc"
