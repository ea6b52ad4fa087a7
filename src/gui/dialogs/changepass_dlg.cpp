/*
 * Checks a typed password change and keeps the new password for the caller. OnApply passes the
 * three typed texts and the password given to SetCurrentPassword to CheckNewPassword; a refusal
 * shows its message and leaves the dialog open, otherwise m_strNew is set and the dialog accepts.
 */
#include "gui/dialogs/changepass_dlg.h"

#include "core/save_checks.h"
#include "core/text_codec.h"
#include "gui/dialogs/changepass_template.h"
#include "gui/parts/panel_reader.h"

#include <QPushButton>

namespace orv {

CChangepassDlg::CChangepassDlg(const CTextCodec& codec, QWidget* parent)
    : CDialogBase(CHANGEPASS_TEMPLATE, parent), m_codec(codec) {
    if (auto* apply = controlAs<QPushButton>(IDC_CHPASS_APPLY))
        connect(apply, &QPushButton::clicked, this, &CChangepassDlg::OnApply);
    if (auto* close = controlAs<QPushButton>(IDC_CHPASS_CLOSE))
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CChangepassDlg::OnApply() {
    const QString current = ControlText(IDC_CHPASS_CURRENT);
    const QString typed = ControlText(IDC_CHPASS_NEW);
    const QString retyped = ControlText(IDC_CHPASS_RETYPE);
    // After any message the edits keep what the user typed, to be corrected in place.
    if (const auto refused = CheckNewPassword(m_strCurrent.toStdString(), current.toStdString(),
                                              typed.toStdString(), retyped.toStdString(), m_codec)) {
        ShowCheckMessage(*this, *refused);
        return;
    }
    // Set only once the check has passed, so a refusal or Close leaves m_strNew untouched.
    m_strNew = typed;
    accept();
}

} // namespace orv
