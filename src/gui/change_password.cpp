// Change Password (1017): sends a unit of the device families its new password.
#include "core/family_profile.h"
#include "core/save_checks.h"
#include "gui/changepass_dlg.h"
#include "gui/control_ids.h"
#include "gui/main_window.h"
#include "gui/message_box.h"
#include "gui/panel_reader.h"

#include <QTreeView>

namespace orv {

void CZRDetectorDlg::OnChangePassword() {
    for (Family f : ALL_FAMILIES) {
        if (!FamilyChecked(f))
            continue;
        if (const auto refused = CheckPasswordFamily(f)) {
            ShowCheckMessage(*this, *refused);
            return;
        }
    }
    if (m_selectedRow < 0) {
        ShowMessage(MSG_SERVER_NOT_SELECTED, this);
        return;
    }
    for (Family f : ALL_FAMILIES) {
        if (!FamilyChecked(f) || !Profile(f).hasPassword)
            continue;
        const std::uint8_t* selected = SelectedRecord(f);
        if (!selected) {
            ShowMessage(MSG_SERVER_NOT_SELECTED, this);
            return;
        }
        if (!ConfirmConflictedTarget(f))
            return;
        // The unit whose current password was checked is the unit that gets the new one,
        // even if a search refills the table while the dialog is open.
        const Bytes unit(selected, selected + Info(f).recordSize);
        CChangepassDlg dialog(m_codec, this);
        dialog.SetCurrentPassword(QString::fromStdString(DevicePassword(unit, m_codec)));
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (!SelectedRecord(f)) {
            // The list was emptied by a search meanwhile: the unit is no longer the one on screen.
            ShowMessage(MSG_SERVER_NOT_SELECTED, this);
            return;
        }
        const Bytes record = BuildPasswordChange(f, unit, dialog.NewPassword().toStdString(), m_codec);
        SendAndWait(f, SendKind::Password, unit, record);
        return;
    }
}

} // namespace orv
