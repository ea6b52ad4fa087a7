// The status line at the bottom of the main window and what the program says in it.
#include "core/ub_records.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/controls/status_text.h"
#include "gui/dialogs/pass_template.h"
#include "gui/main_window/main_template.h"
#include "gui/main_window/main_window.h"
#include "gui/parts/activity_status.h"
#include "platform/adapter_query.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/string_table.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cerrno>
#include <cstring>

Q_DECLARE_METATYPE(orv::UiLanguage)
Q_DECLARE_METATYPE(orv::Family)

using namespace orv;
using namespace orvtest;

namespace {

// The widget the window built for the template's control at `index`.
QWidget* TemplateWidget(CZRDetectorDlg& w, int index) {
    const ControlSpec& ctl = MAIN_TEMPLATE.controls[static_cast<std::size_t>(index)];
    const QString name =
        ctl.id == ID_NONE ? QStringLiteral("item%1").arg(index) : QStringLiteral("ctl%1").arg(ctl.id);
    return w.findChild<QWidget*>(name);
}

const AdapterInfo LOOPBACK_ADAPTER{
    "Loopback test adapter", "127.0.0.1", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};

QString ErrorText(int error) {
    char buffer[256] = {};
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

// Holds a family's port on the loopback address, as another program would.
class CPortHolder {
public:
    explicit CPortHolder(Family f) { m_bound = m_sock.Open() && m_sock.Bind("127.0.0.1", Info(f).port); }
    bool Bound() const { return m_bound; }
    void Release() { m_sock.Close(); }

private:
    CUdpSocket m_sock;
    bool m_bound = false;
};

// Searches family f in the open window and checks that a unit's answer is listed.
bool ListsAUnit(CZRDetectorDlg& w, Family f) {
    CUnitPeer peer(f);
    w.SetCheck(FamilyButton(f), true);
    SearchNow(w);
    if (!peer.NextBroadcast())
        return false;
    peer.Reply(f == Family::Relay ? RelayInfo(0x01, {10, 0, 0, 1}, "unit")
                                  : DeviceFind(f, 0x0001, {10, 0, 0, 1}, "unit"));
    return QTest::qWaitFor([&] { return Rows(w.List()) == 1; });
}

const char* const PASSWORD = "pw";

// The activity part's text once it says `text`, or what it said last.
bool SaysSoon(CZRDetectorDlg& w, const QString& text) {
    return QTest::qWaitFor([&] { return w.ActivityText() == text; }, 3000);
}

} // namespace

class StatusTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.1); }
    void init() {
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());
        SetAdapterQueryOverride({});
    }

    void statusLineSitsBelowTheTemplateAndShowsText() {
        CZRDetectorDlg w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* bar = w.findChild<QStatusBar*>();
        QVERIFY(bar);
        // The template's controls keep their places; the line takes the room below them.
        const QRect templateRect = w.DialogUnitsToPixels(0, 0, MAIN_TEMPLATE.width, MAIN_TEMPLATE.height);
        for (int i = 0; i < static_cast<int>(MAIN_TEMPLATE.controls.size()); ++i) {
            const ControlSpec& ctl = MAIN_TEMPLATE.controls[static_cast<std::size_t>(i)];
            QWidget* widget = TemplateWidget(w, i);
            QVERIFY(widget);
            QCOMPARE(widget->pos(), w.DialogUnitsToPixels(ctl.x, ctl.y, ctl.w, ctl.h).topLeft());
            const QRect inWindow(widget->mapTo(&w, QPoint(0, 0)), widget->size());
            QVERIFY2(inWindow.bottom() < bar->geometry().top(), qPrintable(widget->objectName()));
        }
        QCOMPARE(bar->geometry().top(), templateRect.bottom() + 1);
        QCOMPARE(bar->geometry().left(), 0);
        QCOMPARE(bar->width(), templateRect.width());
        QVERIFY(bar->height() > 0);
        QCOMPARE(w.size(), QSize(templateRect.width(), templateRect.height() + bar->height()));

        QCOMPARE(w.StatusText(), QString());
        w.ShowStatus(QStringLiteral("Port 4714 could not be bound"));
        QCOMPARE(w.StatusText(), QStringLiteral("Port 4714 could not be bound"));
        w.ShowStatus(QStringLiteral("second text"));
        QCOMPARE(w.StatusText(), QStringLiteral("second text"));

        // What the user sees is the bar's label, shown with the window.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* notice = bar->findChild<QLabel*>(QStringLiteral("statusText"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("second text"));
        // The activity part shares the line.
        auto* activity = bar->findChild<QLabel*>(QStringLiteral("activityText"));
        QVERIFY(activity && activity->isVisible());
        QVERIFY(activity->geometry().right() <= notice->geometry().left());
        QVERIFY(w.rect().contains(bar->geometry()));
        w.hide();
    }

    // Every text of the string table on both halves of the line, at the window's width on a
    // 1280-pixel screen: a text that does not fit ends in "…" where it is cut, never past the
    // edge, and its tooltip and what a screen reader is told hold all of it.
    void noStatusTextIsCutUnseen_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::newRow("English") << UiLanguage::English;
        QTest::newRow("Korean") << UiLanguage::Korean;
    }
    void noStatusTextIsCutUnseen() {
        QFETCH(UiLanguage, language);
        SetUiLanguage(language);
        CZRDetectorDlg w;
        SetUiLanguage(UiLanguage::English);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int width = w.width();
        QVERIFY(width <= 1280);
        auto* activity = w.findChild<CStatusText*>(QStringLiteral("activityText"));
        auto* notice = w.findChild<CStatusText*>(QStringLiteral("statusText"));
        QVERIFY(activity && notice);
        int cut = 0;
        for (int id = STR_ABOUT_MENU; id <= MSG_INV_TOO_LONG; ++id) {
            QString text = LoadString(MessageId(id), language);
            if (text.isEmpty() || text.contains(QLatin1Char('\n')))
                continue; // no such entry, or a message box's
            // Arguments as long as real ones get: a file's path.
            text.replace(QRegularExpression(QStringLiteral("%\\d")),
                         QStringLiteral("/home/installer/site-7.json"));
            activity->SetText(text);
            w.ShowStatus(text);
            QCoreApplication::processEvents();
            for (CStatusText* line : {activity, notice}) {
                const QString what = QStringLiteral("%1 in %2: %3").arg(id).arg(line->objectName(), text);
                const QString shown = line->ShownText();
                QVERIFY2(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width(),
                         qPrintable(what));
                if (shown != text) {
                    ++cut;
                    QVERIFY2(shown.endsWith(QChar(0x2026)) && text.startsWith(shown.chopped(1)),
                             qPrintable(what));
                }
                QCOMPARE(line->toolTip(), text);
                QCOMPARE(line->accessibleName(), text);
                QCOMPARE(line->accessibleDescription(), text);
            }
            QCOMPARE(w.width(), width);
        }
        QVERIFY(cut > 0); // the long ones were there
        // With nothing to say, the activity line is named for what it is.
        w.ShowStatus(QString());
        activity->SetText(QString());
        QCOMPARE(activity->accessibleName(), LoadString(STR_ACTIVITY, language));
    }

    void statusLineIsAStatusBarToAssistiveTechnology_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("activityName");
        QTest::newRow("English") << UiLanguage::English << QStringLiteral("Status")
                                 << QStringLiteral("Activity");
        QTest::newRow("Korean") << UiLanguage::Korean << QStringLiteral("상태")
                                << QStringLiteral("진행 상태");
    }
    void statusLineIsAStatusBarToAssistiveTechnology() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, name);
        QFETCH(QString, activityName);
        SetUiLanguage(language);
        CZRDetectorDlg w;
        SetUiLanguage(UiLanguage::English);
        w.ShowStatus(QStringLiteral("a second copy cannot be prevented"));

        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
        QVERIFY(window);
        QAccessibleInterface* bar = nullptr;
        for (int i = 0; i < window->childCount(); ++i)
            if (window->child(i)->role() == QAccessible::StatusBar)
                bar = window->child(i);
        QVERIFY(bar);
        QCOMPARE(bar->text(QAccessible::Name), name);
        // The texts themselves are readable through the bar: what the window is doing (it
        // says nothing yet, so its name says what it is), then the notice.
        QCOMPARE(bar->childCount(), 2);
        QCOMPARE(bar->child(0)->text(QAccessible::Name), activityName);
        QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("a second copy cannot be prevented"));
    }

    void takenPortIsNamedAndTheOtherFamiliesKeepWorking_data() {
        QTest::addColumn<Family>("taken");
        for (Family f : ALL_FAMILIES)
            QTest::newRow(qPrintable(QString::number(Info(f).port))) << f;
    }
    void takenPortIsNamedAndTheOtherFamiliesKeepWorking() {
        QFETCH(Family, taken);
        CPortHolder holder(taken);
        QVERIFY(holder.Bound());
        CWindowFixture fx(WindowOptions().WithAdapters({LOOPBACK_ADAPTER}));
        QVERIFY(fx.initialised);
        CZRDetectorDlg& w = *fx.w;
        QCOMPARE(w.StatusText(), QStringLiteral("Port %1 could not be bound: %2")
                                     .arg(Info(taken).port)
                                     .arg(ErrorText(EADDRINUSE)));
        for (Family f : ALL_FAMILIES)
            if (f != taken)
                QVERIFY2(ListsAUnit(w, f), Info(f).receiverName);
    }

    void noAdapterNamesEveryPort_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("status");
        QTest::newRow("English")
            << UiLanguage::English
            << QStringLiteral("Ports 2057, 4714, 4724, 4734 could not be bound: no network adapter address");
        QTest::newRow("Korean") << UiLanguage::Korean
                                << QStringLiteral(
                                       "포트 2057, 4714, 4724, 4734을(를) 사용할 수 없습니다: 네트워크 "
                                       "어댑터 주소가 없습니다");
    }
    void noAdapterNamesEveryPort() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, status);
        CWindowFixture fx(WindowOptions().InLanguage(language));
        QCOMPARE(fx.w->StatusText(), status);
    }

    void portsFailingForDifferentReasonsAreNamedApart() {
        // One port taken by another program, and one socket that could not be made.
        CPortHolder holder(Family::Ub);
        QVERIFY(holder.Bound());
        CWindowFixture fx(WindowOptions().WithAdapters({LOOPBACK_ADAPTER}));
        QVERIFY(fx.initialised);
        CZRDetectorDlg& w = *fx.w;
        int calls = 0;
        SetSocketOpenFailureHook([&] { return calls++ == 3; }); // UB3's socket is not created
        w.RecreateSockets();
        SetSocketOpenFailureHook({});
        QCOMPARE(w.StatusText(),
                 QStringLiteral("Port 4714 could not be bound: %1; Port 4734 could not be bound: %2")
                     .arg(ErrorText(EADDRINUSE), ErrorText(EBADF)));
    }

    void bindingAgainClearsWhatTheLastBindSaid() {
        CPortHolder holder(Family::Ub2);
        QVERIFY(holder.Bound());
        CWindowFixture fx(WindowOptions().WithAdapters({LOOPBACK_ADAPTER}));
        QVERIFY(fx.initialised);
        CZRDetectorDlg& w = *fx.w;
        QVERIFY(w.StatusText().startsWith(QStringLiteral("Port 4724 could not be bound")));
        holder.Release();
        w.RecreateSockets();
        QCOMPARE(w.StatusText(), QString());
        QVERIFY(ListsAUnit(w, Family::Ub2));

        // Something else said since stays when a later bind succeeds.
        w.ShowStatus(QStringLiteral("something newer"));
        w.RecreateSockets();
        QCOMPARE(w.StatusText(), QStringLiteral("something newer"));
    }

    // Copy diagnostics: what support needs in one paste, never the access word.
    void diagnosticsNameAdapterSocketsAndCountsButNoSecret() {
        WriteProfileString(QStringLiteral("Registration"), QStringLiteral("AccessWord"),
                           QStringLiteral("w0rd-s3cret"));
        CUnitPeer peer(Family::Relay);
        CWindowFixture fx(WindowOptions().WithAdapters({LOOPBACK_ADAPTER}).WithStartupSearch());
        CZRDetectorDlg& w = *fx.w;
        QVERIFY(peer.NextBroadcast());
        peer.Reply(RelayInfo(0x01, {10, 0, 0, 1}, "unit"));
        QTRY_COMPARE(Rows(w.List()), 1);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), w.mapToGlobal(QPoint(5, 5)));
        QTimer::singleShot(0, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    if (a->text() == QStringLiteral("Copy diagnostics"))
                        a->trigger();
                menu->close();
            }
        });
        QApplication::sendEvent(&w, &event);
        const QString text = QApplication::clipboard()->text();
        WriteProfileString(QStringLiteral("Registration"), QStringLiteral("AccessWord"), QString());
        QVERIFY2(text.contains(QStringLiteral("Adapter chosen: 127.0.0.1; sockets bound to: 127.0.0.1\n")),
                 qPrintable(text));
        QVERIFY(text.contains(
            QStringLiteral("(port 2057): socket open, receiver running, 1 units, 0 with two answers\n")));
        QVERIFY(text.contains(QStringLiteral("Activity: 1 unit\n")));
        QVERIFY(!text.contains(QStringLiteral("w0rd-s3cret")));
        QCOMPARE(
            w.StatusText(),
            QStringLiteral("Diagnostics copied to the clipboard: paste them into your support request."));
    }

    // ---- hints while addresses are typed ----

    void addressHintsMarkTheFieldAndSayWhy_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed"); // the last octet
        QTest::addColumn<QString>("said");
        QTest::newRow("another unit's address") << int(IDC_IP) << "2"
                                                << "10.0.0.2 is already used by another listed unit";
        QTest::newRow("this PC's address") << int(IDC_IP) << "9"
                                           << "10.0.0.9 is this PC's own address";
        QTest::newRow("mask with gaps") << int(IDC_NETMASK) << "255"
                                        << "The mask 255.255.0.255 has gaps: its 1 bits must all come first";
        QTest::newRow("free address") << int(IDC_IP) << "77"
                                      << "";
    }
    void addressHintsMarkTheFieldAndSayWhy() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        CUnitsFixture fx(Family::Ub);
        CZRDetectorDlg& w = *fx.w;
        fx.List({SavableUbUnit(1, {10, 0, 0, 1}, PASSWORD), SavableUbUnit(2, {10, 0, 0, 2}, PASSWORD)});
        fx.Select(0);
        ShowActive(w);
        SetAdapterQueryOverride([] { return std::vector<AdapterInfo>{{"pc", "10.0.0.9", {}}}; });
        // 10.0.0.x/16 via 10.0.0.254; the mask case types the mask's last octet.
        w.controlAs<CIpAddressCtrl>(IDC_NETMASK)->SetAddress(0xFFFF0000);
        w.controlAs<CIpAddressCtrl>(IDC_GATEWAY)->SetAddress(0x0A0000FE);
        QLineEdit* last = w.controlAs<CIpAddressCtrl>(field)->OctetField(3);
        last->setFocus();
        last->selectAll();
        QTest::keyClicks(last, typed);
        SetAdapterQueryOverride({});
        auto* ctrl = w.controlAs<CIpAddressCtrl>(field);
        QCOMPARE(w.StatusText(), said);
        QCOMPARE(ctrl->toolTip(), said);
        QCOMPARE(last->accessibleDescription(), said);
        QCOMPARE(last->palette().color(QPalette::Base) != w.palette().color(QPalette::Base), !said.isEmpty());
        // Another unit shown: the marks go.
        fx.Select(1);
        QCOMPARE(ctrl->toolTip(), QString());
        QCOMPARE(w.StatusText(), QString());
    }

    // ---- what the window is doing ----

    void activityFollowsASearch_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("searching");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("two");
        QTest::newRow("English") << UiLanguage::English
                                 << QStringLiteral("Searching Orvanta PX RL on 127.0.0.1...")
                                 << QStringLiteral("1 unit") << QStringLiteral("2 units");
        QTest::newRow("Korean") << UiLanguage::Korean
                                << QStringLiteral("127.0.0.1에서 Orvanta PX™ 찾는 중...")
                                << QStringLiteral("장비 1대") << QStringLiteral("장비 2대");
    }
    void activityFollowsASearch() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, searching);
        QFETCH(QString, one);
        QFETCH(QString, two);
        CUnitPeer peer(Family::Ub);
        CWindowFixture fx(WindowOptions().WithAdapters({LOOPBACK_ADAPTER}).InLanguage(language));
        CZRDetectorDlg& w = *fx.w;
        QTest::mouseClick(w.control(IDC_FAMILY_UB), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(w.control(IDC_SEARCH), Qt::LeftButton);
        QCOMPARE(w.ActivityText(), searching);
        QVERIFY(peer.NextBroadcast());
        peer.Reply(SavableUbUnit(1, {10, 0, 0, 1}, PASSWORD));
        QVERIFY(SaysSoon(w, one));
        peer.Reply(SavableUbUnit(2, {10, 0, 0, 2}, PASSWORD));
        QVERIFY(SaysSoon(w, two));
        // Another family shown: its list is empty until searched, and so is the line (its
        // name still says what it is).
        QTest::mouseClick(w.control(IDC_FAMILY_UB2), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(w.ActivityText(), QString());
        auto* activity = w.findChild<QLabel*>(QStringLiteral("activityText"));
        QCOMPARE(activity->accessibleName(), LoadString(STR_ACTIVITY));
    }

    // The search a save waits for cannot run (the family's socket was closed meanwhile):
    // the line does not stay at "Looking for ... again" but says the unit was not found.
    void saveWhoseSearchCannotRunIsJudgedAtOnce() {
        CUnitsFixture fx(Family::Ub);
        CZRDetectorDlg& w = *fx.w;
        fx.List({SavableUbUnit(0x4D5E, {10, 0, 0, 7}, PASSWORD)});
        fx.Select(0);
        w.controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0x0A000009);
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        QVERIFY(fx.Sent());
        w.Engine().Shutdown(0);
        QVERIFY2(SaysSoon(w, QStringLiteral("00:1A:2B:3C:4D:5E did not answer after the save. Search "
                                            "again; if it stays missing, check the unit and its address.")),
                 qPrintable(w.ActivityText()));
    }

    // Datagrams the kernel dropped while a search's answers came make a notice: the list
    // may lack units. The receive thread is made to fall behind for sure: while the test
    // keeps the window's thread busy sending, the thread stops taking once 1024 events wait
    // for the window, and the socket holds only a few datagrams. Relay-server
    // acknowledgements nobody awaits are such events, and change nothing else.
    void answersLostDuringASearchAreANotice_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("notice"); // %1: how many
        QTest::newRow("English") << UiLanguage::English
                                 << QStringLiteral(
                                        "%1 answers to the Orvanta RL Server search were lost: this PC's "
                                        "receive buffer was full, so the list may lack units. Search again, "
                                        "or raise net.core.rmem_max (e.g. sysctl -w "
                                        "net.core.rmem_max=4194304).");
        QTest::newRow("Korean") << UiLanguage::Korean
                                << QStringLiteral(
                                       "Orvanta RL™ 서버 검색의 응답 %1개를 잃었습니다. 이 PC의 수신 버퍼가 "
                                       "가득 차서 목록에 빠진 장비가 있을 수 있습니다. 다시 검색하거나 "
                                       "net.core.rmem_max 를 늘리세요 (예: sysctl -w "
                                       "net.core.rmem_max=4194304).");
    }
    void answersLostDuringASearchAreANotice() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, notice);
        CUnitPeer peer(Family::Relay);
        CWindowFixture fx(WindowOptions().WithAdapters({LOOPBACK_ADAPTER}).InLanguage(language));
        CZRDetectorDlg& w = *fx.w;
        QVERIFY(SearchNow(w));
        QVERIFY(peer.NextBroadcast());
        QCOMPARE(w.StatusText(), QString());
        const int smallest = 1;
        QCOMPARE(::setsockopt(w.Engine().Socket(Family::Relay).Fd(), SOL_SOCKET, SO_RCVBUF, &smallest,
                              sizeof smallest),
                 0);
        constexpr int SENT = 1200;
        Bytes ack(21, 0);
        ack[0] = 0x02;
        ack[1] = 'S';
        ack[20] = 0x03;
        for (int i = 0; i < SENT; ++i)
            peer.Reply(ack);
        // Each acknowledgement taken is counted as ignored; every other one was lost.
        QTRY_COMPARE(w.StatusText(), notice.arg(SENT - w.Engine().IgnoredAcks()));
        QVERIFY(w.Engine().IgnoredAcks() < SENT - 100);
        QCOMPARE(Rows(w.List()), 0);
        // Read out as it changes, as every notice is.
        const auto* label = w.findChild<QLabel*>(QStringLiteral("statusText"));
        QVERIFY(label && label->isVisibleTo(&w));
        QCOMPARE(label->accessibleName(), w.StatusText());
        // It is about that search: the next one takes it away.
        QVERIFY(SearchNow(w));
        QCOMPARE(w.StatusText(), QString());
    }

    void noAnswerGivesTheUsualCauses() {
        CUnitPeer peer(Family::Ub2);
        CWindowFixture fx(WindowOptions().WithAdapters({LOOPBACK_ADAPTER}));
        CZRDetectorDlg& w = *fx.w;
        QTest::mouseClick(w.control(IDC_FAMILY_UB2), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(SearchNow(w));
        QCOMPARE(w.ActivityText(), QStringLiteral("0 units"));
        QVERIFY(
            SaysSoon(w, QStringLiteral("No unit answered on 127.0.0.1. Check that this adapter is on the "
                                       "units' network, that the units are on this segment, that no firewall "
                                       "drops UDP replies to port 4724, and that no VPN takes the traffic "
                                       "elsewhere.")));
        // An answer after the hint still counts.
        peer.Reply(UnitReply(Family::Ub2, 1));
        QVERIFY(SaysSoon(w, QStringLiteral("1 unit")));
    }

    // After a save the line counts down to the search that follows, then says whether the
    // unit answered it with what was sent; the unit's row is scrolled into view and the
    // panel stays empty.
    void saveIsConfirmedOnlyByTheUnitsNewAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("new settings")
            << "new" << QStringLiteral("00:1A:2B:3C:4D:5E now reports the new settings");
        QTest::newRow("old settings")
            << "old"
            << QStringLiteral(
                   "00:1A:2B:3C:4D:5E answered without the new settings (ip). Check the unit, then "
                   "save again.");
        QTest::newRow("no answer") << "none"
                                   << QStringLiteral(
                                          "00:1A:2B:3C:4D:5E did not answer after the save. Search "
                                          "again; if it stays missing, check the unit and its address.");
    }
    void saveIsConfirmedOnlyByTheUnitsNewAnswer() {
        QFETCH(QString, answer);
        QFETCH(QString, result);
        CUnitsFixture fx(Family::Ub);
        CZRDetectorDlg& w = *fx.w;
        std::vector<Bytes> units;
        for (std::uint16_t i = 1; i <= 40; ++i)
            units.push_back(SavableUbUnit(i, {10, 0, 1, static_cast<std::uint8_t>(i)}, PASSWORD));
        units.push_back(SavableUbUnit(0x4D5E, {10, 0, 0, 7}, PASSWORD));
        fx.List(units);
        fx.Select(40);
        w.List()->scrollToTop();
        w.controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0x0A000009);
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        fx.Save();
        QVERIFY(fx.Sent());
        QVERIFY(
            w.ActivityText().startsWith(QStringLiteral("Sent to 00:1A:2B:3C:4D:5E, waiting for the unit (")));
        // The search the save waits for; the others answer it as before.
        QVERIFY(fx.peer.NextBroadcast(3000));
        QCOMPARE(w.ActivityText(), QStringLiteral("Looking for 00:1A:2B:3C:4D:5E again..."));
        for (std::size_t i = 0; i + 1 < units.size(); ++i)
            fx.peer.Reply(units[i]);
        if (answer != QLatin1String("none"))
            fx.peer.Reply(SavableUbUnit(
                0x4D5E, {10, 0, 0, answer == QLatin1String("new") ? std::uint8_t(9) : std::uint8_t(7)},
                PASSWORD));
        QVERIFY2(SaysSoon(w, result), qPrintable(w.ActivityText()));
        QCOMPARE(w.SelectedRow(), -1);
        QCOMPARE(w.ControlText(IDC_MAC), QString());
        if (answer != QLatin1String("none")) {
            const int saved = Rows(w.List()) - 1;
            QCOMPARE(Cell(w.List(), saved, 2), QStringLiteral("00:1a:2b:3c:4d:5e"));
            QVERIFY(w.List()->viewport()->rect().intersects(RowRect(w.List(), saved)));
        }
        // Later answers do not replace the result.
        fx.peer.Reply(SavableUbUnit(0x0101, {10, 0, 2, 1}, PASSWORD));
        QTest::qWait(50);
        QCOMPARE(w.ActivityText(), result);
    }
};

QTEST_MAIN(StatusTest)
#include "status_tests.moc"
