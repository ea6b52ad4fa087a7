#pragma once
// Asks for a unit's current password and a new one typed twice. The caller sends the new
// password; this dialog only checks what was typed.
#include "gui/base/dialog_base.h"

#include <QString>

namespace orv {

class CTextCodec;

class CChangepassDlg : public CDialogBase {
    Q_OBJECT
public:
    // `codec` is the device code page, in which the length limit counts bytes; it must
    // outlive the dialog.
    explicit CChangepassDlg(const CTextCodec& codec, QWidget* parent = nullptr);

    void SetCurrentPassword(const QString& password) { m_strCurrent = password; }
    // The new password after a successful apply; empty otherwise.
    QString NewPassword() const { return m_strNew; }

    QString m_strCurrent;
    QString m_strNew;

private:
    void OnApply();

    const CTextCodec& m_codec;
};

} // namespace orv
