#include "platform/adapter_watch.h"

#include "platform/adapter_query.h"
#include "platform/sleep.h"

#include <QSocketNotifier>
#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv {

CAdapterWatch::CAdapterWatch(Source wanted, QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, [this] { Recheck(); });
    connect(&m_poll, &QTimer::timeout, this, [this] { Recheck(); });
    // Subscribed before the first query, so that no change falls between the two.
    if (wanted != Source::Netlink || !OpenNetlink())
        StartPolling();
    m_last = QueryAdapters();
}

CAdapterWatch::~CAdapterWatch() {
    CloseNetlink();
}

bool CAdapterWatch::OpenNetlink() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0)
        return false;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnNetlinkReadable(); });
    return true;
}

void CAdapterWatch::CloseNetlink() {
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CAdapterWatch::StartPolling() {
    m_poll.start(ScaledMilliseconds(POLL_MS));
}

void CAdapterWatch::OnNetlinkReadable() {
    // The messages only say that something changed; what changed is read from the query,
    // once the burst is over. The contents are not needed, so a short buffer does.
    bool changed = false;
    for (;;) {
        char buffer[4096];
        sockaddr_nl from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n =
            ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n >= 0) {
            changed = changed || from.nl_pid == 0; // only the kernel's word counts
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == ENOBUFS) { // messages were lost: something changed all the same
            changed = true;
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        // The socket broke: keep watching the slow way, starting with a look now.
        CloseNetlink();
        StartPolling();
        changed = true;
        break;
    }
    if (changed && !m_settle.isActive())
        m_settle.start(ScaledMilliseconds(SETTLE_MS));
}

bool CAdapterWatch::Recheck() {
    auto now = QueryAdapters();
    if (now == m_last)
        return false;
    m_last = std::move(now);
    emit adaptersChanged();
    return true;
}

} // namespace orv
