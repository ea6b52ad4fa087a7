// The main window's searches and families: the Search command, the binding of the family
// sockets and the receivers' events, and the family and mode buttons.
#include "core/family_profile.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "gui/parts/activity_status.h"
#include "gui/parts/device_list.h"
#include "platform/debug_output.h"
#include "platform/sleep.h"
#include "platform/string_table.h"

#include <QComboBox>
#include <QTreeView>

namespace orv {

void CZRDetectorDlg::ConnectEngine() {
    connect(&m_engine, &CEngine::searchStarted, this, [this](Family f) {
        if (!m_strLostNotice.isEmpty() && StatusText() == m_strLostNotice)
            ShowStatus({});
        m_strLostNotice.clear();
        if (FamilyChecked(f)) {
            ClearList();
            m_activity->SearchStarted(f, ControlText(FamilyButton(f)), m_strAdapterIP);
        }
        UpdateCommandStates();
    });
    connect(&m_engine, &CEngine::searchDone, this, [this](Family f) {
        m_activity->SearchDone(f);
        OnSearchDone(f);
    });
    connect(&m_engine, &CEngine::unitStored, this, &CZRDetectorDlg::OnUnitStored);
    connect(&m_engine, &CEngine::answerConflict, this, &CZRDetectorDlg::OnAnswerConflict);
    connect(&m_engine, &CEngine::relayAcknowledged, this, &CZRDetectorDlg::OnRelayAcknowledged);
    connect(&m_engine, &CEngine::repliesLost, this, &CZRDetectorDlg::OnRepliesLost);
    connect(&m_engine, &CEngine::bindFinished, this, [this](const BindErrors& errors) {
        ReportBindResults(errors);
        UpdateCommandStates();
    });
}

void CZRDetectorDlg::BindSockets() {
    m_engine.Bind(m_strAdapterIP.toStdString());
}

void CZRDetectorDlg::RecreateSockets() {
    m_engine.Rebind(m_strAdapterIP.toStdString());
}

void CZRDetectorDlg::OnBnClickedSearch() {
    ClearPanel();
    for (Family f : ALL_FAMILIES)
        if (FamilyChecked(f)) {
            m_engine.Search(f);
            return; // exactly one family button is checked
        }
}

void CZRDetectorDlg::OnSearchDone(Family family) {
    UpdateCommandStates();
    if (family != Family::Relay || !std::exchange(m_relayRefreshSearching, false))
        return;
    // A second look a second later when the first found nothing yet.
    if (++m_relayRefreshSearches == 1 && m_deviceList->UnitCount() == 0) {
        m_relayRefreshTimer.start(ScaledMilliseconds(1000));
        return;
    }
    DebugOutput("HHHHHHHH From server message S or D reply.");
    UpdateCommandStates();
}

void CZRDetectorDlg::UpdateCommandStates() {
    const bool searching = m_engine.AnySearchPending();
    // After a send, the units take the new settings until the search that follows; what
    // the user starts typing meanwhile would be emptied by it.
    if (searching && !isActiveWindow())
        m_startFocusPending = true;
    const bool waiting =
        m_sendingJob || m_searchTimer.isActive() || m_relayRefreshTimer.isActive() || m_relayRefreshSearching;
    for (int id : {IDC_SEARCH, IDC_FAMILY_RELAY, IDC_FAMILY_UB, IDC_FAMILY_UB2, IDC_FAMILY_UB3, IDC_ADAPTER,
                   IDC_CHANGE_PASSWORD})
        EnableControl(id, !searching);
    EnableControl(IDC_SAVE_SETTING, !searching && !waiting);
    EnableControl(IDC_LIST, !searching && !waiting);
    UpdateCommissionCommand();
    if (!searching && std::exchange(m_startFocusPending, false))
        if (QWidget* adapters = control(IDC_ADAPTER))
            adapters->setFocus(Qt::OtherFocusReason);
}

void CZRDetectorDlg::OnUnitStored(Family family) {
    static constexpr std::array<const char*, 4> REPLY_TEXT = {
        "HHHHHHHH From server message G reply .",
        "HHHHHHHH From UB server message find reply.",
        "HHHHHHHH From UB2 server message find reply.",
        "HHHHHHHH From UB3 server message find reply.",
    };
    // Every family's replies are kept, but the list and the panel belong to the family on
    // screen: a late reply of another family must not put its rows under them.
    if (FamilyChecked(family)) {
        RebuildList(family);
        m_activity->UnitsListed(family);
    }
    DebugOutput(REPLY_TEXT[Index(family)]);
}

void CZRDetectorDlg::OnRepliesLost(Family family, unsigned count) {
    // The list on screen may lack units: say so until something else is to be said.
    if (FamilyChecked(family)) {
        m_strLostNotice = LoadString(MSG_REPLIES_LOST).arg(count).arg(ControlText(FamilyButton(family)));
        ShowStatus(m_strLostNotice);
    }
}

void CZRDetectorDlg::OnAnswerConflict(Family family) {
    if (FamilyChecked(family))
        MarkConflictedRows(family);
}

void CZRDetectorDlg::OnRelayAcknowledged() {
    // A relay server took new settings: look again at once, and once more a second later
    // when the first look found nothing yet.
    m_relayRefreshSearches = 0;
    m_relayRefreshTimer.start(ScaledMilliseconds(30));
}

void CZRDetectorDlg::OnRelayRefreshTimer() {
    // The user may have turned to another family meanwhile; that one is not searched for us.
    if (FamilyChecked(Family::Relay)) {
        m_relayRefreshSearching = true;
        OnBnClickedSearch();
        if (!m_engine.SearchPending(Family::Relay))
            OnSearchDone(Family::Relay); // no socket to search with: go on as after one
        return;
    }
    DebugOutput("HHHHHHHH From server message S or D reply.");
    UpdateCommandStates();
}

// The family buttons shape the panel for one family, as its profile says; the mode
// buttons relabel and switch the first relay-server address.
namespace {

void SetEnabled(CDialogBase& w, int id, Switch s) {
    if (s != Switch::Keep)
        w.EnableControl(id, s == Switch::On);
}

void SetShown(CDialogBase& w, int id, Switch s) {
    if (s != Switch::Keep)
        w.ShowControl(id, s == Switch::On);
}

void SetRegistrationTypes(CDialogBase& w, const RegistrationShape& registration) {
    auto* combo = w.controlAs<QComboBox>(IDC_REG_TYPE);
    combo->clear();
    for (std::string_view type : registration.types)
        if (!type.empty())
            combo->addItem(QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())));
    combo->setCurrentIndex(-1);
}

// Empties the list and the panel and shows the fields and controls the family has.
void ShapePanel(CZRDetectorDlg& w, Family chosen) {
    const FamilyProfile& p = Profile(chosen);
    w.FamilyShown(chosen);
    SetRegistrationTypes(w, p.registration);
    w.SetControlText(IDC_BUYER, QString());
    w.ClearList();
    SetEnabled(w, IDC_RELAY1, p.shape.relay1Enabled);
    SetEnabled(w, IDC_PORT, p.shape.portEnabled);
    SetEnabled(w, IDC_NAME, p.shape.nameEnabled);
    SetEnabled(w, IDC_RELAY2, p.shape.relay2Enabled);
    SetEnabled(w, IDC_COMPANY_ID, p.shape.companyIdEnabled);
    w.ShowControl(IDC_DHCP, true);
    w.ShowControl(IDC_CHANGE_PASSWORD, p.hasPassword);
    for (Family f : ALL_FAMILIES)
        if (f != chosen)
            w.SetCheck(FamilyButton(f), false);
    for (int button : MODE_BUTTONS)
        w.ShowControl(button, p.hasModeChoice);
    SetShown(w, IDC_RELAY2_LABEL, p.shape.relay2Shown);
    SetShown(w, IDC_RELAY2, p.shape.relay2Shown);
    w.EnableWifiBlock(p.hasWifi);
    if (p.clientModeLabel != MSG_NONE)
        w.SetControlText(IDC_RELAY1_LABEL, LoadString(p.clientModeLabel));
    w.ClearPanel();
}

} // namespace

void CZRDetectorDlg::OnBnClickedFamilyRelay() {
    ShapePanel(*this, Family::Relay);
}

void CZRDetectorDlg::OnBnClickedFamilyUb() {
    ShapePanel(*this, Family::Ub);
}

void CZRDetectorDlg::OnBnClickedFamilyUb2() {
    ShapePanel(*this, Family::Ub2);
}

void CZRDetectorDlg::OnBnClickedFamilyUb3() {
    ShapePanel(*this, Family::Ub3);
}

void CZRDetectorDlg::OnBnClickedMode(int button) {
    if (!IsChecked(button))
        return;
    ApplyEditRules(FieldId::Mode);
    for (std::size_t m = 0; m < MODE_BUTTONS.size(); ++m)
        if (MODE_BUTTONS[m] == button)
            SetControlText(IDC_RELAY1_LABEL, LoadString(MODE_VIEWS[m].relay1Label));
}

} // namespace orv
