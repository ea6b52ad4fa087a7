// What the user is told after what they did, in each interface language: every row is an
// action and the text of the message box it opens. The texts keep their oddities (a
// trailing space, the trade mark sign, an apostrophe, a Korean text under both languages).
#include "core/text_codec.h"
#include "core/ub_records.h"
#include "gui/control_ids.h"
#include "gui/dialogs/changepass_dlg.h"
#include "gui/dialogs/pass_template.h"
#include "gui/dialogs/select_network_dlg.h"
#include "gui/dialogs/select_network_template.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace orv;
using namespace orvtest;

// Lets the test data table store the language in a column. The macro has to stand outside any
// namespace, so the type is written with its full name.
Q_DECLARE_METATYPE(orv::UiLanguage)

namespace {

// Do() sends each value to one of three places: the adapter dialog, the change-password dialog or,
// by default, the main window. A new value meant for a dialog must be added there.
enum class Action {
    SaveWithNoUnitSelected,
    ChangePasswordOfARelayServer,
    SaveAUb2UnitWithPortZero,
    RegisterWithoutAType,
    RegisterWithoutABuyer,
    OkWithNoAdapterChosen,
    StartWhileTheFirstSocketCannotBeMade,
    StartWhileTheFourthSocketCannotBeMade,
    ChangePasswordWithTheWrongCurrentOne,
    ChangePasswordRetypedDifferently,
    ChangePasswordTooLong,
};

// The texts are UTF-8 and are decoded with fromUtf8 before they are compared.
struct Case {
    const char* name;
    Action action;
    const char* english;
    const char* korean;
};

// Tests refer to an entry by its index. Each text has to match the whole message, trailing space
// included.
const Case CASES[] = {
    {"Save with no unit selected", Action::SaveWithNoUnitSelected, "Server was not selected.",
     "선택된 서버가 없습니다."},
    {"Change Password of a relay server", Action::ChangePasswordOfARelayServer, "Select Orvanta PX™ device.",
     "Orvanta PX™ 장비를 선택하고 작업하세요."},
    {"Save a UB2 unit with port 0", Action::SaveAUb2UnitWithPortZero, "Port number is not correct.",
     "중계서버(감시대상) 포트번호 입력이 잘못되었습니다."},
    {"MAC Regist. without a type", Action::RegisterWithoutAType, "Please select the proper type.",
     "등록유형을 선택하세요."},
    {"MAC Regist. without a buyer", Action::RegisterWithoutABuyer, "Enter Buyer's name.",
     "Buyer를 입력하세요."},
    {"OK with no adapter chosen", Action::OkWithNoAdapterChosen, "Select Network Device",
     "네트워크 어댑터를 선택하세요."},
    {"first socket not made", Action::StartWhileTheFirstSocketCannotBeMade,
     "Socket creation failed. Socket 1", "소켓 생성 실패 socket - 1"},
    {"fourth socket not made", Action::StartWhileTheFourthSocketCannotBeMade, "소켓 생성 실패 socket - 4",
     "소켓 생성 실패 socket - 4"},
    {"wrong current password", Action::ChangePasswordWithTheWrongCurrentOne, "Password is incorrect.",
     "현재 비밀번호가 일치하지 않습니다."},
    {"new password retyped differently", Action::ChangePasswordRetypedDifferently,
     "The passwords you typed do not match. ", "새 비밀번호 확인이 일치하지 않습니다."},
    {"new password too long", Action::ChangePasswordTooLong, "Password must be under 15 characters long.",
     "비밀번호길이를 15자 이내로 하세요."},
};

// Stored in the unit's record and typed again when a save asks for it. Unit() copies exactly two
// characters, so a longer password needs that count changed as well.
const char* const PASSWORD = "pw";

// A unit of the family that passes every check of a save, with the password PASSWORD.
Bytes Unit(Family f) {
    Bytes r = DeviceFind(f, 0x4D5E, {192, 168, 0, 10}, "Door");
    // Gives the unit a port other than 0, so that the port case fails because of the 0 typed later
    // and not because of this record.
    r[ub::RELAY_PORT] = 0x1F;
    r[ub::RELAY_PORT + 1] = 0x90;
    std::copy_n("relay.example", 13, r.begin() + ub::RELAY1_ADDR);
    std::copy_n(PASSWORD, 2, r.begin() + ub::PASSWORD);
    // Just the UB2 record gets a second relay address.
    if (f == Family::Ub2)
        std::copy_n("relay2.example", 14, r.begin() + ub::RELAY2_ADDR);
    return r;
}

// The window with one unit of the family listed and selected.
void ShowOneUnit(CWindowFixture& fx, Family f, const Bytes& record) {
    QTest::mouseClick(fx.w->control(FamilyButton(f)), Qt::LeftButton, {}, QPoint(5, 5));
    // The record goes straight into the engine without any network traffic, so the list has to be
    // rebuilt before there is a row to select.
    fx.w->Engine().StoreReply(f, record);
    fx.w->RebuildList(f);
    SetCurrentRow(fx.w->List(), 0);
}

void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

// Does what the user does in the main window; the messages it showed.
QStringList InTheWindow(Action action) {
    // Counts the sockets asked for, starting at 0: 3 makes the fourth one fail, and -1 matches
    // none, so the other actions get all their sockets.
    int socketsMade = 0;
    const int failingSocket = action == Action::StartWhileTheFirstSocketCannotBeMade    ? 0
                              : action == Action::StartWhileTheFourthSocketCannotBeMade ? 3
                                                                                        : -1;
    // Has to be set before the fixture is built, because that is when the sockets are opened. It
    // is removed right afterwards, since it refers to local variables of this function.
    SetSocketOpenFailureHook([&] { return socketsMade++ == failingSocket; });
    SetArpFlushHook([] {});
    CWindowFixture fx;
    SetSocketOpenFailureHook({});
    CZRDetectorDlg& w = *fx.w;
    switch (action) {
    case Action::SaveWithNoUnitSelected:
        Click(w.control(IDC_SAVE_SETTING));
        break;
    case Action::ChangePasswordOfARelayServer:
        ShowOneUnit(fx, Family::Relay, RelayInfo(0x5E, {10, 0, 0, 1}, "Plant-A"));
        w.OnChangePassword(); // the button is hidden for relay servers
        break;
    case Action::SaveAUb2UnitWithPortZero:
        ShowOneUnit(fx, Family::Ub2, Unit(Family::Ub2));
        w.SetControlText(IDC_PORT, QStringLiteral("0"));
        // Prepared before the click, because the save asks for the password in a dialog. With the
        // right password given, the port is the one thing left to complain about.
        Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
        Click(w.control(IDC_SAVE_SETTING));
        break;
    case Action::RegisterWithoutAType:
    case Action::RegisterWithoutABuyer:
        QTest::mouseClick(w.control(IDC_FAMILY_UB2), Qt::LeftButton, {}, QPoint(5, 5));
        // One fault per action: -1 leaves the type unchosen while a buyer is filled in, and 1
        // chooses a type while the buyer stays empty.
        w.controlAs<QComboBox>(IDC_REG_TYPE)
            ->setCurrentIndex(action == Action::RegisterWithoutAType ? -1 : 1);
        w.SetControlText(IDC_MAC, QStringLiteral("00:1A:2B:3C:4D:5E"));
        w.SetControlText(IDC_BUYER,
                         action == Action::RegisterWithoutAType ? QStringLiteral("Shop1") : QString());
        w.controlAs<QPushButton>(IDC_MAC_REGIST)->click(); // the panel is hidden
        break;
    // The socket actions need no further step: building the window has already produced their
    // message.
    default:
        break;
    }
    SetArpFlushHook({});
    return fx.rec.MessageTexts();
}

// OK in the adapter dialog before any adapter is chosen.
QStringList InTheAdapterDialog() {
    UseAdapters({{"LAN Adapter", "127.0.0.2", {}}, {"Wireless", "127.0.0.3", {}}});
    // Clears an earlier choice kept in the settings, which could otherwise leave an adapter
    // already chosen.
    WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString()); // nothing chosen before
    CRecorder rec;
    CSelectnetworkDlg dlg;
    // Armed before DoModal, which blocks until the dialog closes. The timer then fires inside the
    // dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<CSelectnetworkDlg*>(QApplication::activeModalWidget());
        QVERIFY(d);
        if (QTest::qWaitForWindowExposed(d))
            Click(d->control(IDC_ADAPTER_OK));
        // Closes the dialog whether or not it was exposed and clicked, so that DoModal returns.
        d->reject();
    });
    dlg.DoModal();
    return rec.MessageTexts();
}

// Apply in the change-password dialog of a unit whose password is "old".
QStringList InTheChangePasswordDialog(Action action) {
    CRecorder rec;
    CTextCodec codec("CP1252");
    CChangepassDlg dlg(codec);
    dlg.SetCurrentPassword(QStringLiteral("old"));
    ShowActive(dlg);
    const bool wrong = action == Action::ChangePasswordWithTheWrongCurrentOne;
    // The long password has 16 letters, more than the 15 the message speaks of.
    const QString fresh =
        action == Action::ChangePasswordTooLong ? QStringLiteral("abcdefghijklmnop") : QStringLiteral("new1");
    // "Old" differs from "old" in case alone, so the check must be case-sensitive to refuse it.
    dlg.SetControlText(IDC_CHPASS_CURRENT, wrong ? QStringLiteral("Old") : QStringLiteral("old"));
    dlg.SetControlText(IDC_CHPASS_NEW, fresh);
    // Repeats the new password except in the case about retyping, so that each action makes one
    // mistake.
    dlg.SetControlText(IDC_CHPASS_RETYPE,
                       action == Action::ChangePasswordRetypedDifferently ? QStringLiteral("new2") : fresh);
    Click(dlg.control(IDC_CHPASS_APPLY));
    dlg.reject();
    return rec.MessageTexts();
}

QStringList Do(Action action) {
    switch (action) {
    case Action::OkWithNoAdapterChosen:
        return InTheAdapterDialog();
    case Action::ChangePasswordWithTheWrongCurrentOne:
    case Action::ChangePasswordRetypedDifferently:
    case Action::ChangePasswordTooLong:
        return InTheChangePasswordDialog(action);
    default:
        return InTheWindow(action);
    }
}

// Hidden top-level widgets do not count, so a dialog that was closed but not destroyed passes.
bool NoWindowOpen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return false;
    return true;
}

} // namespace

class MessagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.01); }
    void cleanup() {
        // The language is shared by the whole program. cleanup runs after each data row, even a
        // failed one, so no row leaves Korean behind.
        SetUiLanguage(UiLanguage::English);
        QTRY_VERIFY(NoWindowOpen());
    }

    void actionShowsItsMessage_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("text");
        // Each case gives one row per language, so 11 cases make 22 rows.
        for (int i = 0; i < int(std::size(CASES)); ++i) {
            const Case& c = CASES[i];
            QTest::addRow("%s, English", c.name) << i << UiLanguage::English << QString::fromUtf8(c.english);
            QTest::addRow("%s, Korean", c.name) << i << UiLanguage::Korean << QString::fromUtf8(c.korean);
        }
    }
    void actionShowsItsMessage() {
        QFETCH(int, row);
        QFETCH(UiLanguage, language);
        QFETCH(QString, text);
        // Set before the action, because the windows and dialogs are built inside Do().
        SetUiLanguage(language);
        // Compares the whole list of messages, so a missing message or a second one fails as well
        // as a wrong text.
        QCOMPARE(Do(CASES[row].action), QStringList{text});
    }
};

QTEST_MAIN(MessagesTest)
#include "messages_tests.moc"
