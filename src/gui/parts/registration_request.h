#pragma once
// One registration request on a worker thread, so the window stays responsive for as long
// as the server takes. The result comes back on the UI thread through the hand-off queue.
// Destroying the request cancels it and joins the worker at once; a result not yet handed
// over is then never delivered (its queued work finds the request gone).
#include "platform/http_post.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace orv {

class CHandOffQueue;

class CRegistrationRequest {
public:
    // Runs on the UI thread.
    using Done = std::function<void(const HttpResult&)>;

    // `uiQueue` must outlive the request.
    CRegistrationRequest(QString host, int port, QString scriptPath, QByteArray body, CHandOffQueue& uiQueue,
                         Done done);
    ~CRegistrationRequest();
    CRegistrationRequest(const CRegistrationRequest&) = delete;
    CRegistrationRequest& operator=(const CRegistrationRequest&) = delete;

private:
    CHttpCancel m_cancel;
    // False once the request is destroyed; read and written on the UI thread only.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::thread m_thread;
};

} // namespace orv
