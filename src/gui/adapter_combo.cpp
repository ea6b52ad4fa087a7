// The adapter list 1033 and the binding address it chooses.
#include "core/adapters.h"
#include "core/control_ids.h"
#include "gui/item_delegates.h"
#include "gui/main_window.h"
#include "platform/adapter_query.h"
#include "platform/settings.h"

#include <QComboBox>

namespace orv {

namespace {
constexpr int ADAPTER_ITEM_HEIGHT = 15; // pixels
}

void CZRDetectorDlg::FillAdapterCombo(QString wanted) {
    auto* combo = controlAs<QComboBox>(IDC_ADAPTER);
    combo->clear();
    SetDropListItemHeight(combo, ADAPTER_ITEM_HEIGHT);
    // A failed query (also: more adapters than it can hold) lists nothing.
    const std::vector<AdapterInfo> adapters = QueryAdapters().value_or(std::vector<AdapterInfo>{});
    for (const AdapterInfo& a : adapters)
        combo->addItem(QString::fromStdString(AdapterEntryText(a)));
    // An empty list selects nothing (-1). Otherwise the row and m_strAdapterIP come from the same
    // choice, so the address in use is the chosen one even where it differs from `wanted`.
    const AdapterChoice choice = ChooseAdapter(adapters, wanted.toStdString());
    combo->setCurrentIndex(adapters.empty() ? -1 : choice.index);
    m_strAdapterIP = QString::fromStdString(choice.address);
}

void CZRDetectorDlg::OnCbnSelchangeAdapter() {
    auto* combo = controlAs<QComboBox>(IDC_ADAPTER);
    const QString address = QString::fromStdString(AddressFromEntryText(combo->currentText().toStdString()));
    // An entry that yields no address changes nothing: the stored setting and the sockets stay as
    // they are.
    if (address.isEmpty())
        return;
    // Refilling queries the adapters again and sets m_strAdapterIP, so it must come before the
    // write that stores that value.
    FillAdapterCombo(address);
    WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, m_strAdapterIP);
    RecreateSockets();
}

} // namespace orv
