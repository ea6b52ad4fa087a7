#pragma once
// Pieces shared by the benchmarks that drive the real window against unit-sim over real
// UDP inside scripts/e2e-netns: clocks, the event loop, the sims' own reports, and the
// kernel's arrival times of the units' datagrams.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orvbench {

// Wall-clock time in ns: the same clock the kernel stamps datagrams with.
inline qint64 RealtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// CPU time the calling thread has used: tells a thread that is busy from one that waits for a core.
inline qint64 ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The calling thread's time on a CPU and its time spent runnable but waiting for one, in
// ns, as the scheduler counts them. Open on the thread to watch; read from it only.
class CSchedStat {
public:
    struct Times {
        qint64 running = 0;
        qint64 waiting = 0;
    };
    CSchedStat() : m_fd(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~CSchedStat() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CSchedStat(const CSchedStat&) = delete;
    CSchedStat& operator=(const CSchedStat&) = delete;
    Times Read() const {
        Times t;
        char text[96] = {};
        if (m_fd < 0 || ::pread(m_fd, text, sizeof text - 1, 0) <= 0)
            return t;
        long long running = 0, waiting = 0;
        if (std::sscanf(text, "%lld %lld", &running, &waiting) == 2)
            t = {running, waiting};
        return t;
    }

private:
    int m_fd;
};

// CPU time of the whole process so far, the threads that have ended included.
inline qint64 ProcessCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

inline double Ms(qint64 ns) {
    return ns / 1e6;
}

// Runs the event loop, asleep between events as the program's own loop is, until `done`
// holds (looked at every 5 ms) or `timeoutMs` passes; says whether it held.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    bool held = false;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            held = true;
            loop.quit();
        }
    });
    check.start(5);
    QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return held || done();
}

inline void RunFor(int ms) {
    RunUntil([] { return false; }, ms);
}

// The 1-minute load average: other work on the machine also delays the program's threads.
inline QString LoadAverage() {
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly))
        return "n/a";
    return QString::fromLatin1(f.readAll().split(' ').value(0));
}

inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double Worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// What the sims printed with --timing, "family F: sent N replies in U us", in order: the
// number of replies and the time in ms.
struct SenderBurst {
    int replies = 0;
    double ms = 0;
};
inline std::vector<SenderBurst> SenderBursts(const char* familyWord) {
    std::vector<SenderBurst> out;
    const QString dir = qEnvironmentVariable("ORV_E2E_SIM_OUT");
    const QRegularExpression re(QString("family %1: sent (\\d+) replies in (\\d+) us").arg(familyWord));
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        QFile f(dir + "/" + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (const auto m = re.match(QString::fromUtf8(line)); m.hasMatch())
                out.push_back({m.captured(1).toInt(), m.captured(2).toDouble() / 1000.0});
    }
    return out;
}

// When the units' datagrams reached this side of the link, as the kernel stamped them on
// arrival, just before they are queued on the program's socket. A packet socket on the
// link that nobody reads while a burst comes in (so it costs the program nothing but the
// kernel's copy); read afterwards. Needs root.
class CArrivalClock {
public:
    // The interface that holds `address` (dotted IPv4).
    explicit CArrivalClock(const QString& address) {
        int index = 0;
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) == 0) {
            for (ifaddrs* a = list; a; a = a->ifa_next)
                if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET) {
                    char text[INET_ADDRSTRLEN] = {};
                    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text,
                                sizeof text);
                    if (address == QLatin1String(text))
                        index = static_cast<int>(::if_nametoindex(a->ifa_name));
                }
            ::freeifaddrs(list);
        }
        if (index == 0)
            return;
        m_fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
        if (m_fd < 0)
            return;
        sockaddr_ll ll{};
        ll.sll_family = AF_PACKET;
        ll.sll_protocol = htons(ETH_P_IP);
        ll.sll_ifindex = index;
        const int on = 1, buffer = 64 * 1024 * 1024;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&ll), sizeof ll) != 0 ||
            ::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
    }
    ~CArrivalClock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CArrivalClock(const CArrivalClock&) = delete;
    CArrivalClock& operator=(const CArrivalClock&) = delete;

    bool Valid() const { return m_fd >= 0; }

    // The arrival times (realtime ns) of the UDP datagrams of `payload` bytes that came in
    // for `port` since the last call; everything else that came is dropped.
    std::vector<qint64> Take(std::uint16_t port, std::size_t payload) {
        std::vector<qint64> times;
        if (m_fd < 0)
            return times;
        for (;;) {
            std::uint8_t packet[2048];
            alignas(cmsghdr) char control[256];
            sockaddr_ll from{};
            iovec io{packet, sizeof packet};
            msghdr msg{};
            msg.msg_name = &from;
            msg.msg_namelen = sizeof from;
            msg.msg_iov = &io;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(m_fd, &msg, MSG_DONTWAIT);
            if (n < 0)
                break;
            if (from.sll_pkttype == PACKET_OUTGOING || n < 28)
                continue;
            const auto* ip = reinterpret_cast<const iphdr*>(packet);
            const std::size_t header = ip->ihl * 4u;
            if (ip->protocol != IPPROTO_UDP || static_cast<std::size_t>(n) < header + sizeof(udphdr))
                continue;
            const auto* udp = reinterpret_cast<const udphdr*>(packet + header);
            if (ntohs(udp->dest) != port || ntohs(udp->len) != payload + sizeof(udphdr))
                continue;
            qint64 stamp = -1;
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec ts{};
                    std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
                    stamp = qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
                }
            if (stamp >= 0)
                times.push_back(stamp);
        }
        return times;
    }

private:
    int m_fd = -1;
};

} // namespace orvbench
