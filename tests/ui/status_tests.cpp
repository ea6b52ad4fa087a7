// The status line at the bottom of the main window and what the program says in it.
#include "gui/main_template.h"
#include "gui/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QAccessible>
#include <QLabel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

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
    return w.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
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
    w.SetCheck(Info(f).buttonId, true);
    SearchNow(w);
    if (!peer.NextBroadcast())
        return false;
    peer.Reply(f == Family::Relay ? RelayInfo(0x01, {10, 0, 0, 1}, "unit")
                                  : DeviceFind(f, 0x0001, {10, 0, 0, 1}, "unit"));
    return QTest::qWaitFor([&] { return w.List()->topLevelItemCount() == 1; });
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
        auto* bar = w.findChild<QStatusBar*>();
        QVERIFY(bar);
        // The template's controls keep their places; the line takes the room below them.
        const QRect templateRect = w.DialogUnitsToPixels(0, 0, MAIN_TEMPLATE.width, MAIN_TEMPLATE.height);
        for (int i = 0; i < static_cast<int>(MAIN_TEMPLATE.controls.size()); ++i) {
            const ControlSpec& ctl = MAIN_TEMPLATE.controls[static_cast<std::size_t>(i)];
            QWidget* widget = TemplateWidget(w, i);
            QVERIFY(widget);
            QCOMPARE(widget->pos(), w.DialogUnitsToPixels(ctl.x, ctl.y, ctl.w, ctl.h).topLeft());
            QVERIFY2(widget->geometry().bottom() < bar->geometry().top(), qPrintable(widget->objectName()));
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
        const auto labels = bar->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QVERIFY(labels[0]->isVisible());
        QCOMPARE(labels[0]->text(), QStringLiteral("second text"));
        QVERIFY(w.rect().contains(bar->geometry()));
        w.hide();
    }

    void statusLineIsAStatusBarToAssistiveTechnology_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << UiLanguage::English << QStringLiteral("Status");
        QTest::newRow("Korean") << UiLanguage::Korean << QStringLiteral("상태");
    }
    void statusLineIsAStatusBarToAssistiveTechnology() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, name);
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
        // The text itself is readable through the bar.
        QCOMPARE(bar->childCount(), 1);
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("a second copy cannot be prevented"));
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
};

QTEST_MAIN(StatusTest)
#include "status_tests.moc"
