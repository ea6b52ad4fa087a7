// The window shell: templates built into widgets, the Enter and Escape keys, radio groups,
// the IPv4 address field, the string table and the About box.
#include "gui/base/dialog_base.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/dialogs/about_dlg.h"
#include "gui/dialogs/about_template.h"
#include "gui/main_window/main_template.h"
#include "platform/string_table.h"
#include "platform/ui_language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

using namespace orv;

// Builds dialogs from their templates, drives them with QtTest key presses and mouse clicks, and
// compares the resulting widgets with the template tables and with literal expected values. Tests
// keep their dialogs and controls on the stack, so no widget state passes from one to the next.
// What they do share is the interface language: init() resets it, and a test that varies it sets
// it before constructing the dialog whose texts it reads. Tests that need focus or mouse input
// first show the dialog and wait until it is exposed. The metatype declarations let the two enums
// travel as columns of test data.
Q_DECLARE_METATYPE(orv::CtlKind)
Q_DECLARE_METATYPE(orv::UiLanguage)

namespace {

// Maps a template kind to the Qt class that must stand for it, plus a property where two kinds
// share a class. A null widget or one of another class gives false, because qobject_cast then
// returns null. Kinds grouped under one case, such as Static and Icon, are not told apart here.
bool HasKind(QWidget* w, CtlKind kind) {
    switch (kind) {
    case CtlKind::PushButton:
    case CtlKind::DefPushButton:
        return qobject_cast<QPushButton*>(w);
    case CtlKind::RadioButton:
        return qobject_cast<QRadioButton*>(w);
    case CtlKind::CheckBox:
        return qobject_cast<QCheckBox*>(w);
    case CtlKind::Edit:
    case CtlKind::ColorEdit: {
        auto* e = qobject_cast<QLineEdit*>(w);
        // The echo mode is what separates this case from PasswordEdit, since both are QLineEdit. A
        // password field that showed its text would fail its own row and pass as a plain edit.
        return e && e->echoMode() == QLineEdit::Normal;
    }
    case CtlKind::PasswordEdit: {
        auto* e = qobject_cast<QLineEdit*>(w);
        return e && e->echoMode() == QLineEdit::Password;
    }
    case CtlKind::IpAddress:
        return qobject_cast<CIpAddressCtrl*>(w);
    case CtlKind::DropList: {
        auto* c = qobject_cast<QComboBox*>(w);
        return c && !c->isEditable();
    }
    case CtlKind::ListView:
        return qobject_cast<QTreeWidget*>(w);
    case CtlKind::ModelList:
        // QTreeWidget derives from QTreeView, so the first cast alone would also accept a ListView
        // control. The second cast keeps the two kinds apart.
        return qobject_cast<QTreeView*>(w) && !qobject_cast<QTreeWidget*>(w);
    case CtlKind::Static:
    case CtlKind::Icon:
        return qobject_cast<QLabel*>(w);
    case CtlKind::GroupBox:
        return qobject_cast<QGroupBox*>(w);
    }
    // Reached for a kind that has no case above, so a test row with a newly added kind fails until
    // the switch knows it.
    return false;
}

// Every widget the template created, with or without an id.
QList<QWidget*> TemplateWidgets(const CDialogBase& dlg) {
    // Looks at direct children only, because a compound control such as the address field has
    // child widgets of its own that are not template entries. The name prefix does the rest: "ctl"
    // plus the id for numbered entries, "item" plus the index in the template for those without an
    // id.
    QList<QWidget*> widgets;
    for (QWidget* w : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->objectName().startsWith(QLatin1String("ctl")) ||
            w->objectName().startsWith(QLatin1String("item")))
            widgets << w;
    }
    return widgets;
}

// Buttons, check boxes and lists count as input too; just labels and frames are left out.
// accessibleNames() uses this to decide which widgets must have a name of their own.
bool IsInput(QWidget* w) {
    return !qobject_cast<QLabel*>(w) && !qobject_cast<QGroupBox*>(w);
}

// Records what the Enter hook saw.
class CEnterProbe : public CDialogBase {
public:
    // Uses the main window's template, so the control ids are the same as in the other tests.
    CEnterProbe() : CDialogBase(MAIN_TEMPLATE) {}
    QList<QWidget*> m_seen;

protected:
    // Appends on each call instead of keeping the last widget, so a hook called twice for one key
    // press would show up as a second entry.
    bool OnEnterKey(QWidget* focus) override {
        m_seen << focus;
        return true;
    }
};

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name without the suffix, which then runs once per row.
// Renaming one of a pair therefore means renaming the other.
class CShellTests : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. Loops such as the one in
    // captions() end with Korean set, and without the reset the next test would start in that
    // language.
    void init() { SetUiLanguage(UiLanguage::English); }

    void mainControlKindsAndLabels_data();
    void mainControlKindsAndLabels();
    void mainInitialStates_data();
    void mainInitialStates();
    void mainHasEveryIdOnce();
    void accessibleNames_data();
    void accessibleNames();
    void captions();
    void dialogUnitPlacement();
    void controlsDoNotOverlap_data();
    void controlsDoNotOverlap();
    void listViewInReportStyle();
    void enterNeitherClicksNorCloses_data();
    void enterNeitherClicksNorCloses();
    void enterReachesHookWithFocusWidget();
    void escapeRejects();
    void aboutBox();
    void radioGroupsAreSeparate();
    void setCheckFalseUnchecksRadio();
    void shownFlagBeforeAndAfterShow();
    void ipAddressValueAndText_data();
    void ipAddressValueAndText();
    void ipAddressEmptyPartsAndClear();
    void ipAddressTyping();
    void ipAddressDisable();
    void stringTableFollowsLanguage();
};

// The values in a row must follow the order and types of the columns, while QFETCH finds them by
// column name. Both texts are compared exactly, so a trademark sign or a space that is in one
// language and not in the other matters.
void CShellTests::mainControlKindsAndLabels_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<CtlKind>("kind");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("korean");
    QTest::newRow("search") << 1000 << CtlKind::PushButton << "Search"
                            << "찾 기";
    QTest::newRow("relay family") << 1007 << CtlKind::RadioButton << "Orvanta RL Server"
                                  << "Orvanta RL™ 서버";
    QTest::newRow("ub family") << 1008 << CtlKind::RadioButton << "Orvanta PX RL"
                               << "Orvanta PX™";
    QTest::newRow("ub3 family") << 1029 << CtlKind::RadioButton << "Orvanta PX™ 2"
                                << "Orvanta PX™ 2";
    QTest::newRow("standalone") << 1019 << CtlKind::RadioButton << "Standalone Mode"
                                << "Standalone Mode";
    QTest::newRow("relay label 1") << 1014 << CtlKind::Static << "Orvanta RL 1"
                                   << "Orvanta RL주소1";
    QTest::newRow("relay label 2") << 1022 << CtlKind::Static << "Orvanta RL 2"
                                   << "Orvanta RL주소2";
    QTest::newRow("company label") << 1021 << CtlKind::Static << "Com ID"
                                   << "회사ID";
    QTest::newRow("dhcp") << 1011 << CtlKind::CheckBox << "DHCP"
                          << "DHCP 사용";
    QTest::newRow("sta dhcp") << 1049 << CtlKind::CheckBox << "DHCP"
                              << "DHCP 사용";
    QTest::newRow("ap mode") << 1032 << CtlKind::CheckBox << "Use AP Mode"
                             << "AP 모드 사용";
    QTest::newRow("sta mode") << 1044 << CtlKind::CheckBox << "Use STA Mode"
                              << "STA 모드 사용";
    QTest::newRow("change password") << 1017 << CtlKind::PushButton << "Change Password"
                                     << "비밀번호변경하기";
    QTest::newRow("save") << 1002 << CtlKind::PushButton << "Save Setting"
                          << "설정저장";
    QTest::newRow("mac regist") << 1024 << CtlKind::PushButton << "MAC Regist."
                                << "MAC 등록";
    QTest::newRow("setting") << 1028 << CtlKind::PushButton << "Setting"
                             << "설 정";
    QTest::newRow("close") << 1006 << CtlKind::PushButton << "Close"
                           << "닫 기";
    QTest::newRow("buyer hint") << 1027 << CtlKind::ColorEdit << "BUYER"
                                << "BUYER";
    // An address field that nobody has filled reads as four zeros, not as an empty text, because
    // blank octets count as 0.
    QTest::newRow("ip") << 1003 << CtlKind::IpAddress << "0.0.0.0"
                        << "0.0.0.0";
    QTest::newRow("sta gateway") << 1047 << CtlKind::IpAddress << "0.0.0.0"
                                 << "0.0.0.0";
    QTest::newRow("mac") << 1009 << CtlKind::Edit << ""
                         << "";
    QTest::newRow("ap password") << 1035 << CtlKind::PasswordEdit << ""
                                 << "";
    QTest::newRow("sta password") << 1043 << CtlKind::PasswordEdit << ""
                                  << "";
    // Lists and empty edits have no text of their own, so the expected text is empty in both
    // languages.
    QTest::newRow("adapters") << 1033 << CtlKind::DropList << ""
                              << "";
    QTest::newRow("registration type") << 1025 << CtlKind::DropList << ""
                                       << "";
    QTest::newRow("devices") << 1001 << CtlKind::ModelList << ""
                             << "";
    QTest::newRow("ap ssid label") << 1036 << CtlKind::Static << "AP SSID"
                                   << "AP SSID";
    QTest::newRow("sta password label") << 1041 << CtlKind::Static << "STA Password"
                                        << "STA Password";
}

void CShellTests::mainControlKindsAndLabels() {
    QFETCH(int, id);
    QFETCH(CtlKind, kind);
    QFETCH(QString, english);
    QFETCH(QString, korean);
    // A new dialog is built for each language after the switch, so the test covers texts chosen at
    // construction and makes no demand on a dialog that is already open.
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Korean}) {
        SetUiLanguage(language);
        CDialogBase dlg(MAIN_TEMPLATE);
        QWidget* w = dlg.control(id);
        // Has to come before the kind check, whose failure message reads the class name through w.
        QVERIFY2(w, "control missing");
        QVERIFY2(HasKind(w, kind), qPrintable(w->metaObject()->className()));
        QCOMPARE(dlg.ControlText(id), language == UiLanguage::English ? english : korean);
    }
}

// The three flags are independent of each other. Control 1018, for example, is hidden yet enabled
// and checked, so showing it later is enough to present a selected radio button.
void CShellTests::mainInitialStates_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::newRow("search") << 1000 << true << true << false;
    QTest::newRow("relay family checked") << 1007 << true << true << true;
    QTest::newRow("ub family") << 1008 << true << true << false;
    QTest::newRow("client mode checked, hidden") << 1018 << false << true << true;
    QTest::newRow("server mode hidden") << 1020 << false << true << false;
    QTest::newRow("relay address disabled") << 1010 << true << false << false;
    QTest::newRow("port disabled") << 1015 << true << false << false;
    QTest::newRow("name disabled") << 1012 << true << false << false;
    QTest::newRow("company id hidden, disabled") << 1016 << false << false << false;
    QTest::newRow("company label hidden") << 1021 << false << true << false;
    QTest::newRow("change password hidden") << 1017 << false << true << false;
    QTest::newRow("registration hidden") << 1025 << false << true << false;
    QTest::newRow("buyer hint hidden") << 1027 << false << true << false;
    QTest::newRow("setting hidden") << 1028 << false << true << false;
    QTest::newRow("ip enabled") << 1003 << true << true << false;
    QTest::newRow("sta ip disabled") << 1045 << true << false << false;
    QTest::newRow("ap mode disabled") << 1032 << true << false << false;
    QTest::newRow("sta dhcp disabled") << 1049 << true << false << false;
    QTest::newRow("dhcp") << 1011 << true << true << false;
}

void CShellTests::mainInitialStates() {
    QFETCH(int, id);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    CDialogBase dlg(MAIN_TEMPLATE);
    QCOMPARE(dlg.IsControlShown(id), shown);
    QCOMPARE(dlg.IsControlEnabled(id), enabled);
    QCOMPARE(dlg.IsChecked(id), checked);
    // Read-only fields are the two MAC edits.
    for (int mac : {1009, 1048}) {
        // The edits must be read-only and still enabled, which lets the user select and copy the
        // address without changing it. controlAs is tested for null first, so an edit of the wrong
        // class fails here instead of crashing.
        auto* e = dlg.controlAs<QLineEdit>(mac);
        QVERIFY(e && e->isReadOnly() && e->isEnabled());
    }
}

// Checks the template table for duplicates first, then the dialog built from it. Entries with
// ID_NONE may repeat and are left out of the count.
void CShellTests::mainHasEveryIdOnce() {
    QSet<int> ids;
    for (const ControlSpec& ctl : MAIN_TEMPLATE.controls) {
        if (ctl.id == ID_NONE)
            continue;
        QVERIFY2(!ids.contains(ctl.id), qPrintable(QString::number(ctl.id)));
        ids.insert(ctl.id);
    }
    // The window's ids run from 1000 to 1050 (the list filter) without a gap.
    CDialogBase dlg(MAIN_TEMPLATE);
    // Both sides are needed: the set shows that the template lists the id, and control() shows
    // that a widget was built and can be found by it.
    for (int id = 1000; id <= 1050; ++id)
        QVERIFY2(dlg.control(id) && ids.contains(id), qPrintable(QString::number(id)));
    // 1050 - 1000 + 1 = 51. The loop has already found all ids of that range in the set, so an
    // equal size means there is none outside it.
    QCOMPARE(ids.size(), 51);
    // An unknown id gives null. So does ID_NONE, which means that an entry without an id has to be
    // looked up by its object name.
    QVERIFY(!dlg.control(999));
    QVERIFY(!dlg.control(ID_NONE));
    QCOMPARE(dlg.control(1001)->objectName(), QStringLiteral("ctl1001"));
}

// controlsDoNotOverlap_data() calls this too, so a change to the column name or the rows affects
// both tests.
void CShellTests::accessibleNames_data() {
    QTest::addColumn<UiLanguage>("language");
    QTest::newRow("English") << UiLanguage::English;
    QTest::newRow("Korean") << UiLanguage::Korean;
}

void CShellTests::accessibleNames() {
    QFETCH(UiLanguage, language);
    SetUiLanguage(language);
    CDialogBase dlg(MAIN_TEMPLATE);
    const QList<QWidget*> widgets = TemplateWidgets(dlg);
    // Guards the loop below: if the name filter missed some widgets, the loop would check fewer of
    // them and still pass.
    QCOMPARE(widgets.size(), static_cast<qsizetype>(MAIN_TEMPLATE.controls.size()));
    // Maps a name to its first owner, so that a clash can be reported with both widgets. Two
    // inputs with one name would sound the same to a screen reader user.
    QHash<QString, QString> owners; // name -> object name of the field that has it
    for (QWidget* w : widgets) {
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        if (!IsInput(w))
            continue; // a label may carry the same name as the field it names
        QVERIFY2(!owners.contains(w->accessibleName()),
                 qPrintable(w->accessibleName() + " on " + w->objectName() + " and " +
                            owners[w->accessibleName()]));
        owners.insert(w->accessibleName(), w->objectName());
    }
    // These five names are expected to be the same in both languages. The name of 1034 is also the
    // text of label 1036, the kind of match that the loop above allows by skipping labels.
    QCOMPARE(dlg.control(1003)->accessibleName(), QStringLiteral("IP Address"));
    QCOMPARE(dlg.control(1004)->accessibleName(), QStringLiteral("Subnet Mask"));
    QCOMPARE(dlg.control(1045)->accessibleName(), QStringLiteral("STA IP Address"));
    QCOMPARE(dlg.control(1034)->accessibleName(), QStringLiteral("AP SSID"));
    QCOMPARE(dlg.control(1033)->accessibleName(), QStringLiteral("Network Adapter"));
    // Names without a visible label are in the interface language too.
    const bool korean = language == UiLanguage::Korean;
    QCOMPARE(dlg.control(1001)->accessibleName(),
             korean ? QStringLiteral("장비 목록") : QStringLiteral("Devices"));
    QCOMPARE(dlg.control(1050)->accessibleName(),
             korean ? QStringLiteral("이름, MAC, IP 주소로 목록 거르기")
                    : QStringLiteral("Filter the list by name, MAC or IP address"));
    QCOMPARE(dlg.control(1015)->accessibleName(), korean ? QStringLiteral("포트") : QStringLiteral("Port"));
}

// The titles are not translated, so one literal serves for both languages.
void CShellTests::captions() {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Korean}) {
        SetUiLanguage(language);
        CDialogBase main(MAIN_TEMPLATE);
        QCOMPARE(main.windowTitle(), QStringLiteral("Orvanta Detector - Halvery"));
        CAboutDlg about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Orvanta Detector"));
    }
}

// Works out the pixel rectangles on its own, then compares them with the dialog's conversion and
// with the real widget geometry. An error in the conversion therefore cannot hide by being used on
// both sides.
void CShellTests::dialogUnitPlacement() {
    CDialogBase dlg(MAIN_TEMPLATE);
    // Base units of the dialog font, taken the way the Windows dialog manager does.
    const QFontMetrics fm(dlg.font());
    // The mean advance of the 52 Latin letters, which becomes the horizontal base unit after
    // rounding to whole pixels.
    const double letters =
        fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 52.0;
    const int bx = qRound(letters);
    const int by = fm.height();
    // With base units near zero the rectangles would collapse and the comparisons below would mean
    // little, so a font that failed to load stops the test here.
    QVERIFY(bx > 2 && by > 6);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. With a base width of 7, 10 units are 17.5 pixels, rounded to 18.
    const auto px = [](int du, int base, int per) { return qRound(du * base / double(per)); };
    const auto placed = [&](int x, int y, int w, int h) {
        // Rounds the far edge, not the width, so neighbours that touch in dialog units also touch
        // in pixels. With a base width of 6, x = 1 and w = 1 give a left edge of 2 and a far edge
        // of 3, hence one pixel, where rounding w alone would give two. The -1 is there because
        // QRect's second point lies inside the rectangle.
        return QRect(QPoint(px(x, bx, 4), px(y, by, 8)), QPoint(px(x + w, bx, 4) - 1, px(y + h, by, 8) - 1));
    };

    // Every control where its template entry puts it, in those units.
    for (std::size_t i = 0; i < MAIN_TEMPLATE.controls.size(); ++i) {
        const ControlSpec& ctl = MAIN_TEMPLATE.controls[i];
        // Entries without an id are found by their position in the template, so the index has to
        // be that of the whole control list and not a count of the unnumbered ones.
        QWidget* w = ctl.id == ID_NONE ? dlg.findChild<QWidget*>(QStringLiteral("item%1").arg(i))
                                       : dlg.control(ctl.id);
        QVERIFY2(w, qPrintable(QString::number(i)));
        const QRect expected = placed(ctl.x, ctl.y, ctl.w, ctl.h);
        QCOMPARE(dlg.DialogUnitsToPixels(ctl.x, ctl.y, ctl.w, ctl.h), expected);
        if (ctl.kind == CtlKind::DropList) {
            // Its template height counts the opened list; closed it is one line high.
            QCOMPARE(w->geometry().topLeft(), expected.topLeft());
            QCOMPARE(w->width(), expected.width());
            QVERIFY2(w->height() < expected.height(), qPrintable(w->objectName()));
        } else {
            QVERIFY2(w->geometry() == expected, qPrintable(w->objectName()));
        }
    }
    // The closed adapter list stays above the device list below it.
    QVERIFY(dlg.control(1033)->geometry().bottom() < dlg.control(1001)->geometry().top());

    // The client area is the template's size, and the user cannot change it.
    QCOMPARE(dlg.size(), placed(0, 0, MAIN_TEMPLATE.width, MAIN_TEMPLATE.height).size());
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());

    // Latin text in a face whose full stop and comma differ at this size; Korean text in a
    // font with Hangul, after it.
    QCOMPARE(QFontInfo(dlg.font()).family(), QStringLiteral("DejaVu Sans Condensed"));
    const QStringList families = dlg.font().families();
    // A family counts only if it is installed and covers Korean; a mere name in the list would not
    // draw Hangul. On failure the message shows the families that were tried.
    QVERIFY2(std::any_of(families.begin(), families.end(),
                         [](const QString& family) {
                             return QFontDatabase::families().contains(family) &&
                                    QFontDatabase::writingSystems(family).contains(QFontDatabase::Korean);
                         }),
             qPrintable(families.join(QStringLiteral(", "))));
}

void CShellTests::controlsDoNotOverlap_data() {
    accessibleNames_data();
}

// Whether each text fits its control: ui_text_fit_tests, on every dialog.
void CShellTests::controlsDoNotOverlap() {
    QFETCH(UiLanguage, language);
    SetUiLanguage(language);
    CDialogBase dlg(MAIN_TEMPLATE);
    const QList<QWidget*> widgets = TemplateWidgets(dlg);
    // Controls never cover each other; frames enclose controls, and the buyer hint lies
    // over the buyer edit on purpose (only one of the two is ever shown).
    for (QWidget* a : widgets) {
        for (QWidget* b : widgets) {
            // Comparing addresses skips a widget paired with itself and takes each pair once
            // instead of twice.
            if (a >= b || qobject_cast<QGroupBox*>(a) || qobject_cast<QGroupBox*>(b))
                continue;
            // A set makes the comparison independent of which of the two widgets the outer loop
            // reached first.
            const QSet<QString> pair{a->objectName(), b->objectName()};
            if (pair == QSet<QString>{"ctl1026", "ctl1027"})
                continue;
            // Hidden controls are compared as well, because geometry does not depend on
            // visibility. An overlap that would appear only after a control is shown is found here
            // too.
            QVERIFY2(!a->geometry().intersects(b->geometry()),
                     qPrintable(a->objectName() + " / " + b->objectName()));
        }
    }
}

void CShellTests::listViewInReportStyle() {
    CDialogBase dlg(MAIN_TEMPLATE);
    auto* list = dlg.controlAs<QTreeView>(1001);
    QVERIFY(list);
    // setModel() does not take ownership. The model is declared after the dialog and so is
    // destroyed before it, which Qt views allow by falling back to an empty model. The items
    // belong to the model once they are appended.
    QStandardItemModel rows;
    rows.setHorizontalHeaderLabels({"N0", "Name", "Mac"});
    auto* mac = new QStandardItem("00:1a:2b:3c:4d:5e");
    rows.appendRow({new QStandardItem("1"), new QStandardItem("Unit"), mac});
    list->setModel(&rows);
    // Without root decoration there is no space for expand arrows, so the tree view looks like a
    // flat table.
    QVERIFY(!list->rootIsDecorated());
    QVERIFY(list->uniformRowHeights());
    QVERIFY(!list->isHeaderHidden());
    QVERIFY(list->header()->defaultAlignment() & Qt::AlignLeft);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // An alignment of zero means that the item sets none, and the view then draws the text on the
    // left.
    QVERIFY(mac->textAlignment() == 0 || (mac->textAlignment() & Qt::AlignLeft));
}

// Qt has separate codes for the main Return key and the keypad's Enter, so both appear in the
// rows. The focus targets cover edits, buttons, a radio button, a check box and lists, as these
// classes treat the key differently by default.
void CShellTests::enterNeitherClicksNorCloses_data() {
    QTest::addColumn<int>("focusId");
    QTest::addColumn<int>("key");
    QTest::newRow("edit, Return") << 1010 << int(Qt::Key_Return);
    QTest::newRow("edit, keypad Enter") << 1010 << int(Qt::Key_Enter);
    QTest::newRow("ip field") << 1003 << int(Qt::Key_Return);
    QTest::newRow("search button") << 1000 << int(Qt::Key_Return);
    QTest::newRow("close button") << 1006 << int(Qt::Key_Enter);
    QTest::newRow("save button") << 1002 << int(Qt::Key_Return);
    QTest::newRow("radio") << 1008 << int(Qt::Key_Return);
    QTest::newRow("check box") << 1011 << int(Qt::Key_Return);
    QTest::newRow("list") << 1001 << int(Qt::Key_Return);
    QTest::newRow("drop list") << 1033 << int(Qt::Key_Return);
}

void CShellTests::enterNeitherClicksNorCloses() {
    QFETCH(int, focusId);
    QFETCH(int, key);
    CDialogBase dlg(MAIN_TEMPLATE);
    // This edit starts disabled and a disabled widget cannot take the focus, so the rows that use
    // it would fail before any key was sent.
    dlg.EnableControl(1010, true);
    QSignalSpy finished(&dlg, &QDialog::finished);
    // Spies on all the buttons, not just the focused one, because QDialog can pass Enter on to a
    // default button elsewhere. They are held by pointer since a QSignalSpy cannot be copied or
    // moved into a vector.
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>())
        clicks.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QWidget* target = dlg.control(focusId);
    target->setFocus();
    QWidget* focus = QApplication::focusWidget();
    // The address field hands the focus to one of its octet edits, so the focus widget may be a
    // descendant of the target.
    QVERIFY(focus == target || target->isAncestorOf(focus));
    // The first press goes the way a user's key would, through the focused widget. The second goes
    // straight to the dialog, to cover its own handling of the key.
    QTest::keyClick(focus, Qt::Key(key));
    QTest::keyClick(&dlg, Qt::Key(key));

    QCOMPARE(finished.count(), 0);
    QVERIFY(dlg.isVisible());
    for (const auto& spy : clicks)
        QCOMPARE(spy->count(), 0);
    // In the row that puts the focus on 1008, Enter must not select it, so the family selection
    // stays at 1007 as the template set it.
    QVERIFY(dlg.IsChecked(1007));
    QVERIFY(!dlg.IsChecked(1008));
}

void CShellTests::enterReachesHookWithFocusWidget() {
    CEnterProbe dlg;
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Enabled before setFocus(), as a disabled edit would not accept the focus.
    dlg.EnableControl(1023, true);
    auto* edit = dlg.controlAs<QLineEdit>(1023);
    edit->setFocus();
    QSignalSpy returnPressed(edit, &QLineEdit::returnPressed);
    QTest::keyClick(edit, Qt::Key_Return);
    // Comparing the whole list proves two things at once: the hook ran exactly once, and it was
    // given the edit that had the focus.
    QCOMPARE(dlg.m_seen, QList<QWidget*>{edit});
    QCOMPARE(returnPressed.count(), 0); // swallowed before the edit sees it
    QCOMPARE(finished.count(), 0);
}

void CShellTests::escapeRejects() {
    CDialogBase dlg(MAIN_TEMPLATE);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.EnableControl(1010, true);
    dlg.control(1010)->setFocus();
    // Sent to the edit and not to the dialog, so the test also shows that Escape works while the
    // user is typing in a field.
    QTest::keyClick(dlg.control(1010), Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    // The first at() picks the emission and the second its argument, which is the dialog's result
    // code.
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
}

void CShellTests::aboutBox() {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Korean}) {
        SetUiLanguage(language);
        CAboutDlg about;
        const QList<QWidget*> widgets = TemplateWidgets(about);
        QStringList texts;
        for (QWidget* w : widgets) {
            if (auto* label = qobject_cast<QLabel*>(w))
                texts << label->text();
        }
        QVERIFY(texts.contains("OrvantaDetector, Version 2019.02.14"));
        QVERIFY(texts.contains("Copyright (C) Halvery Co., Ltd."));
        // The OK button has id 1 in the About template, and the lookups below rely on it.
        QCOMPARE(about.ControlText(1), QStringLiteral("OK"));
        QCOMPARE(about.size(),
                 about.DialogUnitsToPixels(0, 0, ABOUT_TEMPLATE.width, ABOUT_TEMPLATE.height).size());
    }

    // Enter on the OK button does nothing; a click accepts.
    CAboutDlg about;
    QSignalSpy finished(&about, &QDialog::finished);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* ok = about.controlAs<QPushButton>(1);
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter would then
    // click it. Both flags have to be off for the next check to hold.
    QVERIFY(ok && !ok->isDefault() && !ok->autoDefault());
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    QCOMPARE(finished.count(), 0);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));

    // The first dialog has already finished with Accepted, so Escape gets a new instance and a new
    // spy.
    CAboutDlg escaped;
    QSignalSpy escapedFinished(&escaped, &QDialog::finished);
    escaped.show();
    QVERIFY(QTest::qWaitForWindowExposed(&escaped));
    QTest::keyClick(escaped.control(1), Qt::Key_Escape);
    QCOMPARE(escapedFinished.count(), 1);
    QCOMPARE(escapedFinished.at(0).at(0).toInt(), int(QDialog::Rejected));
}

void CShellTests::radioGroupsAreSeparate() {
    CDialogBase dlg(MAIN_TEMPLATE);
    // Controls 1018 and 1020 start hidden. The three are shown so that the mouse clicks below land
    // on visible buttons.
    dlg.ShowControl(1018, true);
    dlg.ShowControl(1019, true);
    dlg.ShowControl(1020, true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // control() returns a plain QWidget pointer, which has no clicked signal at compile time, so
    // the spy names the signal as a string.
    QSignalSpy clicked(dlg.control(1008), SIGNAL(clicked()));

    QTest::mouseClick(dlg.control(1008), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(dlg.IsChecked(1008));
    QVERIFY(!dlg.IsChecked(1007));
    QVERIFY(dlg.IsChecked(1018)); // the mode group is not touched by the family group

    QTest::mouseClick(dlg.control(1020), Qt::LeftButton);
    QVERIFY(dlg.IsChecked(1020));
    QVERIFY(!dlg.IsChecked(1018));
    QVERIFY(dlg.IsChecked(1008));

    // Clicking the checked radio keeps it checked.
    QTest::mouseClick(dlg.control(1020), Qt::LeftButton);
    QVERIFY(dlg.IsChecked(1020));

    // Checking from code must clear the rest of the family just as a click does.
    dlg.SetCheck(1029, true);
    QVERIFY(dlg.IsChecked(1029));
    QVERIFY(!dlg.IsChecked(1008));
    QVERIFY(!dlg.IsChecked(1007));
    QVERIFY(!dlg.IsChecked(1013));
}

void CShellTests::setCheckFalseUnchecksRadio() {
    CDialogBase dlg(MAIN_TEMPLATE);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The family initialisation: relay checked, the other three explicitly unchecked.
    dlg.SetCheck(1008, true);
    dlg.SetCheck(1008, false);
    for (int id : {1007, 1008, 1013, 1029})
        QVERIFY2(!dlg.IsChecked(id), qPrintable(QString::number(id)));
    dlg.SetCheck(1018, false);
    QVERIFY(!dlg.IsChecked(1018));

    // The group stays exclusive afterwards.
    QTest::mouseClick(dlg.control(1013), Qt::LeftButton);
    QTest::mouseClick(dlg.control(1007), Qt::LeftButton);
    QVERIFY(dlg.IsChecked(1007));
    QVERIFY(!dlg.IsChecked(1013));

    dlg.SetCheck(1011, true);
    QVERIFY(dlg.IsChecked(1011));
    dlg.SetCheck(1011, false);
    QVERIFY(!dlg.IsChecked(1011));
}

// A child's isVisible() is false until its window is shown, so IsControlShown has to report what
// was asked for and not what is on screen. The test reads it before show(), changes two controls,
// and then compares both views of the state.
void CShellTests::shownFlagBeforeAndAfterShow() {
    CDialogBase dlg(MAIN_TEMPLATE);
    QVERIFY(dlg.IsControlShown(1000));
    QVERIFY(!dlg.IsControlShown(1017));
    dlg.ShowControl(1017, true);
    dlg.ShowControl(1000, false);
    QVERIFY(dlg.IsControlShown(1017));
    QVERIFY(!dlg.IsControlShown(1000));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.control(1017)->isVisible());
    QVERIFY(!dlg.control(1000)->isVisible());
    QVERIFY(!dlg.control(1028)->isVisible());
    QVERIFY(dlg.IsControlShown(1017));
    QVERIFY(!dlg.IsControlShown(1028));
    // An unknown id counts as not shown, so asking about a control that the dialog lacks is
    // allowed.
    QVERIFY(!dlg.IsControlShown(4242));
}

void CShellTests::ipAddressValueAndText_data() {
    QTest::addColumn<quint32>("address");
    QTest::addColumn<QString>("text");
    QTest::newRow("private host") << quint32(0xC0A8000A) << "192.168.0.10";
    QTest::newRow("netmask") << quint32(0xFFFFFF00) << "255.255.255.0";
    // Catches swapped byte order: read from the other end, this value would be 1.0.0.10. The first
    // octet is in the top byte, as in 0xC0A8000A, where C0 is 192, A8 is 168, 00 is 0 and 0A is
    // 10.
    QTest::newRow("first octet most significant") << quint32(0x0A000001) << "10.0.0.1";
    QTest::newRow("all ones") << quint32(0xFFFFFFFF) << "255.255.255.255";
    QTest::newRow("zero") << quint32(0) << "0.0.0.0";
}

void CShellTests::ipAddressValueAndText() {
    QFETCH(quint32, address);
    QFETCH(QString, text);
    CDialogBase dlg(MAIN_TEMPLATE);
    auto* ip = dlg.controlAs<CIpAddressCtrl>(1003);
    QSignalSpy changed(ip, &CIpAddressCtrl::AddressChanged);
    ip->SetAddress(address);
    QCOMPARE(ip->Address(), address);
    QCOMPARE(ip->Text(), text);
    QCOMPARE(dlg.ControlText(1003), text);
    // Matters most for the zero row: an address set to 0 fills the octets with "0" and is not
    // blank, although a blank field gives the same Address() and Text().
    QVERIFY(!ip->IsBlank());
    // What the user sees: each octet in its own field.
    const QStringList parts = text.split('.');
    for (int i = 0; i < 4; ++i)
        QCOMPARE(ip->OctetField(i)->text(), parts[i]);
    // Setting the address from code must not emit AddressChanged, so a form can fill the field
    // without its listeners taking that for user input.
    QCOMPARE(changed.count(), 0);

    CIpAddressCtrl other;
    other.SetText(text);
    QCOMPARE(other.Address(), address);
}

void CShellTests::ipAddressEmptyPartsAndClear() {
    CIpAddressCtrl ip;
    QVERIFY(ip.IsBlank());
    QCOMPARE(ip.Address(), 0u);
    QCOMPARE(ip.Text(), QStringLiteral("0.0.0.0"));

    ip.OctetField(0)->setText("192");
    ip.OctetField(2)->setText("1");
    QVERIFY(!ip.IsBlank());
    // Octets 1 and 3 are still empty and count as 0: 192 is C0, then 00, 1 is 01, then 00.
    QCOMPARE(ip.Address(), 0xC0000100u);
    QCOMPARE(ip.Text(), QStringLiteral("192.0.1.0"));

    // Fills all four octets first, so that ClearAddress has something to remove and blank
    // afterwards means it worked.
    ip.SetAddress(0xC0A8000A);
    ip.ClearAddress();
    QVERIFY(ip.IsBlank());
    QCOMPARE(ip.Address(), 0u);
    for (int i = 0; i < 4; ++i)
        QVERIFY(ip.OctetField(i)->text().isEmpty());
}

void CShellTests::ipAddressTyping() {
    CDialogBase dlg(MAIN_TEMPLATE);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* ip = dlg.controlAs<CIpAddressCtrl>(1003);
    QSignalSpy changed(ip, &CIpAddressCtrl::AddressChanged);
    ip->setFocus();
    // Typed key by key into whichever octet has the focus: three digits move on by
    // themselves, a dot moves on from a shorter octet and is ignored right after a move.
    for (char ch : QByteArray("192.168.0.10"))
        QTest::keyClick(QApplication::focusWidget(), ch);
    QCOMPARE(ip->Text(), QStringLiteral("192.168.0.10"));
    QCOMPARE(ip->Address(), 0xC0A8000Au);
    // Typing does emit the signal, unlike SetAddress. The exact number is left open, since it
    // depends on how the field reports single keys.
    QVERIFY(changed.count() > 0);

    // An octet above 255 is cut to 255; letters are refused.
    ip->ClearAddress();
    ip->OctetField(0)->setFocus();
    // The "x" is refused, so the octet holds 37; the 9 then makes it 379, which is above the limit
    // and is cut to 255.
    QTest::keyClicks(ip->OctetField(0), "3x7");
    QTest::keyClicks(ip->OctetField(0), "9");
    QCOMPARE(ip->OctetField(0)->text(), QStringLiteral("255"));
}

void CShellTests::ipAddressDisable() {
    CDialogBase dlg(MAIN_TEMPLATE);
    auto* ip = dlg.controlAs<CIpAddressCtrl>(1045);
    // Checks the octets themselves, because they are what the user types into. Control 1045 starts
    // disabled in the template, and enabling it has to reach all four.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!ip->OctetField(i)->isEnabled());
    dlg.EnableControl(1045, true);
    for (int i = 0; i < 4; ++i)
        QVERIFY(ip->OctetField(i)->isEnabled());
    QVERIFY(dlg.IsControlEnabled(1045));
}

void CShellTests::stringTableFollowsLanguage() {
    SetUiLanguage(UiLanguage::Korean);
    QCOMPARE(LoadString(MessageId{112}), QStringLiteral("선택된 서버가 없습니다."));
    SetUiLanguage(UiLanguage::English);
    QCOMPARE(LoadString(MessageId{112}), QStringLiteral("Server was not selected."));
    // This message keeps its Korean wording in the English interface, so the literal is the same
    // text in either language.
    QCOMPARE(LoadString(MessageId{144}), QStringLiteral("소켓 생성 실패 socket - 4"));
    // Every id of the table has a text in both languages, except the two unused ones.
    for (int id = 101; id <= 144; ++id) {
        const bool unused = id == 102 || id == 133;
        // Passes the language explicitly, so the result does not depend on the one set above. The
        // comparison works both ways: a used id with an empty text fails, and so does an unused id
        // that has gained one.
        QCOMPARE(LoadString(MessageId{id}, UiLanguage::English).isEmpty(), unused);
        QCOMPARE(LoadString(MessageId{id}, UiLanguage::Korean).isEmpty(), unused);
    }
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(CShellTests)
#include "shell_tests.moc"
