#pragma once
// The prompt for a unit's password before its settings are written. It checks the typed
// text against the password the unit reported; nothing goes on the wire while it is open.
#include "gui/base/dialog_base.h"

#include <QString>
#include <QTimer>

namespace orv {

class CPassDlg : public CDialogBase {
    Q_OBJECT
public:
    // Focus timer; it shares its number with the password edit it serves.
    static constexpr int ID_TIMER_FOCUS = 1007;

    explicit CPassDlg(QWidget* parent = nullptr);

    // Switches to the device-password check against `password` (the unit's, decoded).
    void SetDevicePassword(const QString& password);

    int m_nPromptMode = 1; // 2: device-password check; other modes accept nothing
    QString m_strExpected;

protected:
    void showEvent(QShowEvent* event) override;
    bool OnEnterKey(QWidget* focus) override;

private:
    void OnInitDialog();
    void OnTimer(int timerId);
    void OnConfirm();

    QTimer m_focusTimer;
};

} // namespace orv
