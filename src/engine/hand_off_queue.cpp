#include "engine/hand_off_queue.h"

#include <QSocketNotifier>

namespace orv {

CHandOffQueue::CHandOffQueue(QObject* parent) : QObject(parent) {
    m_notifier = new QSocketNotifier(m_wake.Fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { RunPending(); });
}

CHandOffQueue::~CHandOffQueue() {
    // The notifier must not watch a closed descriptor.
    delete m_notifier;
}

void CHandOffQueue::Post(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.Raise();
}

void CHandOffQueue::RunPending() {
    m_wake.Drain();
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        // One at a time, so work that posts or waits again sees a consistent queue.
        work();
    }
}

} // namespace orv
