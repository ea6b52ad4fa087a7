#pragma once
// CZRDetectorDlg: the program's only top-level window. It owns everything that lives
// at run time: the adapter address, the four family sockets, their receivers and
// device tables, the detail panel's shown values and all controls.
#include "core/device_table.h"
#include "core/families.h"
#include "core/text_codec.h"
#include "discovery/receiver.h"
#include "platform/dialog_base.h"
#include "platform/udp_socket.h"

#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>

class QTreeWidget;

namespace orv {

class CZRDetectorDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CZRDetectorDlg(QWidget* parent = nullptr);
    ~CZRDetectorDlg() override;

    // Runs the start-up steps; returns false when socket creation failed (the window stays usable).
    bool OnInitDialog();

    // --- discovery ---
    void OnBnClickedSearch();
    void BindSockets();
    void RecreateSockets();
    void OnDetect(Family family, int param); // the WM_DETECT_* handlers

    // --- adapters ---
    void FillAdapterCombo(QString wanted);
    void OnCbnSelchangeAdapter();

    // --- list ---
    void InitListColumns();
    void RebuildList(Family family);
    void ClearList();

    // --- detail panel ---
    void ClearPanel();
    // An IP address field's value, first octet most significant.
    std::uint32_t IpField(int id) const;
    void SetIpField(int id, std::uint32_t value);

    // --- window ---
    void OnBnClickedClose();
    void OnTimer();
    void OnAbout();

    // Read by tests and the other subsystems.
    CDeviceTable& Table(Family f) { return *m_tables[Index(f)]; }
    CUdpSocket& Socket(Family f) { return m_sockets[Index(f)]; }
    bool ReceiverRunning(Family f) const { return m_receivers[Index(f)] && m_receivers[Index(f)]->Running(); }
    const QString& AdapterIp() const { return m_strAdapterIP; }
    QTreeWidget* List() const;
    QTimer& SearchTimer() { return m_searchTimer; }
    const CTextCodec& Codec() const { return m_codec; }
    int SelectedRow() const { return m_selectedRow; }

    // The checked family button; nothing else stores the current family.
    bool FamilyChecked(Family f) const;

protected:
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ConnectHandlers();
    void StopReceiversAndCloseSockets(int waitBeforeCloseMs);
    void StopReceiver(Family f);
    void AppendListRows(Family family);

    QString m_strAdapterIP;
    int m_selectedRow = -1;

    CDeviceTable m_relayTable{Family::Relay};
    CDeviceTable m_ubTable{Family::Ub};
    CDeviceTable m_ub2Table{Family::Ub2};
    CDeviceTable m_ub3Table{Family::Ub3};
    std::array<CDeviceTable*, 4> m_tables{&m_relayTable, &m_ubTable, &m_ub2Table, &m_ub3Table};

    // Relay, UB, UB2, UB3 (m_sockRelay .. m_sockUB3) and their receivers (m_hRecvRelay ..).
    std::array<CUdpSocket, 4> m_sockets;
    std::array<std::unique_ptr<CReceiver>, 4> m_receivers;

    std::uint32_t m_shownIp = 0;
    std::uint32_t m_shownNetmask = 0;
    std::uint32_t m_shownGateway = 0;
    int m_shownDhcp = 0;

    QTimer m_searchTimer; // ID_TIMER_SEARCH
    CTextCodec m_codec;

    // Which family's rows the list holds and how many, so replies append rows instead of
    // rebuilding the whole list.
    int m_listFamily = -1;
    int m_listRows = 0;
    bool m_closed = false;
};

} // namespace orv
