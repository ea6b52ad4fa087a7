// Keyboard and screen reader, as Qt's accessibility layer reports them in-process: the roles
// and checked states of the radio buttons and what a drop-down list reports.
#include "app/control_ids.h"
#include "app/main_window.h"
#include "config/changepass_dlg.h"
#include "config/pass_dlg.h"
#include "controls/ip_address_ctrl.h"
#include "core/text_codec.h"
#include "core/ub_records.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "resources/changepass_template.h"
#include "resources/pass_template.h"
#include "test_support.h"

#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

using namespace orv;
using namespace orvtest;

Q_DECLARE_METATYPE(orv::UiLanguage)
Q_DECLARE_METATYPE(orv::Family)

namespace {

constexpr std::array<int, 7> RADIO_BUTTONS = {IDC_FAMILY_RELAY, IDC_FAMILY_UB,   IDC_FAMILY_UB2,
                                              IDC_FAMILY_UB3,   IDC_MODE_CLIENT, IDC_MODE_STANDALONE,
                                              IDC_MODE_SERVER};

QAccessibleInterface* Accessible(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

void ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The main window, shown and active, bound to loopback with no unit answering.
class CWindow {
public:
    explicit CWindow(UiLanguage language = UiLanguage::English) {
        SetUiLanguage(language);
        UseAdapters({{"loopback", "127.0.0.1", {}}, {"second", "127.0.0.2", {}}});
        w = std::make_unique<CZRDetectorDlg>();
        w->OnInitDialog();
        w->SearchTimer().stop();
        ShowActive(*w);
    }
    ~CWindow() { SetUiLanguage(UiLanguage::English); }
    void Click(int id) { QTest::mouseClick(w->control(id), Qt::LeftButton, {}, QPoint(5, 5)); }
    void Show(Family f, const Bytes& record) {
        w->Table(f).Store(record);
        w->RebuildList(f);
        w->List()->setCurrentItem(w->List()->topLevelItem(0));
    }

    CRecorder rec;
    std::unique_ptr<CZRDetectorDlg> w;
};

} // namespace

class A11yTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetSleepScale(0.02);
    }

    // ---- roles, states and values ----

    void radioButtonsReportTheirRoleAndCheck_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<int>>("checked");
        QTest::newRow("at start") << QList<int>{} << QList<int>{IDC_FAMILY_RELAY, IDC_MODE_CLIENT};
        QTest::newRow("UB") << QList<int>{IDC_FAMILY_UB} << QList<int>{IDC_FAMILY_UB, IDC_MODE_CLIENT};
        QTest::newRow("UB, server mode")
            << QList<int>{IDC_FAMILY_UB, IDC_MODE_SERVER} << QList<int>{IDC_FAMILY_UB, IDC_MODE_SERVER};
        // Clicking the checked family again runs its handler again: the panel is cleared.
        QTest::newRow("UB3 twice") << QList<int>{IDC_FAMILY_UB3, IDC_MODE_STANDALONE, IDC_FAMILY_UB3}
                                   << QList<int>{IDC_FAMILY_UB3, IDC_MODE_CLIENT};
        QTest::newRow("SMS, then relay")
            << QList<int>{IDC_FAMILY_UB2, IDC_FAMILY_RELAY} << QList<int>{IDC_FAMILY_RELAY, IDC_MODE_CLIENT};
    }
    void radioButtonsReportTheirRoleAndCheck() {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, checked);
        CWindow win;
        for (int id : clicks)
            win.Click(id);
        for (int id : RADIO_BUTTONS) {
            QAccessibleInterface* iface = Accessible(win.w->control(id));
            QVERIFY(iface);
            QCOMPARE(iface->role(), QAccessible::RadioButton);
            QVERIFY(iface->state().checkable);
            QCOMPARE(bool(iface->state().checked), checked.contains(id));
        }
        QCOMPARE(Accessible(win.w->control(IDC_DHCP))->role(), QAccessible::CheckBox);
    }

    // A screen reader's toggle action is a click: the handlers run as for the mouse.
    void screenReaderToggleClicks() {
        CWindow win;
        QAccessibleActionInterface* ub = Accessible(win.w->control(IDC_FAMILY_UB))->actionInterface();
        QVERIFY(ub);
        QVERIFY(ub->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        ub->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(win.w->IsChecked(IDC_FAMILY_UB));
        QVERIFY(!win.w->IsChecked(IDC_FAMILY_RELAY));
        QVERIFY(win.w->IsControlShown(IDC_MODE_SERVER)); // the UB handler ran
        QVERIFY(win.w->IsControlEnabled(IDC_RELAY1));

        Accessible(win.w->control(IDC_MODE_SERVER))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(win.w->IsChecked(IDC_MODE_SERVER));
        QVERIFY(!win.w->IsControlEnabled(IDC_RELAY1));
        QCOMPARE(win.w->ControlText(IDC_RELAY1_LABEL), QStringLiteral("Server Address"));

        // The checked family again: its handler runs again and clears the panel.
        ub->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(win.w->IsChecked(IDC_FAMILY_UB));
        QVERIFY(win.w->IsChecked(IDC_MODE_CLIENT));

        // A check box toggled the same way runs its handler: DHCP disables the addresses.
        Accessible(win.w->control(IDC_DHCP))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(win.w->IsChecked(IDC_DHCP));
        QVERIFY(!win.w->IsControlEnabled(IDC_IP));
    }

    // A drop-down list is named by its label; what it shows is its value.
    void dropListNameIsNotItsValue() {
        CWindow win;
        auto* adapters = win.w->controlAs<QComboBox>(IDC_ADAPTER);
        QVERIFY(!adapters->currentText().isEmpty());
        QAccessibleInterface* iface = Accessible(adapters);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Network Adapter"));
        QCOMPARE(iface->text(QAccessible::Value), adapters->currentText());
        QCOMPARE(Accessible(win.w->control(IDC_AP_AUTH))->text(QAccessible::Value), QStringLiteral("NONE"));
        // Its drop-down part is its child, as for Qt's own drop-down lists.
        QCOMPARE(iface->childCount(), 1);
        QCOMPARE(iface->child(0)->object(), adapters->view());
        QCOMPARE(iface->child(0)->parent()->object(), adapters);
    }
};

QTEST_MAIN(A11yTest)
#include "a11y_tests.moc"
