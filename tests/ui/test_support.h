#pragma once
// Shared pieces of the window tests: a recording of debug lines and messages, fake
// adapters, and a peer that plays units over real UDP on loopback. The tests run in a
// private network namespace, so the fixed family ports are theirs alone.
#include "core/adapters.h"
#include "core/control_ids.h"
#include "core/families.h"
#include "gui/dialog_base.h"
#include "gui/main_window.h"
#include "gui/message_box.h"
#include "platform/adapter_query.h"
#include "platform/arp_flush.h"
#include "platform/debug_output.h"
#include "platform/udp_socket.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orvtest {

using Bytes = std::vector<std::uint8_t>;

// Collects debug lines (from any thread) and shown messages.
class CRecorder {
public:
    CRecorder() {
        orv::SetDebugOutputSink([this](std::string_view l) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(l);
        });
        orv::SetMessageSink([this](int id, const QString& text) {
            m_messages.push_back(id);
            m_texts.push_back(text);
        });
    }
    ~CRecorder() {
        orv::SetDebugOutputSink({});
        orv::SetMessageSink({});
    }
    int Count(const std::string& line) const {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const auto& l : m_lines)
            n += l == line ? 1 : 0;
        return n;
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    const std::vector<int>& Messages() const { return m_messages; }
    const QStringList& MessageTexts() const { return m_texts; }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<int> m_messages;
    QStringList m_texts;
};

inline void UseAdapters(std::vector<orv::AdapterInfo> adapters) {
    orv::SetAdapterQueryOverride([adapters] { return std::optional(adapters); });
}

// Sees what the program broadcasts on one family port and answers from another socket.
class CUnitPeer {
public:
    explicit CUnitPeer(orv::Family family, const char* replyFrom = "127.0.0.5")
        : m_port(orv::Info(family).port) {
        m_listen = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(m_port);
        sa.sin_addr.s_addr = htonl(0xFFFFFFFF);
        m_bound = ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        m_send = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, replyFrom, &from.sin_addr);
        ::bind(m_send, reinterpret_cast<sockaddr*>(&from), sizeof from);
    }
    ~CUnitPeer() {
        ::close(m_listen);
        ::close(m_send);
    }
    bool Bound() const { return m_bound; }

    // The next broadcast datagram, or nothing within the time-out. The UI keeps running
    // meanwhile, as the program's timers and hand-offs need it.
    std::optional<Bytes> NextBroadcast(int timeoutMs = 3000) {
        pollfd p{m_listen, POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (::poll(&p, 1, 5) > 0)
                break;
            if (std::chrono::steady_clock::now() >= end)
                return std::nullopt;
        }
        Bytes b(2048);
        const ssize_t n = ::recv(m_listen, b.data(), b.size(), 0);
        if (n < 0)
            return std::nullopt;
        b.resize(static_cast<std::size_t>(n));
        return b;
    }
    // Counts the broadcasts that arrive within the window.
    int CountBroadcasts(int windowMs) {
        int n = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(windowMs);
        while (std::chrono::steady_clock::now() < end) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (NextBroadcast(static_cast<int>(left.count()) + 1))
                ++n;
        }
        return n;
    }
    void Reply(const Bytes& datagram, const char* to = "127.0.0.1") const {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(m_port);
        ::inet_pton(AF_INET, to, &sa.sin_addr);
        ::sendto(m_send, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }

private:
    std::uint16_t m_port;
    int m_listen = -1;
    int m_send = -1;
    bool m_bound = false;
};

// A relay server's 37-byte answer to a search.
inline Bytes RelayInfo(std::uint8_t macTail, std::array<std::uint8_t, 4> ip, const char* name,
                       std::uint8_t dhcp = 0, std::array<std::uint8_t, 4> gateway = {192, 168, 0, 1},
                       std::array<std::uint8_t, 4> netmask = {255, 255, 255, 0}) {
    Bytes b(37, 0);
    b[0] = 0x02;
    b[1] = 'G';
    const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macTail};
    std::copy(mac, mac + 6, b.begin() + 2);
    std::copy(ip.begin(), ip.end(), b.begin() + 8);
    std::copy(gateway.begin(), gateway.end(), b.begin() + 12);
    std::copy(netmask.begin(), netmask.end(), b.begin() + 16);
    for (std::size_t i = 0; name[i] && i < 16; ++i)
        b[20 + i] = static_cast<std::uint8_t>(name[i]);
    b[36] = dhcp;
    return b;
}

// Answers the next modal dialog of ours: fills its edits by id, then clicks the buttons
// in order (a click that closed the dialog ends the list).
inline void Answer(std::vector<std::pair<int, QString>> texts, std::vector<int> clicks) {
    QTimer::singleShot(0, [texts, clicks] {
        auto* dlg = qobject_cast<orv::CDialogBase*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        for (const auto& [id, text] : texts)
            dlg->controlAs<QLineEdit>(id)->setText(text);
        for (int id : clicks)
            if (dlg->isVisible())
                QTest::mouseClick(dlg->control(id), Qt::LeftButton);
    });
}

// A device's "find" answer of its family's size with the fields the list shows.
inline Bytes DeviceFind(orv::Family family, std::uint16_t macTail, std::array<std::uint8_t, 4> ip,
                        const std::string& name, std::uint8_t dhcp = 0) {
    Bytes b(orv::Info(family).recordSize, 0);
    std::copy_n("find", 4, b.begin());
    const std::uint8_t mac[6] = {
        0x00, 0x1A, 0x2B, 0x3C, static_cast<std::uint8_t>(macTail >> 8), static_cast<std::uint8_t>(macTail)};
    std::copy(mac, mac + 6, b.begin() + 6);
    std::copy(ip.begin(), ip.end(), b.begin() + 12);
    const std::uint8_t netmask[4] = {255, 255, 255, 0}, gateway[4] = {192, 168, 0, 1};
    std::copy(netmask, netmask + 4, b.begin() + 16);
    std::copy(gateway, gateway + 4, b.begin() + 20);
    b[24] = dhcp;
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 28), b.begin() + 64);
    return b;
}

// Processes events until `done` holds or `timeoutMs` passes; says whether it held.
template <typename Done> bool WaitUntil(Done done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qSleep(1);
    }
    return true;
}

// Shown and active, as the user has it in front of them.
inline void ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A search run to its end: the search datagram is out and the commands are back.
inline bool SearchNow(orv::CZRDetectorDlg& w) {
    w.OnBnClickedSearch();
    return WaitUntil([&w] { return !w.SearchPending(); });
}

// The window listing units of one family that a peer plays over real UDP on loopback,
// with the ARP flush counted instead of run.
class CUnitsFixture {
public:
    explicit CUnitsFixture(orv::Family f) : family(f), relay(orv::Family::Relay), peer(f) {
        UseAdapters({{"loopback", "127.0.0.1", {}}});
        orv::SetArpFlushHook([this] { ++arpFlushes; });
        w = std::make_unique<orv::CZRDetectorDlg>();
        w->OnInitDialog();
        relay.NextBroadcast();
        if (f != orv::Family::Relay) {
            QTest::mouseClick(w->control(orv::Info(f).buttonId), Qt::LeftButton, {}, QPoint(5, 5));
            SearchNow(*w);
            peer.NextBroadcast();
        }
    }
    ~CUnitsFixture() { orv::SetArpFlushHook({}); }
    void List(const std::vector<Bytes>& units) {
        CUnitPeer& p = family == orv::Family::Relay ? relay : peer;
        for (const Bytes& u : units)
            p.Reply(u);
        QTRY_COMPARE(w->List()->topLevelItemCount(), int(units.size()));
    }
    void Select(int row) { w->List()->setCurrentItem(w->List()->topLevelItem(row)); }
    void Save() { QTest::mouseClick(w->control(orv::IDC_SAVE_SETTING), Qt::LeftButton); }
    CUnitPeer& Peer() { return family == orv::Family::Relay ? relay : peer; }
    // What the unit received after the save; nothing when the save sent nothing.
    std::optional<Bytes> Sent() { return Peer().NextBroadcast(300); }

    orv::Family family;
    CRecorder rec;
    CUnitPeer relay;
    CUnitPeer peer;
    int arpFlushes = 0;
    std::unique_ptr<orv::CZRDetectorDlg> w;
};

// One thing the user does in the list.
struct Step {
    enum Kind { Click, Key, ClickBelowRows } kind;
    int row = 0; // Click
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
inline Step Click(int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return {Step::Click, row, Qt::Key_unknown, m};
}
inline Step Press(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return {Step::Key, 0, key, m};
}
inline const Step BELOW{Step::ClickBelowRows};

inline void Do(QTreeWidget* list, const Step& s) {
    switch (s.kind) {
    case Step::Click: {
        const QRect r = list->visualItemRect(list->topLevelItem(s.row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, s.modifiers, r.center());
        break;
    }
    case Step::Key:
        QTest::keyClick(list, s.key, s.modifiers);
        break;
    case Step::ClickBelowRows: {
        const QRect last = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(last.center().x(), last.bottom() + 20));
        break;
    }
    }
}

} // namespace orvtest
