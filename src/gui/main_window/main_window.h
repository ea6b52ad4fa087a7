#pragma once
// CZRDetectorDlg: the program's only top-level window. It owns the engine (sockets,
// receivers, unit tables, searching and sending) and routes the user's commands to it;
// it keeps the adapter the user chose, the detail panel's shown values and all controls.
#include "core/adapters.h"
#include "core/device_table.h"
#include "core/families.h"
#include "core/field_table.h"
#include "core/inventory_diff.h"
#include "core/text_codec.h"
#include "engine/engine.h"
#include "engine/save_job.h"
#include "gui/base/dialog_base.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QAction;
class QItemSelection;
class QStatusBar;
class QTreeView;

namespace orv {

class CActivityStatus;
class CStatusText;
struct WindowNeeds;
class CCommissionDlg;
class CAdapterWatch;
class CDeviceList;
class CWifiPanel;
class CRegistrationPanel;

class CZRDetectorDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CZRDetectorDlg(QWidget* parent = nullptr);
    ~CZRDetectorDlg() override;

    // Runs the start-up steps; returns false when socket creation failed (the window stays usable).
    bool OnInitDialog();

    // --- discovery ---
    // Starts the search of the family on screen; the window keeps answering while it is
    // pending, with the commands that would disturb it disabled.
    void OnBnClickedSearch();
    void BindSockets();
    // Says in the status line which family ports could not be bound and why (errno per
    // family, 0 when bound); clears what it said before once every port is bound.
    void ReportBindResults(const BindErrors& errors);
    void RecreateSockets();
    // The engine's reports of what its receivers took: a unit stored, second answers for
    // stored units, a relay server's acknowledgement.
    void OnUnitStored(Family family);
    void OnAnswerConflict(Family family);
    // The kernel dropped `count` answers of the family's search.
    void OnRepliesLost(Family family, unsigned count);
    // A relay server acknowledged: the one awaited one brings the refresh searches.
    void OnRelayAcknowledged();

    // --- adapters ---
    void FillAdapterCombo(const QString& wanted);
    void OnCbnSelchangeAdapter();
    // The machine's adapters changed: the list shows them; the chosen adapter stays chosen,
    // its binding following its new address once no search or save is under way; the
    // status line says when it is gone or lost its address.
    void OnAdaptersChanged();
    // Tells the window when the adapters change, from the start-up choice on (OnInitDialog);
    // tests make it look again.
    CAdapterWatch& AdapterWatch() { return *m_adapterWatch; }

    // --- list ---
    void InitListColumns();
    void RebuildList(Family family);
    void ClearList();

    // --- detail panel ---
    void OnLvnItemchangedList(int row);
    void FillFromRelayTable();
    void FillFromDeviceTable(Family family);
    void OnBnClickedDhcp();
    void EnableWifiBlock(bool enable);
    void ClearPanel();
    // An IP address field's value, first octet most significant.
    std::uint32_t IpField(int id) const;
    void SetIpField(int id, std::uint32_t value);

    // Writes the rows the list shows (or every family's units) to a CSV or JSON file and
    // says so in the status line, or in a message why not. OnExportList asks where first.
    void OnExportList(bool allFamilies);
    void ExportList(const QString& path, bool allFamilies);
    // Compares the family on screen with the units of that family in a saved list (the
    // export's JSON or CSV, or `orvanta list --format json`): marks the new and changed rows
    // and names the missing units in a small window; a message says why a file cannot be
    // used. OnCompareWithSavedList asks for the file first.
    void OnCompareWithSavedList();
    void CompareWithSavedList(const QString& path);
    void ShowMissingUnits(const std::vector<InventoryUnit>& missing, std::size_t saved, Family family);

    // Marks the address fields and says in the status line when the address typed is used
    // by another listed unit or this PC, the mask has holes or the gateway lies outside the
    // subnet; hints only, Save is not affected. Cleared when another unit is shown.
    void UpdateAddressHints();
    void ClearAddressHints();

    // --- family and mode buttons ---
    void OnBnClickedFamilyRelay();
    void OnBnClickedFamilyUb();
    void OnBnClickedFamilyUb2();
    void OnBnClickedFamilyUb3();
    void OnBnClickedMode(int button);
    // The panel was shaped for another family.
    void FamilyShown(Family family);

    // --- configuration ---
    void OnSaveSetting();
    void OnChangePassword();
    void OnBnClickedStaMode();
    void OnBnClickedStaDhcp();

    // --- registration panel and select-adapter dialog (hidden in this configuration) ---
    void OnBnClickedMacRegist();
    void OnEnSetfocusBuyerHint();
    void OnEnKillfocusBuyer();
    void OnBnClickedSetting();
    // A registration request is on its way (the button is disabled meanwhile).
    bool RegistrationRunning() const;

    // --- window ---
    void OnBnClickedClose();
    void OnTimer();
    void OnAbout();
    // The save log's viewer (context menu, Ctrl+L).
    void OnSaveLog();
    // "Configure selected units..." (list menu, Ctrl+Shift+C): the commissioning dialog
    // for the selected units of the family on screen.
    void OnConfigureSelected();
    QAction* CommissionAction() const { return m_commissionAction; }
    CCommissionDlg* CommissionDialog() const;

    // --- status line ---
    // Replaces the text of the status line at the bottom of the window.
    void ShowStatus(const QString& text);
    QString StatusText() const;
    // What the left part of the status line says the window is doing.
    QString ActivityText() const;

    // What a support request needs: versions, adapter, sockets, counts, the last reports.
    // Never a password or the access word.
    QString DiagnosticsText() const;

    // Read by tests and the other subsystems.
    CEngine& Engine() { return m_engine; }
    const CDeviceTable& Table(Family f) const { return m_engine.Table(f); }
    bool ReceiverRunning(Family f) const { return m_engine.ReceiverRunning(f); }
    bool SearchPending() const { return m_engine.AnySearchPending(); }
    const QString& AdapterIp() const { return m_strAdapterIP; }
    QTreeView* List() const;
    const CDeviceList& DeviceList() const { return *m_deviceList; }
    QTimer& SearchTimer() { return m_searchTimer; }
    // Relay acknowledgements that came while no set request waited for one.
    int IgnoredAcks() const { return m_engine.IgnoredAcks(); }
    const CTextCodec& Codec() const { return m_codec; }
    int SelectedRow() const { return m_selectedRow; }
    std::uint32_t ShownIp() const { return m_shownIp; }
    std::uint32_t ShownNetmask() const { return m_shownNetmask; }
    std::uint32_t ShownGateway() const { return m_shownGateway; }
    int ShownDhcp() const { return m_shownDhcp; }

    // The checked family button; nothing else stores the current family.
    bool FamilyChecked(Family f) const;
    // The family whose units the list shows: the one checked family button.
    Family ShownFamily() const;

protected:
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ConnectHandlers();
    void ConnectAddressHints();
    void CreateStatusLine();
    // Where the window was and how large, as the user left it, never larger than the screen.
    void RestorePlacement();
    // What the window needs of the screen: its smallest size, the height that shows all of it.
    WindowNeeds PlacementNeeds() const;
    // Fits the window again once its frame is known, if the frame sticks out of the screen.
    void FitToRealFrame();
    void SavePlacement() const;
    void CreateSaveLogCommand();
    void CreateCommissionCommand();
    // The command is on while units of the family on screen are selected and nothing else
    // is sent or searched.
    void UpdateCommissionCommand();
    // The dialog's run ends at once, its units logged (the window closes).
    void EndCommission();
    void ConnectEngine();
    void WatchAdapters();
    // The list shows these adapters, entry `current` selected (-1: none).
    void ShowAdapters(const std::vector<AdapterInfo>& adapters, int current);
    bool AdapterRebindMustWait() const;
    // Binds to the chosen adapter's new address now, or later when it must wait.
    void RebindToChosenAdapter();
    // Says what is wrong with the chosen adapter; empty: clears what it said, if still shown.
    void ShowAdapterNotice(const QString& text);
    void StopReceiversAndCloseSockets(int waitBeforeCloseMs);
    // Search, the family buttons, the adapter list and Change Password are off while a
    // search is pending; Save and the list also while the units take what was sent.
    void UpdateCommandStates();
    void OnSearchDone(Family family);
    void MarkConflictedRows(Family family);
    void CreateDeviceList();
    void ForgetSelection();
    // A unit with two different answers, or with a MAC no single unit can own (IsOddMac),
    // is written to only when the user confirms.
    bool ConfirmConflictedTarget(Family family);
    // Selection or current row changed: the panel follows when the addressed row changes.
    void OnListSelectionChanged();

    QString DeviceText(std::span<const std::uint8_t> field) const;
    // Record m_selectedRow of the family's table, or nullptr when there is no such record.
    const std::uint8_t* SelectedRecord(Family f) const;
    void SetAddressFields(Family f, const std::uint8_t* record);
    // Switches the controls of the fields the edit rules gate (those of `gate` only, or
    // all) as the rules say for the selected unit and the panel as it stands.
    void ApplyEditRules(FieldId gate = FieldId::None);
    void RecordShownValues();

    void SaveRelayServer();
    void SaveDevice(Family f);
    // Runs a save job for the record: Save and list wait for the units, disabled until
    // the window's search 5 s after the send, which the job judges; the status line
    // shows the job (CActivityStatus). `unit` is the stored answer of the unit addressed.
    void SendAndWait(Family f, SendKind kind, std::span<const std::uint8_t> unit,
                     std::span<const std::uint8_t> record);
    void OnRelayRefreshTimer();

    QString m_strAdapterIP;
    int m_selectedRow = -1;

    // Sockets, receivers and the unit tables (m_relayTable .. m_ub3Table) live here.
    CEngine m_engine;

    std::uint32_t m_shownIp = 0;
    std::uint32_t m_shownNetmask = 0;
    std::uint32_t m_shownGateway = 0;
    int m_shownDhcp = 0;

    // ID_TIMER_SEARCH: the first search, and the look of the save job waiting.
    QTimer m_searchTimer;
    // The window's search after a save is made this long after the send (unscaled).
    static constexpr int SAVE_LOOK_MS = 5000;
    // Since the ARP flush of the save in progress started (Save clicked); the save job
    // sends what is left of its pause later.
    QElapsedTimer m_arpFlushClock;
    // A save job whose record waits for that pause to end.
    QPointer<CSaveJob> m_sendingJob;
    // The address hint the status line shows, if any.
    QString m_addressHintStatus;
    // The status line said that this process may not clear the ARP cache.
    bool m_arpFlushNoticeShown = false;
    // The searches an acknowledgement brings, 30 ms and a second later, without holding
    // the window.
    QTimer m_relayRefreshTimer;
    int m_relayRefreshSearches = 0;
    // A refresh search is pending: what follows it is decided when it is done.
    bool m_relayRefreshSearching = false;
    // The notice of answers lost to a full receive buffer, while the status line shows it:
    // it is about one search, and the next one takes it away.
    QString m_strLostNotice;
    CTextCodec m_codec;

    CDeviceList* m_deviceList = nullptr;
    QDialog* m_missingUnits = nullptr; // the units a comparison found missing
    std::unique_ptr<CWifiPanel> m_wifiPanel;
    // The MAC of the unit m_selectedRow addressed when it was picked: a record found at
    // that row later is used only while it is still that unit.
    std::array<std::uint8_t, 6> m_selectedMac{};
    bool m_closed = false;
    // A search that started before the window was active had the adapter list off when
    // the window took the focus; it gets the focus once the search is done, as it would
    // have without the search.
    bool m_startFocusPending = false;

    QStatusBar* m_statusBar = nullptr;
    bool m_fitToRealFrame = false; // placed by an assumed frame, the real one not seen yet
    QSize m_wantedSize;            // the size it had before the screen bounded it
    CStatusText* m_statusLabel = nullptr;
    CStatusText* m_activityLabel = nullptr;
    CActivityStatus* m_activity = nullptr;
    QAction* m_saveLogAction = nullptr;
    QAction* m_commissionAction = nullptr;
    QPointer<CCommissionDlg> m_commission;
    // What the last bind said in the status line, if anything.
    QString m_strBindStatus;

    // The adapter the sockets are bound to, as the last query saw it; known by its name
    // and hardware address, which survive a change of address. None while there is none.
    std::optional<AdapterInfo> m_chosenAdapter;
    CAdapterWatch* m_adapterWatch = nullptr;
    // A change of the chosen adapter's address waits for the search or save under way.
    struct AdapterRebind {
        QString address;
        bool store; // the user's choice followed, as opposed to a first choice
    };
    std::optional<AdapterRebind> m_adapterRebind;
    // The drop-down list was open when the adapters changed.
    bool m_adapterRefillPending = false;
    QTimer m_adapterRetryTimer;
    QString m_strAdapterNotice;

    CRegistrationPanel* m_registrationPanel = nullptr;
};

} // namespace orv
