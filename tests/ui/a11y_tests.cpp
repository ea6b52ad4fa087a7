// Keyboard and screen reader, as Qt's accessibility layer reports them in-process: the roles
// and checked states of the radio buttons, the names of fields, octets, drop-down lists and
// column headers in both languages, names that follow their labels, the chosen entry of a
// drop-down list as its selected item and its text, the Tab chain walked with real key presses,
// the focus after Save, the list's grid lines and the adapter list's item height. tests/a11y checks the same
// through AT-SPI, as a screen reader meets them.
#include "core/text_codec.h"
#include "core/ub_records.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/dialogs/changepass_dlg.h"
#include "gui/dialogs/changepass_template.h"
#include "gui/dialogs/pass_dlg.h"
#include "gui/dialogs/pass_template.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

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

QString NameOf(QWidget* w) {
    QAccessibleInterface* iface = Accessible(w);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

// "1003.2" for the second octet of 1003, "1000" for a control, from the builder's object names.
QString Key(const QWidget* w) {
    if (!w)
        return QStringLiteral("<no focus>");
    if (w->objectName().startsWith(QLatin1String("octet")))
        return Key(w->parentWidget()) + QLatin1Char('.') +
               QString::number(w->objectName().mid(5).toInt() + 1);
    return w->objectName().startsWith(QLatin1String("ctl")) ? w->objectName().mid(3) : w->objectName();
}

// Presses Tab (or Shift+Tab) from `start` until the focus comes back to it; the keys met.
QStringList WalkTab(QWidget* start, bool backwards = false) {
    start->setFocus(Qt::TabFocusReason);
    QStringList keys{Key(QApplication::focusWidget())};
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* focus = QApplication::focusWidget();
        if (focus == start)
            return keys;
        keys << Key(focus);
    }
    keys << QStringLiteral("<no way back>");
    return keys;
}

QStringList Octets(std::initializer_list<int> ids) {
    QStringList keys;
    for (int id : ids)
        for (int i = 1; i <= 4; ++i)
            keys << QStringLiteral("%1.%2").arg(id).arg(i);
    return keys;
}

QStringList Keys(std::initializer_list<int> ids) {
    QStringList keys;
    for (int id : ids)
        keys << QString::number(id);
    return keys;
}

// The main window, shown and active, bound to loopback with no unit answering.
class CWindow : public CWindowFixture {
public:
    explicit CWindow(UiLanguage language = UiLanguage::English)
        : CWindowFixture(WindowOptions()
                             .WithAdapters({{"loopback", "127.0.0.1", {}}, {"second", "127.0.0.2", {}}})
                             .InLanguage(language)
                             .Shown()) {
        QVERIFY(Active());
    }
    void Click(int id) { QTest::mouseClick(w->control(id), Qt::LeftButton, {}, QPoint(5, 5)); }
    void Show(Family f, const Bytes& record) {
        w->Engine().StoreReply(f, record);
        w->RebuildList(f);
        SetCurrentRow(w->List(), 0);
    }
};

Bytes UbWithMode(Family f, std::uint8_t mode) {
    Bytes r = DeviceFind(f, 0x4d5e, {192, 168, 0, 10}, "Door");
    r[ub::MODE] = mode;
    return r;
}

// The chosen entry of `combo` as a screen reader finds it: the drop-down list's text, and the
// selection of the list that drops down (also while it is closed), which its items report as
// their selected state. Both must be the chosen entry; nothing is selected when none is chosen.
void VerifyChoiceReported(QComboBox* combo) {
    QAccessibleInterface* iface = Accessible(combo);
    QVERIFY(iface);
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), combo->currentText());
    QList<int> rows;
    for (const QModelIndex& index : combo->view()->selectionModel()->selectedIndexes())
        rows << index.row();
    QCOMPARE(rows, combo->currentIndex() < 0 ? QList<int>{} : QList<int>{combo->currentIndex()});
}

// The names of the items of the list that drops down that say they are selected. Qt's items keep
// their model index from their first use: valid only while the list is not filled anew (with a
// screen reader attached Qt renews them, here it cannot).
QStringList SelectedItems(QComboBox* combo) {
    QAccessibleTableInterface* table = Accessible(combo)->child(0)->tableInterface();
    QStringList selected;
    for (int row = 0; table && row < table->rowCount(); ++row)
        if (QAccessibleInterface* item = table->cellAt(row, 0); item && item->state().selected)
            selected << item->text(QAccessible::Name);
    return selected;
}

} // namespace

class A11yTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.02); }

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

    // ---- the chosen entry of a drop-down list ----

    // The chosen entry is the selected item of the list that drops down, open or closed, and the
    // drop-down list's text, whichever way it was chosen, while its name stays its label. Escape
    // leaves the entry highlighted in the open list unchosen and unselected.
    void dropListChoiceIsSelectedAndRead_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("how"); // "Next": the key to the neighbouring entry
        QTest::addColumn<bool>("chooses");
        const std::pair<int, const char*> lists[] = {
            {IDC_ADAPTER, "Network Adapter"}, {IDC_AP_AUTH, "AP Auth type"}, {IDC_STA_AUTH, "STA Auth type"}};
        for (const auto& [id, label] : lists) {
            QTest::addRow("%s: in code", label) << id << label << "code" << true;
            QTest::addRow("%s: Next, list closed", label) << id << label << "Next" << true;
            QTest::addRow("%s: Alt+Down, Next, Enter", label) << id << label << "Alt+Down Next Enter" << true;
            QTest::addRow("%s: Alt+Down, Next, Escape", label)
                << id << label << "Alt+Down Next Escape" << false;
        }
    }
    void dropListChoiceIsSelectedAndRead() {
        QFETCH(int, id);
        QFETCH(QString, label);
        QFETCH(QString, how);
        QFETCH(bool, chooses);
        CWindow win;
        win.Click(IDC_FAMILY_UB3); // the Wi-Fi block, with its auth lists, can be used
        auto* combo = win.w->controlAs<QComboBox>(id);
        QVERIFY(combo->isEnabled());
        QVERIFY(combo->count() >= 2);
        QVERIFY(combo->currentIndex() >= 0);
        VerifyChoiceReported(combo);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(SelectedItems(combo), QStringList{combo->currentText()});

        // The entry next to the chosen one, and the key that goes there.
        const bool up = combo->currentIndex() > 0;
        const QString before = combo->currentText();
        const QString next = combo->itemText(combo->currentIndex() + (up ? -1 : 1));
        if (how == QLatin1String("code")) {
            combo->setCurrentIndex(combo->findText(next));
        } else {
            combo->setFocus(Qt::TabFocusReason);
            for (const QString& key : how.split(QLatin1Char(' '))) {
                if (key == QLatin1String("Alt+Down")) {
                    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
                    QTRY_VERIFY(combo->view()->isVisible());
                    continue;
                }
                const Qt::Key k = key == QLatin1String("Next")    ? (up ? Qt::Key_Up : Qt::Key_Down)
                                  : key == QLatin1String("Enter") ? Qt::Key_Return
                                                                  : Qt::Key_Escape;
                QTest::keyClick(combo->view()->isVisible() ? static_cast<QWidget*>(combo->view()) : combo, k);
            }
            QTRY_VERIFY(!combo->view()->isVisible());
            QCoreApplication::processEvents(); // the list closed: its selection follows next
        }
        QCOMPARE(combo->currentText(), chooses ? next : before);
        VerifyChoiceReported(combo);
        if (id != IDC_ADAPTER) // choosing an adapter fills the adapter list anew
            QCOMPARE(SelectedItems(combo), QStringList{combo->currentText()});
        QCOMPARE(NameOf(combo), label);
    }

    // A list filled anew selects its new choice, or nothing when nothing is chosen.
    void dropListRefilledSelectsItsChoice() {
        CWindow win;
        auto* types = win.w->controlAs<QComboBox>(IDC_REG_TYPE);
        types->setCurrentIndex(1);
        VerifyChoiceReported(types);
        win.Click(IDC_FAMILY_UB2); // its registration types, none chosen
        QCOMPARE(types->currentIndex(), -1);
        QVERIFY(types->count() > 0);
        VerifyChoiceReported(types);
        types->setCurrentIndex(0);
        VerifyChoiceReported(types);

        auto* auth = win.w->controlAs<QComboBox>(IDC_AP_AUTH);
        auth->clear();
        VerifyChoiceReported(auth);
        auth->addItems({QStringLiteral("WPA2"), QStringLiteral("WPA")}); // the first is chosen
        QCOMPARE(auth->currentText(), QStringLiteral("WPA2"));
        VerifyChoiceReported(auth);
        auth->removeItem(0);
        QCOMPARE(auth->currentText(), QStringLiteral("WPA"));
        VerifyChoiceReported(auth);
    }

    // ---- names ----

    void namesFollowTheirLabels_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("name");
        const auto E = UiLanguage::English, K = UiLanguage::Korean;
        QTest::newRow("at start") << E << QList<int>{} << "Orvanta RL 1";
        QTest::newRow("UB") << E << QList<int>{IDC_FAMILY_UB} << "Orvanta RL Address";
        QTest::newRow("UB, standalone")
            << E << QList<int>{IDC_FAMILY_UB, IDC_MODE_STANDALONE} << "Target Server";
        QTest::newRow("UB, server") << E << QList<int>{IDC_FAMILY_UB, IDC_MODE_SERVER} << "Server Address";
        QTest::newRow("UB3, server, client")
            << E << QList<int>{IDC_FAMILY_UB3, IDC_MODE_SERVER, IDC_MODE_CLIENT} << "Orvanta RL Address";
        QTest::newRow("SMS") << E << QList<int>{IDC_FAMILY_UB2} << "Orvanta RL Address";
        QTest::newRow("Korean, at start") << K << QList<int>{} << "Orvanta RL주소1";
        QTest::newRow("Korean, UB") << K << QList<int>{IDC_FAMILY_UB} << "Orvanta RL주소";
        QTest::newRow("Korean, standalone")
            << K << QList<int>{IDC_FAMILY_UB, IDC_MODE_STANDALONE} << "Target Server";
        QTest::newRow("Korean, server") << K << QList<int>{IDC_FAMILY_UB3, IDC_MODE_SERVER} << "서버주소";
    }
    void namesFollowTheirLabels() {
        QFETCH(UiLanguage, language);
        QFETCH(QList<int>, clicks);
        QFETCH(QString, name);
        CWindow win(language);
        for (int id : clicks)
            win.Click(id);
        QCOMPARE(win.w->ControlText(IDC_RELAY1_LABEL), name);
        QCOMPARE(NameOf(win.w->control(IDC_RELAY1_LABEL)), name);
        QCOMPARE(NameOf(win.w->control(IDC_RELAY1)), name);
    }

    // A reply's fill relabels the field as the buttons do.
    void fillRenamesTheRelayAddress() {
        CWindow win;
        win.Click(IDC_FAMILY_UB);
        win.Show(Family::Ub, UbWithMode(Family::Ub, 1));
        QCOMPARE(NameOf(win.w->control(IDC_RELAY1)), QStringLiteral("Target Server"));
    }

    void fieldsOctetsAndListsAreNamed_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("octet"); // 0: the control itself
        QTest::addColumn<QString>("name");
        const auto E = UiLanguage::English, K = UiLanguage::Korean;
        QTest::newRow("ip octet 1") << E << int(IDC_IP) << 1 << "IP Address, octet 1";
        QTest::newRow("mask octet 4") << E << int(IDC_NETMASK) << 4 << "Subnet Mask, octet 4";
        QTest::newRow("gateway octet 2") << E << int(IDC_GATEWAY) << 2 << "Gateway, octet 2";
        QTest::newRow("sta ip octet 3") << E << int(IDC_STA_IP) << 3 << "STA IP Address, octet 3";
        QTest::newRow("sta gateway octet 1") << E << int(IDC_STA_GATEWAY) << 1 << "STA Gateway, octet 1";
        QTest::newRow("adapter list") << E << int(IDC_ADAPTER) << 0 << "Network Adapter";
        QTest::newRow("ap auth") << E << int(IDC_AP_AUTH) << 0 << "AP Auth type";
        QTest::newRow("sta auth") << E << int(IDC_STA_AUTH) << 0 << "STA Auth type";
        QTest::newRow("port") << E << int(IDC_PORT) << 0 << "Port";
        QTest::newRow("sta mac") << E << int(IDC_STA_MAC) << 0 << "STA MAC Address";
        QTest::newRow("sta dhcp") << E << int(IDC_STA_DHCP) << 0 << "STA DHCP";
        QTest::newRow("list") << E << int(IDC_LIST) << 0 << "Devices";
        QTest::newRow("Korean ip octet 1") << K << int(IDC_IP) << 1 << "IP Address, 1번째 칸";
        QTest::newRow("Korean sta mask octet 2")
            << K << int(IDC_STA_NETMASK) << 2 << "STA Subnet Mask, 2번째 칸";
        QTest::newRow("Korean port") << K << int(IDC_PORT) << 0 << "포트";
        QTest::newRow("Korean company id") << K << int(IDC_COMPANY_ID) << 0 << "회사ID";
        QTest::newRow("Korean relay family") << K << int(IDC_FAMILY_RELAY) << 0 << "Orvanta RL™ 서버";
        QTest::newRow("Korean dhcp") << K << int(IDC_DHCP) << 0 << "DHCP 사용";
        QTest::newRow("Korean sta dhcp") << K << int(IDC_STA_DHCP) << 0 << "STA DHCP 사용";
        QTest::newRow("Korean list") << K << int(IDC_LIST) << 0 << "장비 목록";
        QTest::newRow("Korean sta auth") << K << int(IDC_STA_AUTH) << 0 << "STA Auth type";
    }
    void fieldsOctetsAndListsAreNamed() {
        QFETCH(UiLanguage, language);
        QFETCH(int, id);
        QFETCH(int, octet);
        QFETCH(QString, name);
        CWindow win(language);
        QWidget* w = win.w->control(id);
        if (octet > 0)
            w = win.w->controlAs<CIpAddressCtrl>(id)->OctetField(octet - 1);
        QCOMPARE(NameOf(w), name);
    }

    void columnHeadersAreUnique() {
        CWindow win;
        QTreeView* list = win.w->List();
        QAccessibleInterface* iface = Accessible(list);
        QStringList spoken;
        for (int c = 0; c < list->model()->columnCount(); ++c) {
            QAccessibleInterface* header = iface->child(c);
            QVERIFY(header);
            QCOMPARE(header->role(), QAccessible::ColumnHeader);
            spoken << header->text(QAccessible::Name);
        }
        QCOMPARE(spoken, (QStringList{"N0", "Name", "Mac", "IP", "Netmask", "Gateway", "DHCP", "STA Mac",
                                      "STA IP", "STA Netmask", "STA Gateway", "STA DHCP"}));
        // What the user sees does not change.
        QCOMPARE(list->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Mac"));
        QCOMPARE(list->model()->headerData(11, Qt::Horizontal).toString(), QStringLiteral("DHCP"));
    }

    // ---- the small dialogs ----

    void passwordPromptOrderAndNames_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::newRow("English") << UiLanguage::English;
        QTest::newRow("Korean") << UiLanguage::Korean;
    }
    void passwordPromptOrderAndNames() {
        QFETCH(UiLanguage, language);
        SetUiLanguage(language);
        CPassDlg dlg;
        dlg.SetDevicePassword(QStringLiteral("pw"));
        ShowActive(dlg);
        QTRY_COMPARE(QApplication::focusWidget(), dlg.control(IDC_PASS_PASSWORD));
        QCOMPARE(WalkTab(dlg.control(IDC_PASS_PASSWORD)),
                 Keys({IDC_PASS_PASSWORD, IDC_PASS_OK, IDC_PASS_CANCEL}));
        QCOMPARE(NameOf(dlg.control(IDC_PASS_PASSWORD)), QStringLiteral("Password"));
        QCOMPARE(NameOf(dlg.control(IDC_PASS_ID)), QStringLiteral("ID"));
        dlg.reject();
        SetUiLanguage(UiLanguage::English);
    }

    void changePasswordOrderAndNames_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("English") << UiLanguage::English
                                 << QStringList{"Current Password", "New Password", "Retype New Password",
                                                "Change Password", "Close"};
        QTest::newRow("Korean") << UiLanguage::Korean
                                << QStringList{"현재 비밀번호", "새 비밀번호", "새 비밀번호 확인",
                                               "적용 및 저장", "닫   기"};
    }
    void changePasswordOrderAndNames() {
        QFETCH(UiLanguage, language);
        QFETCH(QStringList, names);
        SetUiLanguage(language);
        const CTextCodec codec("CP1252");
        CChangepassDlg dlg(codec);
        ShowActive(dlg);
        const QList<int> order{IDC_CHPASS_CURRENT, IDC_CHPASS_NEW, IDC_CHPASS_RETYPE, IDC_CHPASS_APPLY,
                               IDC_CHPASS_CLOSE};
        QCOMPARE(WalkTab(dlg.control(IDC_CHPASS_CURRENT)),
                 Keys({IDC_CHPASS_CURRENT, IDC_CHPASS_NEW, IDC_CHPASS_RETYPE, IDC_CHPASS_APPLY,
                       IDC_CHPASS_CLOSE}));
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(NameOf(dlg.control(order[i])), names[i]);
        dlg.reject();
        SetUiLanguage(UiLanguage::English);
    }
    // ---- the Tab chain ----

    void tabReachesEveryControlInReadingOrder_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<int>("family"); // the family button clicked, 0 for none
        QTest::addColumn<QStringList>("chain");
        const QStringList relay = Keys({IDC_ADAPTER, IDC_SEARCH, IDC_FAMILY_RELAY, IDC_FILTER, IDC_LIST}) +
                                  Octets({IDC_IP, IDC_NETMASK, IDC_GATEWAY}) +
                                  Keys({IDC_MAC, IDC_DHCP, IDC_STA_MAC, IDC_SAVE_SETTING, IDC_CLOSE});
        // UB3: the relay block, the mode group at its checked button, the whole Wi-Fi block.
        const QStringList ub3 =
            Keys({IDC_ADAPTER, IDC_SEARCH, IDC_FAMILY_UB3, IDC_FILTER, IDC_LIST, IDC_RELAY1, IDC_PORT,
                  IDC_MODE_CLIENT}) +
            Octets({IDC_IP, IDC_NETMASK, IDC_GATEWAY}) +
            Keys({IDC_MAC, IDC_NAME, IDC_DHCP, IDC_AP_MODE, IDC_AP_SSID, IDC_AP_AUTH, IDC_AP_PASSWORD,
                  IDC_STA_MODE, IDC_STA_SSID, IDC_STA_AUTH, IDC_STA_PASSWORD}) +
            Octets({IDC_STA_IP, IDC_STA_NETMASK, IDC_STA_GATEWAY}) +
            Keys({IDC_STA_MAC, IDC_STA_DHCP, IDC_CHANGE_PASSWORD, IDC_SAVE_SETTING, IDC_CLOSE});
        const QStringList sms =
            Keys({IDC_ADAPTER, IDC_SEARCH, IDC_FAMILY_UB2, IDC_FILTER, IDC_LIST, IDC_RELAY1, IDC_PORT,
                  IDC_RELAY2}) +
            Octets({IDC_IP, IDC_NETMASK, IDC_GATEWAY}) +
            Keys({IDC_MAC, IDC_DHCP, IDC_STA_MAC, IDC_CHANGE_PASSWORD, IDC_SAVE_SETTING, IDC_CLOSE});
        for (UiLanguage language : {UiLanguage::English, UiLanguage::Korean}) {
            const char* tag = language == UiLanguage::English ? "English" : "Korean";
            QTest::addRow("%s, relay server", tag) << language << 0 << relay;
            QTest::addRow("%s, UB3", tag) << language << int(IDC_FAMILY_UB3) << ub3;
            QTest::addRow("%s, SMS", tag) << language << int(IDC_FAMILY_UB2) << sms;
        }
    }
    void tabReachesEveryControlInReadingOrder() {
        QFETCH(UiLanguage, language);
        QFETCH(int, family);
        QFETCH(QStringList, chain);
        CWindow win(language);
        if (family)
            win.Click(family);
        QWidget* first = win.w->control(IDC_ADAPTER);
        QCOMPARE(WalkTab(first), chain);
        // Shift+Tab walks the same chain the other way.
        QStringList back = chain.mid(1);
        std::reverse(back.begin(), back.end());
        back.prepend(chain.first());
        QCOMPARE(WalkTab(first, true), back);
    }

    // Tab enters a radio group at its checked button, also when a reply checked it.
    void tabEntersModeGroupAtTheCheckedMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("stop");
        QTest::newRow("client") << 0 << int(IDC_MODE_CLIENT);
        QTest::newRow("standalone") << 1 << int(IDC_MODE_STANDALONE);
        QTest::newRow("server") << 2 << int(IDC_MODE_SERVER);
    }
    void tabEntersModeGroupAtTheCheckedMode() {
        QFETCH(int, mode);
        QFETCH(int, stop);
        CWindow win;
        win.Click(IDC_FAMILY_UB);
        win.Show(Family::Ub, UbWithMode(Family::Ub, static_cast<std::uint8_t>(mode)));
        QVERIFY(win.w->IsChecked(stop));
        const QStringList chain = WalkTab(win.w->control(IDC_LIST));
        QVERIFY2(chain.contains(QString::number(stop)), qPrintable(chain.join(' ')));
        for (int other : {IDC_MODE_CLIENT, IDC_MODE_STANDALONE, IDC_MODE_SERVER})
            if (other != stop)
                QVERIFY2(!chain.contains(QString::number(other)), qPrintable(chain.join(' ')));
        // The arrows move inside the group and choose the mode, as a click does.
        win.w->control(stop)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(win.w->control(stop), stop == IDC_MODE_SERVER ? Qt::Key_Up : Qt::Key_Down);
        const int next = stop == IDC_MODE_SERVER ? IDC_MODE_STANDALONE : stop + 1;
        QVERIFY(win.w->IsChecked(next));
        QCOMPARE(QApplication::focusWidget(), win.w->control(next));
        QCOMPARE(win.w->ControlText(IDC_RELAY1_LABEL), next == IDC_MODE_STANDALONE
                                                           ? QStringLiteral("Target Server")
                                                           : QStringLiteral("Server Address"));
    }

    // ---- the focus after Save ----

    void focusReturnsToSaveWhenItIsEnabledAgain_data() {
        QTest::addColumn<bool>("moveOn");
        QTest::newRow("focus left alone") << false;
        QTest::newRow("user moved on") << true;
    }
    void focusReturnsToSaveWhenItIsEnabledAgain() {
        QFETCH(bool, moveOn);
        CUnitPeer unit(Family::Relay);
        QVERIFY(unit.Bound());
        CWindow win;
        win.Show(Family::Relay, RelayInfo(0x5E, {192, 168, 0, 10}, "unit"));
        win.w->controlAs<CIpAddressCtrl>(IDC_IP)->SetAddress(0x0A010203);
        QWidget* save = win.w->control(IDC_SAVE_SETTING);
        save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(save, Qt::Key_Space); // Save Setting from the keyboard
        QVERIFY(unit.NextBroadcast(1000));
        QVERIFY(!save->isEnabled());
        QVERIFY(win.w->SearchTimer().isActive());
        QVERIFY(QApplication::focusWidget() != save);
        QWidget* elsewhere = win.w->control(IDC_DHCP);
        if (moveOn)
            elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(save->isEnabled()); // the timer's search
        QCOMPARE(QApplication::focusWidget(), moveOn ? elsewhere : save);
    }

    // ---- what the lists look like ----

    void adapterListItemsAre15PixelsHigh() {
        CWindow win;
        auto* adapters = win.w->controlAs<QComboBox>(IDC_ADAPTER);
        QCOMPARE(adapters->count(), 2);
        for (int pass = 0; pass < 2; ++pass) { // at start, then after picking another adapter
            for (int row = 0; row < adapters->count(); ++row)
                QCOMPARE(adapters->view()->sizeHintForRow(row), 15);
            adapters->setCurrentIndex(1);
            win.w->OnCbnSelchangeAdapter();
        }
        adapters->showPopup();
        QTRY_VERIFY(adapters->view()->isVisible());
        QCOMPARE(adapters->view()->visualRect(adapters->model()->index(1, 0)).height(), 15);
        adapters->hidePopup();
    }

    void listDrawsGridLines() {
        CWindow win;
        win.Show(Family::Relay, RelayInfo(0x5E, {192, 168, 0, 10}, "unit"));
        win.w->List()->clearSelection();
        win.w->List()->setCurrentIndex({});
        QTreeView* list = win.w->List();
        const QImage image = list->viewport()->grab().toImage();
        const QRect row = RowRect(list, 0);
        // Right of the "0" in column DHCP the cell is empty.
        const int blank = list->columnViewportPosition(6) + list->columnWidth(6) - 10;
        QVERIFY(blank < image.width());
        const QColor background = image.pixelColor(blank, row.center().y());
        // A line between two columns, and one under the row.
        const QPoint between(list->columnViewportPosition(6) - 1, row.center().y());
        const QPoint under(blank, row.bottom());
        QVERIFY2(image.pixelColor(between) != background, qPrintable(image.pixelColor(between).name()));
        QVERIFY2(image.pixelColor(under) != background, qPrintable(image.pixelColor(under).name()));
        QCOMPARE(image.pixelColor(between), image.pixelColor(under));
    }
};

QTEST_MAIN(A11yTest)
#include "a11y_tests.moc"
