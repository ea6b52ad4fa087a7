#include "gui/main_window/main_window.h"
#include "core/datagrams.h"
#include "core/list_cells.h"
#include "gui/base/message_box.h"
#include "gui/base/window_fit.h"
#include "gui/control_ids.h"
#include "gui/controls/my_color_edit.h"
#include "gui/dialogs/about_dlg.h"
#include "gui/main_window/main_template.h"
#include "gui/parts/activity_status.h"
#include "gui/parts/device_list.h"
#include "gui/parts/registration_panel.h"
#include "gui/parts/wifi_panel.h"
#include "platform/debug_output.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/string_table.h"
#include "platform/ui_language.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSysInfo>
#include <QTreeView>
#include <algorithm>

namespace orv {

namespace {
// Socket-creation failure messages, by family.
constexpr std::array<MessageId, 4> SOCKET_FAILURE_MESSAGE = {MSG_SOCKET1_FAILED, MSG_SOCKET2_FAILED,
                                                             MSG_SOCKET3_FAILED, MSG_SOCKET4_FAILED};

QString DeviceCodePage() {
    return ReadSetting("Device/CodePage", QString::fromLatin1(DefaultCodePage(CurrentUiLanguage())))
        .toString();
}
} // namespace

CZRDetectorDlg::CZRDetectorDlg(QWidget* parent)
    : CDialogBase(MAIN_TEMPLATE, parent, DialogSizing::Resizable), m_codec(DeviceCodePage().toStdString()) {
    m_searchTimer.setSingleShot(true);
    m_relayRefreshTimer.setSingleShot(true);
    // A top-level window of its own: minimisable, maximisable, with its own task-bar entry.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    CreateStatusLine();
    m_registrationPanel = new CRegistrationPanel(*this, [this] { return ShownFamily(); });
    CreateDeviceList();
    // A larger window shows more units, a shorter one fewer, down to six, before anything
    // scrolls: a laptop's screen shows the whole window. The panel keeps its layout.
    SetGrowingControl(IDC_LIST, m_deviceList->HeightForRows(6));
    m_activity = new CActivityStatus(m_activityLabel, m_engine, *m_deviceList, m_codec, this);
    CreateSaveLogCommand();
    CreateCommissionCommand();
    m_wifiPanel = std::make_unique<CWifiPanel>(*this, m_codec);
    ConnectHandlers();
    ConnectAddressHints();
    ConnectEngine();
}

CZRDetectorDlg::~CZRDetectorDlg() {
    // Its run uses the engine, which goes before the window's child widgets do.
    EndCommission();
    if (m_sendingJob)
        m_sendingJob->Cancel(); // nothing sent yet: nothing to log
    m_activity->WindowClosing();
    // Whatever way the window ended, nothing may keep running behind it.
    if (!m_closed)
        StopReceiversAndCloseSockets(200);
    m_registrationPanel->Cancel();
}

QTreeView* CZRDetectorDlg::List() const {
    return controlAs<QTreeView>(IDC_LIST);
}

bool CZRDetectorDlg::FamilyChecked(Family f) const {
    return IsChecked(FamilyButton(f));
}

Family CZRDetectorDlg::ShownFamily() const {
    for (Family f : ALL_FAMILIES)
        if (FamilyChecked(f))
            return f;
    return Family::Relay;
}

bool CZRDetectorDlg::RegistrationRunning() const {
    return m_registrationPanel->Running();
}

void CZRDetectorDlg::OnBnClickedMacRegist() {
    m_registrationPanel->Register();
}

void CZRDetectorDlg::OnEnSetfocusBuyerHint() {
    m_registrationPanel->ShowBuyerField();
}

void CZRDetectorDlg::OnEnKillfocusBuyer() {
    m_registrationPanel->ShowBuyerHintIfEmpty();
}

void CZRDetectorDlg::ConnectHandlers() {
    auto clicked = [this](int id, auto handler) {
        if (auto* b = controlAs<QAbstractButton>(id))
            connect(b, &QAbstractButton::clicked, this, handler);
    };
    clicked(IDC_SEARCH, [this] { OnBnClickedSearch(); });
    // F5 searches, wherever the focus is in the window: as a click of the button, so it does
    // nothing while the button is off (a search or save under way).
    auto* search = new QAction(this);
    search->setObjectName(QStringLiteral("searchAction"));
    search->setShortcut(QKeySequence(Qt::Key_F5));
    search->setShortcutContext(Qt::WindowShortcut);
    addAction(search);
    connect(search, &QAction::triggered, this, [this] {
        if (auto* b = controlAs<QAbstractButton>(IDC_SEARCH))
            b->click();
    });
    clicked(IDC_FAMILY_RELAY, [this] { OnBnClickedFamilyRelay(); });
    clicked(IDC_FAMILY_UB, [this] { OnBnClickedFamilyUb(); });
    clicked(IDC_FAMILY_UB2, [this] { OnBnClickedFamilyUb2(); });
    clicked(IDC_FAMILY_UB3, [this] { OnBnClickedFamilyUb3(); });
    for (int mode : {IDC_MODE_CLIENT, IDC_MODE_STANDALONE, IDC_MODE_SERVER})
        clicked(mode, [this, mode] { OnBnClickedMode(mode); });
    clicked(IDC_DHCP, [this] { OnBnClickedDhcp(); });
    clicked(IDC_SAVE_SETTING, [this] { OnSaveSetting(); });
    clicked(IDC_CHANGE_PASSWORD, [this] { OnChangePassword(); });
    clicked(IDC_STA_MODE, [this] { OnBnClickedStaMode(); });
    clicked(IDC_STA_DHCP, [this] { OnBnClickedStaDhcp(); });
    clicked(IDC_SETTING, [this] { OnBnClickedSetting(); });
    m_registrationPanel->Connect([this] { OnBnClickedMacRegist(); }, [this] { OnEnSetfocusBuyerHint(); },
                                 [this] { OnEnKillfocusBuyer(); });
    connect(List()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnListSelectionChanged(); });
    connect(List()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { OnListSelectionChanged(); });
    clicked(IDC_CLOSE, [this] { OnBnClickedClose(); });
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(&m_relayRefreshTimer, &QTimer::timeout, this, [this] { OnRelayRefreshTimer(); });
    if (auto* combo = controlAs<QComboBox>(IDC_ADAPTER))
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this] { OnCbnSelchangeAdapter(); });
}

bool CZRDetectorDlg::OnInitDialog() {
    RestorePlacement();
    // Buyer placeholder: grey "BUYER" over the hidden buyer edit.
    if (auto* hint = controlAs<CMyColorEdit>(IDC_BUYER_HINT); hint && hint->Mode() == 0)
        hint->SetTextColor(QColor(205, 205, 205));
    ShowControl(IDC_BUYER, false);
    ShowControl(IDC_BUYER_HINT, false);
    SetControlText(IDC_BUYER_HINT, QStringLiteral("BUYER"));

    InitListColumns();

    for (int id : {IDC_MAC, IDC_STA_MAC})
        if (auto* e = controlAs<QLineEdit>(id))
            e->setReadOnly(true);
    for (int id : {IDC_RELAY1, IDC_PORT, IDC_NAME, IDC_RELAY2, IDC_COMPANY_ID})
        EnableControl(id, false);
    EnableWifiBlock(false);
    // A port is typed as decimal digits; the save still checks its range.
    if (auto* port = controlAs<QLineEdit>(IDC_PORT))
        port->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), port));

    SetCheck(IDC_FAMILY_RELAY, true);
    for (int id : {IDC_FAMILY_UB, IDC_FAMILY_UB2, IDC_FAMILY_UB3})
        SetCheck(id, false);
    SetCheck(IDC_MODE_CLIENT, true);
    SetCheck(IDC_MODE_STANDALONE, false);
    SetCheck(IDC_MODE_SERVER, false);
    for (int id : {IDC_MODE_CLIENT, IDC_MODE_STANDALONE, IDC_MODE_SERVER})
        ShowControl(id, false);

    if (auto* types = controlAs<QComboBox>(IDC_REG_TYPE)) {
        types->clear();
        types->addItems({"RL_SWITCH", "RL_PUSH", "RL_SOCKET"});
        types->setCurrentIndex(-1);
    }
    for (int id : {IDC_AP_AUTH, IDC_STA_AUTH})
        if (auto* auth = controlAs<QComboBox>(id)) {
            auth->clear();
            auth->addItems({"WPA2", "WPA", "WEP", "NONE"});
            auth->setCurrentIndex(3);
        }
    ShowControl(IDC_CHANGE_PASSWORD, false);

    if (Family failed{}; !m_engine.OpenSockets(&failed)) {
        ShowMessage(SOCKET_FAILURE_MESSAGE[Index(failed)], this);
        return false;
    }

    m_strAdapterIP = ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP);
    FillAdapterCombo(m_strAdapterIP);
    WatchAdapters();
    BindSockets();
    m_searchTimer.start(ScaledMilliseconds(30));
    return true;
}

void CZRDetectorDlg::OnTimer() {
    m_searchTimer.stop();
    // The after-send search ends the wait for a relay acknowledgement.
    m_engine.ExpectRelayAck(false);
    // The save waiting makes it its look: it searches through OnBnClickedSearch (lookWanted).
    if (CSaveJob* save = m_activity->Save(); save && save->Stage() == SaveStage::Waiting)
        save->Look();
    else
        OnBnClickedSearch();
    UpdateCommandStates();
}

void CZRDetectorDlg::StopReceiversAndCloseSockets(int waitBeforeCloseMs) {
    // A pending search ends here too: nothing of it reaches the wire afterwards.
    m_engine.Shutdown(waitBeforeCloseMs);
    m_searchTimer.stop();
    m_relayRefreshTimer.stop();
    m_relayRefreshSearching = false;
}

void CZRDetectorDlg::OnBnClickedClose() {
    // Off the screen at once; the receivers take their grace periods to stop behind it.
    hide();
    StopReceiversAndCloseSockets(100);
    m_closed = true;
    accept();
}

void CZRDetectorDlg::done(int result) {
    SavePlacement();
    // A commissioning still running ends before the sockets close: its units are logged.
    EndCommission();
    // Escape and the close box end the window without the Close button's steps; the
    // receivers are stopped and the sockets closed here all the same.
    if (!m_closed) {
        hide();
        StopReceiversAndCloseSockets(200);
        m_closed = true;
    }
    // A record still waiting for the flush's pause is not sent; a save still waiting for
    // its unit will not be judged: its line says so.
    if (m_sendingJob)
        m_sendingJob->Cancel();
    m_activity->WindowClosing();
    // A registration still on its way would answer into a closed window.
    m_registrationPanel->Cancel();
    CDialogBase::done(result);
}

void CZRDetectorDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Linux window managers own the system menu, so the About item lives in the
    // window's own context menu.
    const QString text = LoadString(STR_ABOUT_MENU);
    if (text.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(text, this, [this] { OnAbout(); });
    menu.addAction(LoadString(STR_COPY_DIAGNOSTICS), this, [this] {
        QApplication::clipboard()->setText(DiagnosticsText());
        ShowStatus(LoadString(MSG_DIAGNOSTICS_COPIED));
    });
    menu.addAction(m_saveLogAction);
    menu.exec(event->globalPos());
}

QString CZRDetectorDlg::DiagnosticsText() const {
    QStringList lines;
    lines << QStringLiteral("%1 %2, Qt %3, %4, kernel %5")
                 .arg(QApplication::applicationName(), QApplication::applicationVersion(),
                      QString::fromLatin1(qVersion()), QSysInfo::prettyProductName(),
                      QSysInfo::kernelVersion());
    lines << QStringLiteral("Interface: %1; device code page: %2")
                 .arg(CurrentUiLanguage() == UiLanguage::Korean ? QStringLiteral("Korean")
                                                                : QStringLiteral("English"),
                      QString::fromStdString(m_codec.CodePage()));
    lines << QStringLiteral("Adapter chosen: %1; sockets bound to: %2")
                 .arg(m_strAdapterIP.isEmpty() ? QStringLiteral("none") : m_strAdapterIP,
                      m_engine.BoundAddress().empty() ? QStringLiteral("none")
                                                      : QString::fromStdString(m_engine.BoundAddress()));
    for (Family f : ALL_FAMILIES) {
        const CDeviceTable& table = Table(f);
        int conflicted = 0;
        for (std::uint32_t i = 0; i < table.Count(); ++i)
            conflicted += table.Conflicted(i) ? 1 : 0;
        lines << QStringLiteral("%1 (port %2): socket %3, receiver %4, %5 units, %6 with two answers")
                     .arg(QString::fromLatin1(Info(f).receiverName))
                     .arg(Info(f).port)
                     .arg(m_engine.SocketOpen(f) ? QStringLiteral("open") : QStringLiteral("closed"),
                          ReceiverRunning(f) ? QStringLiteral("running") : QStringLiteral("stopped"))
                     .arg(table.Count())
                     .arg(conflicted);
    }
    lines << QStringLiteral("Last bind report: %1")
                 .arg(m_strBindStatus.isEmpty() ? QStringLiteral("all bound") : m_strBindStatus);
    lines << QStringLiteral("Status: %1").arg(StatusText());
    lines << QStringLiteral("Activity: %1").arg(ActivityText());
    lines << QStringLiteral(
                 "Diagnostic lines on stderr: %1 (QT_LOGGING_RULES=orvanta.diagnostics.debug=true)")
                 .arg(DebugOutputEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void CZRDetectorDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

// The main window's place and size: kept in the settings when it closes and taken up again
// at the next start, always within the screen it opens on, frame and all.
namespace {
constexpr const char* PLACEMENT_KEY = "Window/Geometry";
// Room the window manager's frame and title bar take around a window not shown yet; once
// the real frame is known the window fits again by it.
constexpr QMargins ASSUMED_FRAME{4, 32, 4, 4};
constexpr QSize SMALLEST{360, 240};

QMargins FrameOf(const QWidget& w) {
    const QRect outer = w.frameGeometry();
    const QRect inner = w.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}
} // namespace

WindowNeeds CZRDetectorDlg::PlacementNeeds() const {
    // Shorter than the smallest page and the status line below it, the controls scroll.
    return {SMALLEST, SmallestPage().height() + m_statusBar->sizeHint().height(),
            style()->pixelMetric(QStyle::PM_ScrollBarExtent)};
}

void CZRDetectorDlg::RestorePlacement() {
    setMinimumSize(SMALLEST);
    const QByteArray saved = QByteArray::fromBase64(ReadSetting(PLACEMENT_KEY, QByteArray()).toByteArray());
    if (!saved.isEmpty())
        restoreGeometry(saved); // Qt keeps a restored window on a screen that still exists
    const QScreen* on = screen();
    if (!on)
        return;
    m_wantedSize = size();
    m_fitToRealFrame = true;
    const QMargins frame = frameGeometry() != geometry() ? FrameOf(*this) : ASSUMED_FRAME;
    const QRect fitted = FitWindow(geometry(), frame, on->availableGeometry(), PlacementNeeds());
    if (saved.isEmpty())
        resize(fitted.size()); // a new window goes where the window manager puts it
    else if (fitted != geometry())
        setGeometry(fitted); // pulled back whole: a window that was on a larger screen before
}

void CZRDetectorDlg::FitToRealFrame() {
    // Once, when the window manager has put its frame around the shown window: a title bar
    // taller than the one assumed must not push the bottom of the window under a panel.
    if (!m_fitToRealFrame || !isVisible() || frameGeometry() == geometry() || !screen())
        return;
    m_fitToRealFrame = false;
    // From the size it wanted: a frame thinner than the one assumed leaves it more room.
    const QRect fitted = FitWindow(QRect(geometry().topLeft(), m_wantedSize), FrameOf(*this),
                                   screen()->availableGeometry(), PlacementNeeds());
    if (fitted != geometry())
        setGeometry(fitted);
}

void CZRDetectorDlg::changeEvent(QEvent* event) {
    CDialogBase::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        FitToRealFrame();
}

void CZRDetectorDlg::moveEvent(QMoveEvent* event) {
    CDialogBase::moveEvent(event);
    FitToRealFrame();
}

void CZRDetectorDlg::resizeEvent(QResizeEvent* event) {
    CDialogBase::resizeEvent(event);
    FitToRealFrame();
}

void CZRDetectorDlg::SavePlacement() const {
    WriteSetting(PLACEMENT_KEY, saveGeometry().toBase64());
}

} // namespace orv
