#include "gui/dialogs/pass_dlg.h"

#include "core/save_checks.h"
#include "gui/base/message_box.h"
#include "gui/dialogs/pass_template.h"
#include "platform/sleep.h"
#include "platform/string_table.h"

#include <QPushButton>
#include <QShowEvent>

namespace orv {

CPassDlg::CPassDlg(QWidget* parent) : CDialogBase(PASS_TEMPLATE, parent) {
    if (auto* ok = controlAs<QPushButton>(IDC_PASS_OK))
        connect(ok, &QPushButton::clicked, this, &CPassDlg::OnConfirm);
    if (auto* cancel = controlAs<QPushButton>(IDC_PASS_CANCEL))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_focusTimer.setSingleShot(true);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] { OnTimer(ID_TIMER_FOCUS); });
}

void CPassDlg::SetDevicePassword(const QString& password) {
    m_nPromptMode = 2;
    m_strExpected = password;
}

void CPassDlg::showEvent(QShowEvent* event) {
    CDialogBase::showEvent(event);
    if (!event->spontaneous()) // a restore from the task bar is no new prompt
        OnInitDialog();
}

void CPassDlg::OnInitDialog() {
    // The first tab stop, OK, starts with the focus; in the device check the timer then
    // moves it to the password edit, after the window manager has settled the activation.
    if (QWidget* ok = control(IDC_PASS_OK))
        ok->setFocus(Qt::OtherFocusReason);
    if (m_nPromptMode != 2)
        return;
    setWindowTitle(LoadString(STR_DEVICE_PASSWORD_CAPTION));
    ShowControl(IDC_PASS_ID_LABEL, false);
    ShowControl(IDC_PASS_ID, false);
    m_focusTimer.start(ScaledMilliseconds(30));
}

void CPassDlg::OnTimer(int timerId) {
    if (timerId != ID_TIMER_FOCUS)
        return;
    m_focusTimer.stop();
    if (QWidget* edit = control(IDC_PASS_PASSWORD))
        edit->setFocus(Qt::OtherFocusReason);
}

bool CPassDlg::OnEnterKey(QWidget* focus) {
    if (focus && focus == control(IDC_PASS_ID)) {
        if (QWidget* edit = control(IDC_PASS_PASSWORD))
            edit->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (focus && focus == control(IDC_PASS_PASSWORD)) {
        OnConfirm();
        return true;
    }
    return false; // Enter on a button or elsewhere does nothing
}

void CPassDlg::OnConfirm() {
    // The ID edit takes no part in the check.
    const QString password = ControlText(IDC_PASS_PASSWORD);
    if (m_nPromptMode != 2)
        return;
    if (const auto wrong = CheckDevicePassword(m_strExpected.toStdString(), password.toStdString())) {
        ShowMessage(wrong->id, this); // the typed text stays, so the user can correct it
        return;
    }
    accept();
}

} // namespace orv
