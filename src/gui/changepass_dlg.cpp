#include "gui/changepass_dlg.h"

#include "core/text_codec.h"
#include "gui/changepass_template.h"
#include "gui/message_box.h"
#include "platform/string_table.h"

#include <QPushButton>
#include <limits>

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
    if (current != m_strCurrent) {
        ShowMessage(104, this);
        return;
    }
    if (typed != retyped) {
        ShowMessage(105, this);
        return;
    }
    if (!m_codec.CanEncode(typed.toStdString())) {
        // Sent as it stands, the unit would hold a password with '?' where these were.
        ShowMessage(MSG_TEXT_NOT_STORABLE, this,
                    {control(IDC_CHPASS_NEW)->accessibleName(), QString::fromStdString(m_codec.CodePage())});
        return;
    }
    const std::size_t bytes =
        m_codec.Encode(typed.toStdString(), std::numeric_limits<std::size_t>::max()).size();
    if (bytes > MAX_PASSWORD_BYTES) {
        ShowMessage(106, this);
        return;
    }
    m_strNew = typed;
    accept();
}

} // namespace orv
