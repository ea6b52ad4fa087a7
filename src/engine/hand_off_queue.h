#pragma once
// Carries work from the receive threads to the UI thread: a queue under a std::mutex and
// an eventfd watched by a QSocketNotifier on the UI thread. All synchronisation between
// the threads is visible to ThreadSanitizer (Qt's own event queue uses futexes it cannot see).
#include "engine/wake_fd.h"

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

class QSocketNotifier;

namespace orv {

class CHandOffQueue : public QObject {
    Q_OBJECT
public:
    // Create on the UI thread; posted work runs there.
    explicit CHandOffQueue(QObject* parent = nullptr);
    ~CHandOffQueue() override;

    // Any thread. Work still queued when the queue is destroyed never runs.
    void Post(std::function<void()> work);
    // Runs what is queued now (tests use it to deliver without an event loop).
    void RunPending();

private:
    CWakeFd m_wake;
    QSocketNotifier* m_notifier = nullptr;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

} // namespace orv
