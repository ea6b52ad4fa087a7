/*
 * Builds the About box from ABOUT_TEMPLATE; its OK button closes it with the accepted result.
 */
#include "gui/dialogs/about_dlg.h"

#include "gui/dialogs/about_template.h"

#include <QPushButton>

namespace orv {

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogBase(ABOUT_TEMPLATE, parent) {
    if (auto* ok = controlAs<QPushButton>(IDC_ABOUT_OK))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace orv
