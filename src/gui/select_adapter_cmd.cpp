// The "Setting" command (1028): the select-adapter dialog. After OK the sockets move to the
// stored address at once; the adapter list 1033 keeps showing its entry until it is used.
#include "gui/main_window.h"
#include "gui/select_network_dlg.h"
#include "platform/adapter_query.h"
#include "platform/settings.h"

namespace orv {

void CZRDetectorDlg::OnBnClickedSetting() {
    CSelectnetworkDlg dlg(this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    m_strAdapterIP = ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP);
    // The adapter followed from now on when the machine's adapters change.
    for (const AdapterInfo& a : QueryAdapters().value_or(std::vector<AdapterInfo>{}))
        if (QString::fromStdString(a.address) == m_strAdapterIP)
            m_chosenAdapter = a;
    m_adapterRebind.reset();
    ShowAdapterNotice(QString());
    RecreateSockets();
}

} // namespace orv
