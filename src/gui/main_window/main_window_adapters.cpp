// The main window's adapters: the list of them, the Setting command, and the report of
// ports that could not be bound.
//
// The adapter list 1033 and the binding address it chooses. The list follows the machine's
// adapters while the program runs (a cable plugged in, a late DHCP lease, a VPN coming up)
// and the adapter chosen stays chosen: when its address changes the binding follows, once
// no search or save is under way; when it is gone the status line says so.
#include "core/adapters.h"
#include "gui/control_ids.h"
#include "gui/controls/item_delegates.h"
#include "gui/dialogs/select_network_dlg.h"
#include "gui/main_window/main_window.h"
#include "gui/parts/activity_status.h"
#include "platform/adapter_query.h"
#include "platform/adapter_watch.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/string_table.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orv {

namespace {
constexpr int ADAPTER_ITEM_HEIGHT = 15; // pixels
// How soon a change that had to wait (an open drop-down list, a search) is looked at again.
constexpr int ADAPTER_RETRY_MS = 250;
// The address of an adapter without IPv4.
const QString NO_ADDRESS = QStringLiteral("0.0.0.0");

std::vector<AdapterInfo> CurrentAdapters() {
    // A failed query (also: more adapters than it can hold) lists nothing.
    return QueryAdapters().value_or(std::vector<AdapterInfo>{});
}

QStringList EntryTexts(const std::vector<AdapterInfo>& adapters) {
    QStringList texts;
    for (const AdapterInfo& a : adapters)
        texts << QString::fromStdString(AdapterEntryText(a));
    return texts;
}

QStringList ComboTexts(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}
} // namespace

void CZRDetectorDlg::FillAdapterCombo(const QString& wanted) {
    const std::vector<AdapterInfo> adapters = CurrentAdapters();
    const AdapterChoice choice = ChooseAdapter(adapters, wanted.toStdString());
    ShowAdapters(adapters, adapters.empty() ? -1 : choice.index);
    m_strAdapterIP = QString::fromStdString(choice.address);
    // Whatever the list said about the adapter chosen before no longer holds.
    m_chosenAdapter.reset();
    // With no adapter to search on none is chosen: the first that gets an address will be.
    const bool noneUsable = std::none_of(adapters.begin(), adapters.end(), CanSearchOn);
    if (!noneUsable)
        m_chosenAdapter = adapters[static_cast<std::size_t>(choice.index)];
    m_adapterRebind.reset();
    ShowAdapterNotice(!adapters.empty() && noneUsable ? LoadString(MSG_NO_IPV4_ADAPTER) : QString());
}

void CZRDetectorDlg::OnCbnSelchangeAdapter() {
    auto* combo = controlAs<QComboBox>(IDC_ADAPTER);
    const QString address = QString::fromStdString(AddressFromEntryText(combo->currentText().toStdString()));
    if (address.isEmpty())
        return;
    FillAdapterCombo(address);
    WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, m_strAdapterIP);
    RecreateSockets();
}

void CZRDetectorDlg::ShowAdapters(const std::vector<AdapterInfo>& adapters, int current) {
    // Refilling a list keeps the keyboard focus where it is; it emits no `activated`, so
    // nothing is chosen by it.
    auto* combo = controlAs<QComboBox>(IDC_ADAPTER);
    combo->clear();
    SetDropListItemHeight(combo, ADAPTER_ITEM_HEIGHT);
    combo->addItems(EntryTexts(adapters));
    combo->setCurrentIndex(current);
}

void CZRDetectorDlg::WatchAdapters() {
    if (m_adapterWatch)
        return;
    m_adapterRetryTimer.setSingleShot(true);
    connect(&m_adapterRetryTimer, &QTimer::timeout, this, [this] {
        if (m_adapterRefillPending)
            OnAdaptersChanged();
        RebindToChosenAdapter();
    });
    m_adapterWatch = new CAdapterWatch(CAdapterWatch::Source::Netlink, this);
    connect(m_adapterWatch, &CAdapterWatch::adaptersChanged, this, [this] { OnAdaptersChanged(); });
}

void CZRDetectorDlg::OnAdaptersChanged() {
    auto* combo = controlAs<QComboBox>(IDC_ADAPTER);
    if (!combo)
        return;
    // The drop-down list is open: it does not change under the user's hand, but once closed.
    if (combo->view()->isVisible()) {
        m_adapterRefillPending = true;
        m_adapterRetryTimer.start(ScaledMilliseconds(ADAPTER_RETRY_MS));
        return;
    }
    m_adapterRefillPending = false;
    const std::vector<AdapterInfo> adapters = CurrentAdapters();
    if (EntryTexts(adapters) == ComboTexts(*combo))
        return; // nothing the list shows changed

    int current = -1;
    if (m_chosenAdapter) {
        current = FindAdapter(adapters, *m_chosenAdapter);
    } else if (!adapters.empty()) {
        // There was no adapter to choose: the first one that came is chosen as at the start.
        const AdapterChoice choice =
            ChooseAdapter(adapters, ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP).toStdString());
        if (choice.noneUsable) {
            ShowAdapters(adapters, choice.index);
            ShowAdapterNotice(LoadString(MSG_NO_IPV4_ADAPTER));
            return;
        }
        current = choice.index;
    }
    ShowAdapters(adapters, current);
    if (current < 0) {
        if (m_chosenAdapter) {
            // Gone: the sockets stay as they are, the list no longer offers it.
            m_adapterRebind.reset();
            ShowAdapterNotice(LoadString(MSG_ADAPTER_GONE)
                                  .arg(QString::fromStdString(m_chosenAdapter->description), m_strAdapterIP));
        }
        return;
    }
    const bool firstChoice = !m_chosenAdapter;
    m_chosenAdapter = adapters[static_cast<std::size_t>(current)];
    const QString address = QString::fromStdString(m_chosenAdapter->address);
    if (address == m_strAdapterIP) {
        m_adapterRebind.reset();
        ShowAdapterNotice(QString());
    } else if (address == NO_ADDRESS && !firstChoice) {
        // Its address is gone (a cable pulled, a lease lost): it may come back as it was.
        m_adapterRebind.reset();
        ShowAdapterNotice(LoadString(MSG_ADAPTER_NO_ADDRESS)
                              .arg(QString::fromStdString(m_chosenAdapter->description), m_strAdapterIP));
    } else {
        // A first choice is not stored, as at the start; a new address of the adapter the
        // user chose is, as their choice would have been.
        m_adapterRebind = AdapterRebind{address, !firstChoice};
        ShowAdapterNotice(QString());
        RebindToChosenAdapter();
    }
}

bool CZRDetectorDlg::AdapterRebindMustWait() const {
    // New sockets would lose the answers of a search under way or of a unit just saved to,
    // and a dialog open over the window may be a save's password prompt (the window itself
    // runs modal, as the program starts it).
    const QWidget* modal = QApplication::activeModalWidget();
    return m_engine.AnySearchPending() || m_sendingJob || m_searchTimer.isActive() ||
           m_relayRefreshTimer.isActive() || m_relayRefreshSearching || m_activity->SaveAwaited() ||
           (modal != nullptr && modal != this);
}

void CZRDetectorDlg::RebindToChosenAdapter() {
    if (!m_adapterRebind)
        return;
    if (AdapterRebindMustWait()) {
        m_adapterRetryTimer.start(ScaledMilliseconds(ADAPTER_RETRY_MS));
        return;
    }
    const AdapterRebind rebind = *std::exchange(m_adapterRebind, std::nullopt);
    m_strAdapterIP = rebind.address;
    if (rebind.store)
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, m_strAdapterIP);
    RecreateSockets();
}

void CZRDetectorDlg::ShowAdapterNotice(const QString& text) {
    if (!text.isEmpty())
        ShowStatus(text);
    else if (!m_strAdapterNotice.isEmpty() && StatusText() == m_strAdapterNotice)
        ShowStatus(QString()); // what it said no longer holds; anything newer stays
    m_strAdapterNotice = text;
}

// The "Setting" command (1028): the select-adapter dialog. After OK the sockets move to the
// stored address at once; the adapter list 1033 keeps showing its entry until it is used.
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

// What the user learns when family ports cannot be bound: each port that failed, with the
// system's reason, in the status line. The families that did bind keep working.
namespace {

QString Reason(int error, bool noAddress) {
    if (noAddress && error == EINVAL)
        return LoadString(STR_NO_ADAPTER_ADDRESS);
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which need not be in the buffer.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

} // namespace

void CZRDetectorDlg::ReportBindResults(const std::array<int, 4>& errors) {
    // A text shorter than an address (no adapter at all) fails every bind alike.
    const bool noAddress = m_strAdapterIP.size() < 5;
    // Ports that failed for the same reason are named together, in family order.
    QStringList parts;
    std::array<bool, 4> told{};
    for (Family f : ALL_FAMILIES) {
        const int error = errors[Index(f)];
        if (error == 0 || told[Index(f)])
            continue;
        QStringList ports;
        for (Family g : ALL_FAMILIES)
            if (errors[Index(g)] == error) {
                ports << QString::number(Info(g).port);
                told[Index(g)] = true;
            }
        parts << LoadString(ports.size() == 1 ? MSG_PORT_NOT_BOUND : MSG_PORTS_NOT_BOUND)
                     .arg(ports.join(QStringLiteral(", ")), Reason(error, noAddress));
    }
    const QString text = parts.join(QStringLiteral("; "));
    if (!text.isEmpty())
        ShowStatus(text);
    else if (!m_strBindStatus.isEmpty() && StatusText() == m_strBindStatus)
        ShowStatus(QString()); // what it said no longer holds; anything newer stays
    m_strBindStatus = text;
}

} // namespace orv
