#pragma once
// The select-adapter dialog: the machine's adapters as a table (number, description,
// address, hardware address) with the stored adapter pre-selected; OK stores the chosen
// row's address as the profile value AdapterIP.
#include "gui/base/dialog_base.h"

#include <QString>

class QTreeWidget;

namespace orv {

class CSelectnetworkDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CSelectnetworkDlg(QWidget* parent = nullptr);

    // Initialises and runs the dialog modally; QDialog::Accepted after OK.
    int DoModal();

    bool OnInitDialog();
    void InitAdapterColumns();
    void FillAdapterList();
    void OnBnClickedOk();
    // Row of the list's last item-changed notification, whatever changed for it.
    void OnLvnItemchangedAdapterList(int row);

    int SelItem() const { return m_nSelItem; }
    const QString& StoredIp() const { return m_strStoredIP; }
    QTreeWidget* List() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ScrollToSelection();

    int m_nSelItem = -1;
    QString m_strStoredIP;
};

} // namespace orv
