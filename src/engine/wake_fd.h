#pragma once
// One eventfd that a thread raises and another waits on in poll(). Owned, never copied;
// closed with its owner.
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orv {

class CWakeFd {
public:
    CWakeFd() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~CWakeFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CWakeFd(const CWakeFd&) = delete;
    CWakeFd& operator=(const CWakeFd&) = delete;

    bool Valid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // Any thread; wakes every poll() on Fd() until Drain().
    void Raise() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(m_fd, &one, sizeof one);
    }
    void Drain() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto n = ::read(m_fd, &count, sizeof count);
    }

private:
    int m_fd;
};

} // namespace orv
