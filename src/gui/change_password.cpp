// Change Password (1017): sends a unit of the device families its new password.
#include "core/control_ids.h"
#include "core/ub_records.h"
#include "gui/changepass_dlg.h"
#include "gui/main_window.h"
#include "gui/message_box.h"

#include <QTreeWidget>

namespace orv {

void CZRDetectorDlg::OnChangePassword() {
    if (FamilyChecked(Family::Relay)) {
        ShowMessage(130, this);
        return;
    }
    if (m_selectedRow < 0) {
        ShowMessage(112, this);
        return;
    }
    for (Family f : {Family::Ub, Family::Ub2, Family::Ub3}) {
        if (!FamilyChecked(f))
            continue;
        const std::uint8_t* selected = SelectedRecord(f);
        if (!selected) {
            ShowMessage(112, this);
            return;
        }
        if (!ConfirmConflictedTarget(f))
            return;
        // The unit whose current password was checked is the unit that gets the new one,
        // even if a search refills the table while the dialog is open.
        const Bytes unit(selected, selected + Info(f).recordSize);
        CChangepassDlg dialog(m_codec, this);
        dialog.SetCurrentPassword(DeviceText(ub::Password(unit)));
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (!SelectedRecord(f)) {
            // The list was emptied by a search meanwhile: the unit is no longer the one on screen.
            ShowMessage(112, this);
            return;
        }
        const Bytes record = BuildPassRecord(
            f, unit, m_codec.Encode(dialog.NewPassword().toStdString(), ub::NEW_PASSWORD_LIMIT));
        SendAndWait(f, SendKind::Password, record);
        return;
    }
}

} // namespace orv
