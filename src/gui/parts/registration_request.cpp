#include "gui/parts/registration_request.h"

#include "engine/hand_off_queue.h"

namespace orv {

CRegistrationRequest::CRegistrationRequest(QString host, int port, QString scriptPath, QByteArray body,
                                           CHandOffQueue& uiQueue, Done done) {
    m_thread = std::thread([this, host = std::move(host), port, scriptPath = std::move(scriptPath),
                            body = std::move(body), &uiQueue, done = std::move(done), alive = m_alive] {
        HttpResult result = HttpPostForm(host, port, scriptPath, body, true, &m_cancel);
        if (result.outcome == HttpOutcome::Cancelled)
            return; // nobody waits for it any more
        uiQueue.Post([done, alive, result = std::move(result)] {
            if (*alive)
                done(result);
        });
    });
}

CRegistrationRequest::~CRegistrationRequest() {
    *m_alive = false;
    m_cancel.Cancel();
    // Prompt: the cancel wakes the worker's wait, and it then only cleans up.
    m_thread.join();
}

} // namespace orv
