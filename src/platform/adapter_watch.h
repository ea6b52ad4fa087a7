#pragma once
// Tells when the machine's adapters or their IPv4 addresses change while the program runs:
// a cable plugged in after the start, a late DHCP lease, a VPN coming up. The kernel
// announces such changes on an rtnetlink socket; a burst of its messages (an interface
// coming up sends several) is read as one change after a short pause. Where that socket
// cannot be opened, the adapters are queried again every few seconds instead. Either way
// adaptersChanged() comes only when the adapter query answers differently than before.
#include "core/adapters.h"

#include <QObject>
#include <QTimer>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace orv {

class CAdapterWatch : public QObject {
    Q_OBJECT
public:
    enum class Source { Netlink, Polling };

    // Netlink: through rtnetlink when its socket can be opened, else by polling. Polling:
    // by polling only.
    explicit CAdapterWatch(Source wanted = Source::Netlink, QObject* parent = nullptr);
    ~CAdapterWatch() override;
    CAdapterWatch(const CAdapterWatch&) = delete;
    CAdapterWatch& operator=(const CAdapterWatch&) = delete;

    Source Using() const { return m_fd >= 0 ? Source::Netlink : Source::Polling; }

    // Queries the adapters now; when the answer differs from the last one, emits
    // adaptersChanged() and returns true. The watch calls it after each burst or poll;
    // tests call it after changing what the query answers.
    bool Recheck();

    // The pause that gathers a burst of netlink messages, and the polling period
    // (unscaled milliseconds; tests shorten them with the program's other waits).
    static constexpr int SETTLE_MS = 300;
    static constexpr int POLL_MS = 3000;

signals:
    void adaptersChanged();

private:
    bool OpenNetlink();
    void CloseNetlink();
    void OnNetlinkReadable();
    void StartPolling();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_settle;
    QTimer m_poll;
    std::optional<std::vector<AdapterInfo>> m_last;
};

} // namespace orv
