#pragma once
// The About box opened from the main window's system menu.
#include "gui/base/dialog_base.h"

namespace orv {

class CAboutDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace orv
