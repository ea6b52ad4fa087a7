// The device password prompt, the change-password dialog and the ARP-cache flush that
// precedes every save.
#include "core/text_codec.h"
#include "gui/dialogs/changepass_dlg.h"
#include "gui/dialogs/changepass_template.h"
#include "gui/dialogs/pass_dlg.h"
#include "gui/dialogs/pass_template.h"
#include "platform/arp_flush.h"
#include "platform/string_table.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <net/if.h>
#include <string>
#include <unistd.h>

using namespace orv;
using namespace orvtest;

// The ways of confirming that promptConfirm plays through. Enter on a button is not among them:
// promptEnterOnButtonDoesNothing shows that it has no effect.
enum class Confirm { OkClick, EnterInPassword, SpaceOnOk };
// Shared by both dialogs. CloseButton and SpaceOnClose mean CANCEL in the prompt and Close in the
// change-password dialog.
enum class Dismiss { CloseButton, Escape, CloseBox, SpaceOnClose };

// Test data columns keep their values in a QVariant, which needs these types declared as
// metatypes. The macro must stand at global scope and before the first addColumn or QFETCH that
// uses the type.
Q_DECLARE_METATYPE(orv::UiLanguage)
Q_DECLARE_METATYPE(Confirm)
Q_DECLARE_METATYPE(Dismiss)

namespace {

// Types text the way a keyboard delivers it, one key event per character, so that
// characters outside Latin-1 arrive as well.
void Type(QWidget* w, const QString& text) {
    // The edit inserts the event's text, so the key code can stay unknown. One QChar goes out per
    // event, which suits the Latin and Hangul texts used here; a character stored as a surrogate
    // pair would arrive in two halves. An empty text sends nothing.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

bool NoWindowOpen() {
    // The list also holds hidden windows that still exist, so visibility decides and not mere
    // presence.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return false;
    return true;
}

// Password texts are compared with QVERIFY, which keeps them out of the test output.
bool AnyLineContains(const CRecorder& rec, const QString& secret) {
    // Every string contains the empty string, so without this the rows with an empty password
    // would report a leak as soon as one line was logged.
    if (secret.isEmpty())
        return false;
    // A match anywhere in a line counts, so a password embedded in a longer message is found too.
    for (const std::string& line : rec.Lines())
        if (QString::fromStdString(line).contains(secret))
            return true;
    return false;
}

// Child processes of this test, with their state letter from /proc (Z: a zombie).
QStringList Children() {
    QStringList out;
    const QString self = QString::number(::getpid());
    // The listing also holds directories that belong to no process, and a process can end between
    // the listing and the open. Both cases fail to open a stat file and are passed over.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        // "pid (comm) state ppid ...": the command name may hold spaces, so split after ')'.
        const QStringList rest = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        // After the split, rest[0] is the state and rest[1] the parent's pid. With this test as
        // process 77, "1234 (my ip) S 77 ..." gives "S", "77", ... and adds "1234:S" to the list.
        // The size check covers a stat text that came back short or empty.
        if (rest.size() > 1 && rest[1] == self)
            out << pid + QLatin1Char(':') + rest[0];
    }
    return out;
}

// A missing file and an empty one both give an empty string, so a caller that has to tell them
// apart waits for the file to exist first.
QString ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs the flush with PATH set to `path` only, as a user's session might have it.
void FlushWithPath(const QByteArray& path) {
    // PATH belongs to the whole process and a child inherits it when it starts. It is therefore
    // put back as soon as StartArpFlush returns; the Ip helper needs the normal value to find its
    // program.
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", path);
    StartArpFlush();
    qputenv("PATH", saved);
}

// Runs the flush with a stand-in utility from these paths instead of the system's.
void FlushWithUtility(const QStringList& paths) {
    std::vector<std::string> list;
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    // The override is process-wide. The empty list afterwards ends it, so that a later test
    // calling StartArpFlush directly gets the system's utility again.
    SetArpFlushUtilityPaths(list);
    StartArpFlush();
    SetArpFlushUtilityPaths({});
}

// An executable shell script `name` in `dir`.
bool WriteScript(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    QFile script(dir.filePath(name));
    // write() returns the number of bytes taken, so a partly written script counts as a failure
    // and is never run.
    if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size())
        return false;
    // Linux refuses to execute a file that is still open for writing, so the script is closed
    // before anyone can start it.
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// True when this process has its own network namespace, not the machine's.
// True in a namespace like the test's own: loopback and nothing else, so no neighbour
// entry of the machine's real interfaces can be lost to the flush.
bool OnlyLoopback() {
    // The call returns an array that ends with an entry of index 0 and has to be released with
    // if_freenameindex. If it fails, the answer is false and the tests that need a private
    // namespace skip themselves.
    struct if_nameindex* names = ::if_nameindex();
    if (!names)
        return false;
    // One interface with another name is enough to turn this false, and it stays false for the
    // rest of the loop.
    bool onlyLo = true;
    for (const struct if_nameindex* n = names; n->if_index != 0; ++n)
        onlyLo = onlyLo && std::string(n->if_name) == "lo";
    ::if_freenameindex(names);
    return onlyLo;
}

// Runs the system's `ip`, found through PATH, and returns its exit code, or -1 if it could not
// start, took longer than ten seconds or crashed. The first two leave *out untouched, so callers
// check the result before they trust the text.
int Ip(const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    // Waiting here also reaps the child, so these calls leave nothing behind for Children() to
    // count. After a timeout the QProcess destructor kills the program.
    if (!p.waitForFinished(10000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    // An exit code has no meaning after a crash, so that case is turned into -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

// The tests share two process-wide settings, the UI language and the flush hook, which init and
// cleanup reset around each of them. Where messages or log lines matter, a CRecorder is created
// before the dialog and collects them, so that a test can compare message numbers.
class CPasswordDialogTests : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and, for data-driven ones, before each data row.
    void init() {
        SetUiLanguage(UiLanguage::English);
        SetArpFlushHook({});
    }
    void cleanup() {
        SetUiLanguage(UiLanguage::English);
        // The hook of arpFlushHookReplacesTheUtility refers to a local counter of that test, which
        // is gone by now, so the hook must not outlive the test. Tests that return early at a
        // failed check are covered as well.
        SetArpFlushHook({});
        // Polls while the event loop runs, which gives windows that are still closing time to go
        // before the next test looks at focus and visibility.
        QTRY_VERIFY(NoWindowOpen());
    }

    // ---- the password prompt ----

    void promptTemplate() {
        CPassDlg dlg;
        QCOMPARE(dlg.TemplateId(), 129);
        // A new prompt is in mode 1, with no password set. SetDevicePassword moves it to mode 2,
        // which promptInDeviceMode checks.
        QCOMPARE(dlg.m_nPromptMode, 1);
        QVERIFY(dlg.m_strExpected.isEmpty());
        QCOMPARE(dlg.ControlText(IDC_PASS_OK), QStringLiteral("OK"));
        QCOMPARE(dlg.ControlText(IDC_PASS_CANCEL), QStringLiteral("CANCEL"));
        QCOMPARE(dlg.ControlText(IDC_PASS_ID_LABEL), QStringLiteral("ID"));
        for (int id : {IDC_PASS_ID, IDC_PASS_PASSWORD}) {
            auto* edit = dlg.controlAs<QLineEdit>(id);
            QVERIFY(edit);
            // The ID is masked as well as the password.
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
        }
        // OK is the first tab stop, then CANCEL, the ID edit and the password edit.
        QList<QWidget*> chain;
        // The focus chain is a ring through all of the dialog's widgets. Starting after the dialog
        // and stopping on reaching it again visits each once, and the TabFocus test drops those
        // that the Tab key skips.
        for (QWidget* w = dlg.nextInFocusChain(); w != &dlg; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w;
        const QList<QWidget*> expected{dlg.control(IDC_PASS_OK), dlg.control(IDC_PASS_CANCEL),
                                       dlg.control(IDC_PASS_ID), dlg.control(IDC_PASS_PASSWORD)};
        QCOMPARE(chain, expected);
    }

    void promptInDeviceMode_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English") << UiLanguage::English
                                 << QStringLiteral("Orvanta PX™ Password Authentification");
        QTest::newRow("Korean") << UiLanguage::Korean << QStringLiteral("Orvanta PX™ 비밀번호 인증");
    }
    void promptInDeviceMode() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, caption);
        // The language is set before the dialog is built, so that its caption is made in that
        // language.
        SetUiLanguage(language);
        CPassDlg dlg;
        dlg.SetDevicePassword(QStringLiteral("pw"));
        QCOMPARE(dlg.m_nPromptMode, 2);
        ShowActive(dlg);
        QCOMPARE(dlg.windowTitle(), caption);
        // Ties the caption written in the test data to string 143 of the table, so a change to
        // that string has to be made in both places.
        QCOMPARE(caption, LoadString(MessageId{143}, language));
        // isVisible() is false for everything in a dialog not yet shown, so these checks come
        // after ShowActive. In device mode the ID row is hidden and the password row remains.
        QVERIFY(!dlg.control(IDC_PASS_ID_LABEL)->isVisible());
        QVERIFY(!dlg.control(IDC_PASS_ID)->isVisible());
        QVERIFY(dlg.control(IDC_PASS_PASSWORD)->isVisible());
        // The texts do not follow the language.
        QCOMPARE(dlg.ControlText(IDC_PASS_CANCEL), QStringLiteral("CANCEL"));
        // The user can type at once: the focus moves into the password edit by itself.
        QTRY_COMPARE(QApplication::focusWidget(), dlg.control(IDC_PASS_PASSWORD));
        dlg.reject();
    }

    void promptWithoutDevicePasswordKeepsIdRowAndAcceptsNothing() {
        CRecorder rec;
        CPassDlg dlg;
        ShowActive(dlg);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Password"));
        QVERIFY(dlg.control(IDC_PASS_ID)->isVisible());
        // With no device password set, the focus stays on the first tab stop and does not move to
        // the password edit.
        QCOMPARE(QApplication::focusWidget(), dlg.control(IDC_PASS_OK));
        // Enter in the ID edit goes on to the password edit.
        dlg.control(IDC_PASS_ID)->setFocus();
        QTest::keyClick(dlg.control(IDC_PASS_ID), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.control(IDC_PASS_PASSWORD));
        // Neither Enter nor a click on OK accepts here, although the edit and m_strExpected are
        // both empty. A unit that reported an empty password is another case: SetDevicePassword
        // was then called, and an empty edit is accepted, as the "empty reported" rows of
        // promptConfirm show.
        QTest::keyClick(dlg.control(IDC_PASS_PASSWORD), Qt::Key_Return);
        QTest::mouseClick(dlg.control(IDC_PASS_OK), Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QVERIFY(rec.Messages().empty());
        dlg.reject();
    }

    // The comparison is exact: another case, a trailing space or a mere prefix is refused. An
    // empty reported password matches only an empty edit.
    void promptConfirm_data() {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Confirm>("how");
        QTest::addColumn<bool>("accepted");
        const QString secret = QStringLiteral("Secret7");
        const QString korean = QStringLiteral("비밀번호");
        QTest::newRow("match, OK") << secret << secret << Confirm::OkClick << true;
        QTest::newRow("match, Enter") << secret << secret << Confirm::EnterInPassword << true;
        QTest::newRow("match, Space on OK") << secret << secret << Confirm::SpaceOnOk << true;
        QTest::newRow("other case, OK") << secret << QStringLiteral("secret7") << Confirm::OkClick << false;
        QTest::newRow("other case, Enter")
            << secret << QStringLiteral("SECRET7") << Confirm::EnterInPassword << false;
        QTest::newRow("trailing space") << secret << secret + QLatin1Char(' ') << Confirm::OkClick << false;
        QTest::newRow("prefix only") << secret << QStringLiteral("Secret") << Confirm::EnterInPassword
                                     << false;
        QTest::newRow("nothing typed") << secret << QString() << Confirm::OkClick << false;
        QTest::newRow("empty reported, nothing typed, OK")
            << QString() << QString() << Confirm::OkClick << true;
        QTest::newRow("empty reported, nothing typed, Enter")
            << QString() << QString() << Confirm::EnterInPassword << true;
        QTest::newRow("empty reported, text typed")
            << QString() << QStringLiteral("x") << Confirm::OkClick << false;
        QTest::newRow("Korean match") << korean << korean << Confirm::EnterInPassword << true;
    }
    void promptConfirm() {
        QFETCH(QString, expected);
        QFETCH(QString, typed);
        QFETCH(Confirm, how);
        QFETCH(bool, accepted);
        CRecorder rec;
        CPassDlg dlg;
        dlg.SetDevicePassword(expected);
        ShowActive(dlg);
        QWidget* edit = dlg.control(IDC_PASS_PASSWORD);
        // The focus reaches the edit some time after the dialog is shown. Waiting for it here
        // keeps a late move from taking the focus off OK again in the SpaceOnOk case.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        Type(edit, typed);
        // Confirms that the text arrived as meant. Otherwise a row expecting refusal could pass
        // merely because typing had failed.
        QVERIFY(dlg.ControlText(IDC_PASS_PASSWORD) == typed);
        switch (how) {
        case Confirm::OkClick:
            QTest::mouseClick(dlg.control(IDC_PASS_OK), Qt::LeftButton);
            break;
        case Confirm::EnterInPassword:
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        case Confirm::SpaceOnOk:
            // Space is the key that presses a focused Qt push button, so the button needs the
            // focus before the key is sent.
            dlg.control(IDC_PASS_OK)->setFocus();
            QTest::keyClick(dlg.control(IDC_PASS_OK), Qt::Key_Space);
            break;
        }
        if (accepted) {
            // A hidden dialog alone could also have been cancelled, so the result code is checked
            // along with it.
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(rec.Messages().empty());
        } else {
            QVERIFY(dlg.isVisible());
            // A wrong password gives exactly one message, 137, and leaves the dialog open with the
            // typed text still in place.
            QCOMPARE(rec.Messages(), std::vector<int>{137});
            QVERIFY(dlg.ControlText(IDC_PASS_PASSWORD) == typed);
            // A second try with the right text goes through.
            qobject_cast<QLineEdit*>(edit)->clear();
            edit->setFocus(); // a click on OK took the focus; Enter acts where the focus is
            Type(edit, expected);
            // This is the keypad's Enter, whereas the first attempt used Return; both confirm in
            // the password edit.
            QTest::keyClick(edit, Qt::Key_Enter);
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // The list still holds the one message from the failed attempt, so the successful one
            // added none.
            QCOMPARE(rec.Messages(), std::vector<int>{137});
        }
        // Neither the unit's password nor a wrong guess may show up in the recorded lines,
        // whichever way the attempt went.
        QVERIFY(!AnyLineContains(rec, expected));
        QVERIFY(!AnyLineContains(rec, typed));
    }

    void promptEnterOnButtonDoesNothing_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("Return on OK") << IDC_PASS_OK << int(Qt::Key_Return);
        QTest::newRow("keypad Enter on OK") << IDC_PASS_OK << int(Qt::Key_Enter);
        QTest::newRow("Return on CANCEL") << IDC_PASS_CANCEL << int(Qt::Key_Return);
        QTest::newRow("keypad Enter on CANCEL") << IDC_PASS_CANCEL << int(Qt::Key_Enter);
    }
    void promptEnterOnButtonDoesNothing() {
        QFETCH(int, button);
        QFETCH(int, key);
        CRecorder rec;
        CPassDlg dlg;
        dlg.SetDevicePassword(QStringLiteral("pw"));
        ShowActive(dlg);
        QTRY_COMPARE(QApplication::focusWidget(), dlg.control(IDC_PASS_PASSWORD));
        // The right password is typed: had Enter confirmed, the prompt would close.
        Type(dlg.control(IDC_PASS_PASSWORD), QStringLiteral("pw"));
        // Moving the focus by hand works here because the wait above has let the dialog's own move
        // to the edit finish.
        dlg.control(button)->setFocus();
        QCOMPARE(QApplication::focusWidget(), dlg.control(button));
        QTest::keyClick(dlg.control(button), Qt::Key(key));
        QVERIFY(dlg.isVisible());
        QVERIFY(rec.Messages().empty());
        // The focus stays on the button as well, unlike Enter in the ID edit, which moves on to
        // the password.
        QCOMPARE(QApplication::focusWidget(), dlg.control(button));
        dlg.reject();
    }

    void promptDismissed_data() {
        QTest::addColumn<Dismiss>("how");
        QTest::newRow("CANCEL clicked") << Dismiss::CloseButton;
        QTest::newRow("Space on CANCEL") << Dismiss::SpaceOnClose;
        QTest::newRow("Escape") << Dismiss::Escape;
        QTest::newRow("close box") << Dismiss::CloseBox;
    }
    void promptDismissed() {
        QFETCH(Dismiss, how);
        CRecorder rec;
        CPassDlg dlg;
        dlg.SetDevicePassword(QStringLiteral("pw"));
        ShowActive(dlg);
        QWidget* edit = dlg.control(IDC_PASS_PASSWORD);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        Type(edit, QStringLiteral("pw")); // even a right password is not confirmed by these
        QWidget* cancel = dlg.control(IDC_PASS_CANCEL);
        switch (how) {
        case Dismiss::CloseButton:
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        case Dismiss::SpaceOnClose:
            cancel->setFocus();
            QTest::keyClick(cancel, Qt::Key_Space);
            break;
        case Dismiss::Escape:
            QTest::keyClick(edit, Qt::Key_Escape);
            break;
        case Dismiss::CloseBox:
            // QDialog treats a closed window as a rejection, so the close box ends with the same
            // result as CANCEL.
            dlg.close();
            break;
        }
        QVERIFY(!dlg.isVisible());
        // Rejected is 0, which result() also returns before a dialog has ended. The visibility
        // check above is therefore what proves that it closed.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(rec.Messages().empty());
    }

    void promptModalRun_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<std::vector<int>>("messages");
        QTest::newRow("right password")
            << QStringLiteral("pw") << int(QDialog::Accepted) << std::vector<int>{};
        // "PW" differs from "pw" in case only: it brings up message 137, the prompt stays open,
        // and the Escape that follows makes the result Rejected.
        QTest::newRow("wrong, then Escape")
            << QStringLiteral("PW") << int(QDialog::Rejected) << std::vector<int>{137};
    }
    void promptModalRun() {
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(std::vector<int>, messages);
        CRecorder rec;
        CPassDlg dlg;
        dlg.SetDevicePassword(QStringLiteral("pw"));
        // As the caller runs it: modally, typing at once after it opens.
        QTimer::singleShot(0, this, [typed, &dlg] {
            // A failed check below must not leave the modal run waiting for ever.
            const auto closeAnyway = qScopeGuard([&dlg] {
                if (dlg.isVisible())
                    dlg.reject();
            });
            // The dialog is looked up as the application's active modal widget, which shows that
            // exec() really runs it modally. If something else is found, the comparison fails and
            // returns from the lambda, and the guard closes the dialog.
            auto* prompt = qobject_cast<CPassDlg*>(QApplication::activeModalWidget());
            QCOMPARE(prompt, &dlg);
            QWidget* edit = prompt->control(IDC_PASS_PASSWORD);
            // Failed checks in this lambda leave only the lambda, not the test, so exec() would go
            // on running without the guard.
            QTRY_COMPARE(QApplication::focusWidget(), edit);
            Type(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
            // The right password has closed the prompt already. After a wrong one it is still open
            // and takes the Escape that ends exec().
            if (prompt->isVisible())
                QTest::keyClick(edit, Qt::Key_Escape);
        });
        // exec() blocks until the dialog ends and runs the event loop in which the zero timer
        // fires, so the timer had to be set up before this call.
        QCOMPARE(dlg.exec(), result);
        QCOMPARE(rec.Messages(), messages);
    }

    // ---- change password ----

    void changepassLabels_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("apply");
        QTest::addColumn<QString>("close");
        // The labels are listed in the order in which the dialog creates them, since the test
        // compares the whole list.
        QTest::newRow("English") << UiLanguage::English << QStringLiteral("Change Password")
                                 << QStringList{"Current Password", "New Password", "Retype New Password"}
                                 << QStringLiteral("Change Password") << QStringLiteral("Close");
        QTest::newRow("Korean") << UiLanguage::Korean << QStringLiteral("비밀번호 변경")
                                << QStringList{"현재 비밀번호", "새 비밀번호", "새 비밀번호 확인"}
                                << QStringLiteral("적용 및 저장") << QStringLiteral("닫   기");
    }
    void changepassLabels() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, caption);
        QFETCH(QStringList, labels);
        QFETCH(QString, apply);
        QFETCH(QString, close);
        SetUiLanguage(language);
        // The codec gets the default code page of the language under test, and the dialog uses it
        // to measure new passwords.
        CTextCodec codec(DefaultCodePage(language));
        CChangepassDlg dlg(codec);
        QCOMPARE(dlg.TemplateId(), 130);
        QCOMPARE(dlg.windowTitle(), caption);
        QStringList shown;
        // Direct children come back in creation order, so this comparison also fixes the order of
        // the labels and fails on an additional one.
        for (QLabel* label : dlg.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            shown << label->text();
        QCOMPARE(shown, labels);
        QCOMPARE(dlg.ControlText(IDC_CHPASS_APPLY), apply);
        QCOMPARE(dlg.ControlText(IDC_CHPASS_CLOSE), close);
        const auto frames = dlg.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(frames.size(), 1);
        QVERIFY(frames[0]->title().isEmpty());
        for (int id : {IDC_CHPASS_CURRENT, IDC_CHPASS_NEW, IDC_CHPASS_RETYPE}) {
            auto* edit = dlg.controlAs<QLineEdit>(id);
            QVERIFY(edit);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            // The rectangles can be compared only if both are in the same parent's coordinates, so
            // the edits are expected to be siblings of the frame and not its children.
            QVERIFY(frames[0]->geometry().contains(edit->geometry()));
        }
    }

    // The rows fix the order of the checks. A wrong current password gives 104 before anything
    // else is looked at, differing new passwords give 105, and a new password of more than 15
    // bytes gives 106. "mismatch and too long" breaks the last two rules and reports just 105.
    void changepassApply_data() {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("retyped");
        QTest::addColumn<int>("message"); // 0: accepted
        // Fifteen ASCII letters are fifteen bytes, the longest password accepted; one more letter
        // makes the shortest that is refused.
        const QString ascii15 = QStringLiteral("abcdefghijklmno");
        const QString ascii16 = ascii15 + QLatin1Char('p');
        // The limit counts bytes and not characters: seven syllables are 14 bytes, a Latin letter
        // more makes 15 and passes, while a second letter or an eighth syllable makes 16 and
        // fails.
        const QString hangul7 = QStringLiteral("가나다라마바사"); // two bytes each in CP949
        const QString hangul8 = hangul7 + QStringLiteral("아");
        // These 15 letters pass only if the length is measured in the device's code page. In UTF-8
        // they would take 30 bytes and be refused.
        const QString latin15 = QString(15, QChar(0x00E9)); // é: one byte in CP1252, two in UTF-8
        QTest::newRow("accepted") << "CP1252"
                                  << "old"
                                  << "old"
                                  << "new1"
                                  << "new1" << 0;
        QTest::newRow("wrong current") << "CP1252"
                                       << "old"
                                       << "Old"
                                       << "new1"
                                       << "new1" << 104;
        QTest::newRow("wrong current and mismatch") << "CP1252"
                                                    << "old"
                                                    << "OLD"
                                                    << "a"
                                                    << "b" << 104;
        // The current password is left empty here. That is wrong for a unit that reported "old",
        // and it is reported ahead of the length.
        QTest::newRow("wrong current and too long") << "CP1252"
                                                    << "old"
                                                    << "" << ascii16 << ascii16 << 104;
        QTest::newRow("mismatch") << "CP1252"
                                  << "old"
                                  << "old"
                                  << "new1"
                                  << "new2" << 105;
        QTest::newRow("mismatch by case") << "CP1252"
                                          << "old"
                                          << "old"
                                          << "new"
                                          << "New" << 105;
        QTest::newRow("mismatch and too long") << "CP1252"
                                               << "old"
                                               << "old" << ascii16 << ascii16 + QLatin1Char('q') << 105;
        QTest::newRow("15 bytes") << "CP1252"
                                  << "old"
                                  << "old" << ascii15 << ascii15 << 0;
        QTest::newRow("16 bytes") << "CP1252"
                                  << "old"
                                  << "old" << ascii16 << ascii16 << 106;
        QTest::newRow("15 accented letters in CP1252") << "CP1252"
                                                       << "old"
                                                       << "old" << latin15 << latin15 << 0;
        QTest::newRow("7 Hangul, 14 bytes") << "CP949"
                                            << "old"
                                            << "old" << hangul7 << hangul7 << 0;
        QTest::newRow("7 Hangul and a letter, 15 bytes") << "CP949"
                                                         << "old"
                                                         << "old" << hangul7 + "a" << hangul7 + "a" << 0;
        QTest::newRow("8 Hangul, 16 bytes") << "CP949"
                                            << "old"
                                            << "old" << hangul8 << hangul8 << 106;
        QTest::newRow("7 Hangul and two letters, 16 bytes")
            << "CP949"
            << "old"
            << "old" << hangul7 + "ab" << hangul7 + "ab" << 106;
        // There is no minimum length: an empty new password is accepted if both edits are empty.
        QTest::newRow("empty new password twice") << "CP1252"
                                                  << "old"
                                                  << "old"
                                                  << ""
                                                  << "" << 0;
        // A unit that reported no password is matched by leaving the current-password edit empty.
        QTest::newRow("unit without password") << "CP1252"
                                               << ""
                                               << ""
                                               << "first"
                                               << "first" << 0;
        QTest::newRow("Korean current password") << "CP949" << hangul7 << hangul7 << "x"
                                                 << "x" << 0;
    }
    void changepassApply() {
        QFETCH(QString, codePage);
        QFETCH(QString, reported);
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, retyped);
        QFETCH(int, message);
        CRecorder rec;
        CTextCodec codec(codePage.toStdString());
        CChangepassDlg dlg(codec);
        dlg.SetCurrentPassword(reported);
        ShowActive(dlg);
        // Pairs each edit with its text, so the same list serves for typing, for checking that a
        // refusal kept the texts, and for the search through the log.
        const std::pair<int, QString> typed[] = {
            {IDC_CHPASS_CURRENT, current}, {IDC_CHPASS_NEW, fresh}, {IDC_CHPASS_RETYPE, retyped}};
        for (const auto& [id, text] : typed) {
            dlg.control(id)->setFocus();
            Type(dlg.control(id), text);
        }
        QTest::mouseClick(dlg.control(IDC_CHPASS_APPLY), Qt::LeftButton);
        // Zero stands for acceptance in the test data: no message, the dialog closed, and the new
        // password available to the caller.
        if (message == 0) {
            QVERIFY(rec.Messages().empty());
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(dlg.NewPassword() == fresh);
            QVERIFY(dlg.m_strNew == fresh);
        } else {
            QCOMPARE(rec.Messages(), std::vector<int>{message});
            QVERIFY(dlg.isVisible());
            // A refused attempt hands out no new password and leaves the three edits as typed, so
            // the user can correct a single field.
            QVERIFY(dlg.NewPassword().isEmpty());
            for (const auto& [id, text] : typed)
                QVERIFY(dlg.ControlText(id) == text);
            dlg.reject();
        }
        // None of the three texts may appear in the recorded lines, whether the change was
        // accepted or refused. Empty texts are passed over by AnyLineContains.
        for (const auto& [id, text] : typed)
            QVERIFY(!AnyLineContains(rec, text));
    }

    void changepassCorrectedAfterMessages() {
        CRecorder rec;
        CTextCodec codec("CP1252");
        CChangepassDlg dlg(codec);
        dlg.SetCurrentPassword(QStringLiteral("old"));
        ShowActive(dlg);
        // setText replaces the whole content, so the corrections below need no clearing and leave
        // nothing of the earlier text.
        auto set = [&](int id, const char* text) {
            dlg.controlAs<QLineEdit>(id)->setText(QString::fromUtf8(text));
        };
        auto apply = [&] { QTest::mouseClick(dlg.control(IDC_CHPASS_APPLY), Qt::LeftButton); };
        set(IDC_CHPASS_CURRENT, "bad");
        set(IDC_CHPASS_NEW, "abcdefghijklmnop");
        set(IDC_CHPASS_RETYPE, "x");
        // Each press runs into the next rule: "bad" is the wrong current password (104); with
        // "old" the 16 letters differ from "x" (105); retyped correctly they are too long (106);
        // cut to 15 letters they are accepted.
        apply();
        set(IDC_CHPASS_CURRENT, "old");
        apply();
        set(IDC_CHPASS_RETYPE, "abcdefghijklmnop");
        apply();
        set(IDC_CHPASS_NEW, "abcdefghijklmno");
        set(IDC_CHPASS_RETYPE, "abcdefghijklmno");
        apply();
        // One message for each refused press and none for the last, in the order in which the
        // rules are checked.
        QCOMPARE(rec.Messages(), (std::vector<int>{104, 105, 106}));
        QVERIFY(!dlg.isVisible());
        QVERIFY(dlg.NewPassword() == QStringLiteral("abcdefghijklmno"));
    }

    // Unlike the password prompt, where Enter in the password edit confirms, this dialog ignores
    // Enter in its edits and on its buttons. A change is applied by clicking the button.
    void changepassEnterDoesNothing_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("key");
        QTest::newRow("Return in current") << IDC_CHPASS_CURRENT << int(Qt::Key_Return);
        QTest::newRow("Return in new") << IDC_CHPASS_NEW << int(Qt::Key_Return);
        QTest::newRow("Return in retype") << IDC_CHPASS_RETYPE << int(Qt::Key_Return);
        QTest::newRow("keypad Enter in retype") << IDC_CHPASS_RETYPE << int(Qt::Key_Enter);
        QTest::newRow("Return on apply") << IDC_CHPASS_APPLY << int(Qt::Key_Return);
        QTest::newRow("Return on Close") << IDC_CHPASS_CLOSE << int(Qt::Key_Return);
    }
    void changepassEnterDoesNothing() {
        QFETCH(int, id);
        QFETCH(int, key);
        CRecorder rec;
        CTextCodec codec("CP1252");
        CChangepassDlg dlg(codec);
        dlg.SetCurrentPassword(QStringLiteral("old"));
        ShowActive(dlg);
        // Everything is valid, so an Enter that applied would close the dialog.
        dlg.controlAs<QLineEdit>(IDC_CHPASS_CURRENT)->setText(QStringLiteral("old"));
        dlg.controlAs<QLineEdit>(IDC_CHPASS_NEW)->setText(QStringLiteral("new"));
        dlg.controlAs<QLineEdit>(IDC_CHPASS_RETYPE)->setText(QStringLiteral("new"));
        dlg.control(id)->setFocus();
        // Makes sure the key goes to the focused control, as it would from a keyboard, before
        // relying on nothing happening.
        QCOMPARE(QApplication::focusWidget(), dlg.control(id));
        QTest::keyClick(dlg.control(id), Qt::Key(key));
        QVERIFY(dlg.isVisible());
        QVERIFY(rec.Messages().empty());
        // An empty NewPassword shows that the change was not taken over behind the still open
        // dialog.
        QVERIFY(dlg.NewPassword().isEmpty());
        dlg.reject();
    }

    void changepassDismissed_data() {
        QTest::addColumn<Dismiss>("how");
        QTest::newRow("Close clicked") << Dismiss::CloseButton;
        QTest::newRow("Space on Close") << Dismiss::SpaceOnClose;
        QTest::newRow("Escape") << Dismiss::Escape;
        QTest::newRow("close box") << Dismiss::CloseBox;
    }
    void changepassDismissed() {
        QFETCH(Dismiss, how);
        CRecorder rec;
        CTextCodec codec("CP1252");
        CChangepassDlg dlg(codec);
        dlg.SetCurrentPassword(QStringLiteral("old"));
        ShowActive(dlg);
        // The fields hold a valid change, so a way of closing that applied it by mistake would
        // show up in the result and in NewPassword.
        dlg.controlAs<QLineEdit>(IDC_CHPASS_CURRENT)->setText(QStringLiteral("old"));
        dlg.controlAs<QLineEdit>(IDC_CHPASS_NEW)->setText(QStringLiteral("new"));
        dlg.controlAs<QLineEdit>(IDC_CHPASS_RETYPE)->setText(QStringLiteral("new"));
        QWidget* close = dlg.control(IDC_CHPASS_CLOSE);
        switch (how) {
        case Dismiss::CloseButton:
            QTest::mouseClick(close, Qt::LeftButton);
            break;
        case Dismiss::SpaceOnClose:
            close->setFocus();
            QTest::keyClick(close, Qt::Key_Space);
            break;
        case Dismiss::Escape:
            dlg.control(IDC_CHPASS_NEW)->setFocus();
            QTest::keyClick(dlg.control(IDC_CHPASS_NEW), Qt::Key_Escape);
            break;
        case Dismiss::CloseBox:
            dlg.close();
            break;
        }
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The typed text is not handed out after a dismissal, so a caller reading NewPassword gets
        // nothing to save.
        QVERIFY(dlg.NewPassword().isEmpty());
        QVERIFY(rec.Messages().empty());
    }

    void changepassModalRun() {
        CRecorder rec;
        CTextCodec codec("CP949");
        CChangepassDlg dlg(codec);
        dlg.SetCurrentPassword(QStringLiteral("현재"));
        // Set up before exec(), whose event loop runs it. The guard inside rejects the dialog if a
        // check fails, as otherwise exec() would not return.
        QTimer::singleShot(0, this, [&dlg] {
            const auto closeAnyway = qScopeGuard([&dlg] {
                if (dlg.isVisible())
                    dlg.reject();
            });
            auto* d = qobject_cast<CChangepassDlg*>(QApplication::activeModalWidget());
            QCOMPARE(d, &dlg);
            d->controlAs<QLineEdit>(IDC_CHPASS_CURRENT)->setText(QStringLiteral("현재"));
            // Two syllables are four bytes in CP949, well inside the 15-byte limit.
            d->controlAs<QLineEdit>(IDC_CHPASS_NEW)->setText(QStringLiteral("새것"));
            d->controlAs<QLineEdit>(IDC_CHPASS_RETYPE)->setText(QStringLiteral("새것"));
            QTest::mouseClick(d->control(IDC_CHPASS_APPLY), Qt::LeftButton);
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        // The password is read after exec() has returned, as a caller would do, so it has to
        // survive the closing of the dialog.
        QVERIFY(dlg.NewPassword() == QStringLiteral("새것"));
        QVERIFY(rec.Messages().empty());
    }

    // ---- ARP-cache flush ----

    void arpFlushHookReplacesTheUtility() {
        int calls = 0;
        // With a hook set, StartArpFlush calls it in place of starting a program. The hook stays
        // until it is replaced, so both flushes below reach the same counter.
        SetArpFlushHook([&calls] { ++calls; });
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A fake utility that stays running: had it been started, it would still be our child.
        QVERIFY(WriteScript(dir, QStringLiteral("ip"), "#!/bin/sh\nexec /bin/sleep 5\n"));
        FlushWithUtility({dir.filePath(QStringLiteral("ip"))});
        FlushWithUtility({dir.filePath(QStringLiteral("ip"))});
        // Read without waiting: the hook has run by the time each StartArpFlush call returns, once
        // per flush.
        QCOMPARE(calls, 2);
        // Comparing the list and not its size makes a failure print the pid and state of the child
        // that was found.
        QCOMPARE(Children(), QStringList());
    }

    void arpFlushStartsUtilityWithoutWaitingAndReapsIt() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Stands in for `ip`: records its arguments and where its output goes, then holds
        // until the test opens the gate (or five seconds pass).
        QVERIFY(WriteScript(dir, QStringLiteral("ip"),
                            "#!/bin/sh\n"
                            "PATH=/usr/bin:/bin\n"
                            "d=$(dirname \"$0\")\n"
                            "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                            "printf '%s\\n' \"$fds\" > \"$d/stdio\"\n"
                            "printf '%s\\n' \"$@\" > \"$d/args.part\" && mv \"$d/args.part\" \"$d/args\"\n"
                            "i=0\n"
                            "while [ ! -e \"$d/gate\" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n"
                            "echo 'a report nobody reads'\n"
                            "echo 'an error nobody reads' >&2\n"
                            ": > \"$d/done\"\n"));

        // The first path that exists is used.
        FlushWithUtility({dir.filePath(QStringLiteral("missing/ip")), dir.filePath(QStringLiteral("ip"))});
        // Returned while the utility still waits at its gate.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("done"))));
        // The script writes `args` under another name and renames it when complete, so once the
        // file exists it can be read in full. `stdio` was written before it and is ready too.
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("args"))));
        QCOMPARE(ReadFile(dir.filePath(QStringLiteral("args"))),
                 QStringLiteral("-s\n-s\nneigh\nflush\nall\n"));
        // readlink prints one line for each of descriptors 0, 1 and 2. With all three on /dev/null
        // the utility can neither read the program's input nor write into its output.
        QCOMPARE(ReadFile(dir.filePath(QStringLiteral("stdio"))),
                 QStringLiteral("/dev/null\n/dev/null\n/dev/null\n"));
        // The script is held at its gate, so it must still be our direct child. The short sleeps
        // it starts are its own children and do not count here.
        QCOMPARE(Children().size(), 1);

        // The script looks only for the existence of this file, so creating it empty lets the
        // script go on.
        QFile gate(dir.filePath(QStringLiteral("gate")));
        QVERIFY(gate.open(QIODevice::WriteOnly));
        gate.close();
        // `done` is written after the two echo lines, so its appearance shows that output nobody
        // collects did not hold the utility up.
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("done"))));
        // Once it has ended, nothing is left of it: no zombie waits for a parent's wait.
        QTRY_COMPARE(Children(), QStringList());
    }

    void arpFlushWithoutUtilityIsIgnored() {
        QTemporaryDir dir; // an empty directory: no `ip` to be found
        QVERIFY(dir.isValid());
        FlushWithUtility({dir.filePath(QStringLiteral("ip")), dir.filePath(QStringLiteral("sbin/ip"))});
        // Neither path exists, so the flush has nothing to run and must return without an error.
        // The check is repeated for a while in case a failed start leaves a child for a moment.
        QTRY_COMPARE(Children(), QStringList());
    }

    void arpFlushNeverRunsAnIpFoundThroughPath() {
        // The utility paths are not overridden in this test, so the system's real `ip` may run and
        // clear a neighbour table. That is acceptable only where loopback is the sole interface.
        if (!OnlyLoopback())
            QSKIP("starts the system's ip: runs only in a private network namespace");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An `ip` of someone else's, first on the path: it would leave a mark.
        QVERIFY(WriteScript(dir, QStringLiteral("ip"), "#!/bin/sh\n: > \"$(dirname \"$0\")/ran\"\n"));
        // The directory first comes ahead of the usual path, then stands alone. In the second run
        // the planted script is the only `ip` that a search through PATH could find.
        FlushWithPath(dir.path().toLocal8Bit() + ':' + qgetenv("PATH"));
        FlushWithPath(dir.path().toLocal8Bit());
        // Whatever was started has ended; had it been the stand-in, its mark would be there.
        QTRY_COMPARE(Children(), QStringList());
        // The mark is looked for only after all children have ended, since a script still starting
        // up would not have left it yet.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ran"))));
    }

    void arpFlushClearsNeighbourTable() {
        // Creating links and changing neighbour entries needs administrator rights in the network
        // namespace; without them the set-up below would fail and say nothing about the flush.
        if (::geteuid() != 0)
            QSKIP("needs root (or a user namespace) to change the neighbour table");
        if (!OnlyLoopback())
            QSKIP("clears the neighbour table: runs only in a private network namespace");
        const QString dev = QStringLiteral("orvarp0");
        if (Ip({"link", "add", dev, "type", "veth", "peer", "name", "orvarp1"}) != 0)
            QSKIP("cannot create a veth pair here");
        // Deleting one end of a veth pair removes the other too. The guard also runs when a check
        // fails, so the interfaces do not stay behind and make OnlyLoopback() false later.
        const auto removeLink = qScopeGuard([&] { Ip({"link", "del", dev}); });
        // A veth end has a carrier only while its peer is up, so both ends are brought up before
        // the address and the neighbour are added.
        QCOMPARE(Ip({"link", "set", dev, "up"}), 0);
        QCOMPARE(Ip({"link", "set", "orvarp1", "up"}), 0);
        QCOMPARE(Ip({"addr", "add", "10.77.0.1/24", "dev", dev}), 0);
        // The entry is added as stale because `ip neigh flush` passes over permanent entries by
        // default; a permanent one would survive even a flush that worked.
        QCOMPARE(
            Ip({"neigh", "replace", "10.77.0.2", "lladdr", "02:00:00:00:00:02", "dev", dev, "nud", "stale"}),
            0);
        QString table;
        QCOMPARE(Ip({"neigh", "show", "dev", dev}, &table), 0);
        // Shows that the entry was there before the flush. Without this, its absence afterwards
        // would prove nothing. The table is printed if the check fails.
        QVERIFY2(table.contains(QStringLiteral("10.77.0.2")), qPrintable(table));

        // init() removed the hook and no paths are overridden, so this starts the system's real
        // utility.
        StartArpFlush();
        // The flush runs in the background, so the table is read again until the entry is gone.
        // The exit code is tested first because a failed call can leave the text of an earlier one
        // in `table`.
        QTRY_VERIFY(Ip({"neigh", "show", "dev", dev}, &table) == 0 &&
                    !table.contains(QStringLiteral("10.77.0.2")));
        // The Ip calls wait for their own programs, so a child still found here could only come
        // from the flush.
        QTRY_COMPARE(Children(), QStringList());
    }
};

// Supplies main() with a QApplication, which the dialogs need. The moc file follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(CPasswordDialogTests)
#include "password_dialog_tests.moc"
