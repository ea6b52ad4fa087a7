#pragma once
// One HTTP/1.1 form POST, as the registration server expects it. It blocks its caller, so
// the window runs it on a worker thread (CRegistrationRequest); another thread can end it
// at once through CHttpCancel.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <mutex>

namespace orv {

// The most the program reads of an answer's body (and, apart, of its header block); a
// server sending more is cut off and the answer is not used.
inline constexpr std::size_t HTTP_ANSWER_LIMIT = std::size_t{64} * 1024;

enum class HttpOutcome {
    Answered,  // the whole answer arrived (whatever its HTTP status)
    Failed,    // no connection (name unknown, network unreachable) or the exchange broke off
    TimedOut,  // no connection or no whole answer within the time-outs
    Refused,   // the server's host refused the connection
    TooLarge,  // the answer went past HTTP_ANSWER_LIMIT; the transfer was aborted
    Cancelled, // ended through CHttpCancel
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::Failed;
    // The answer's body as text (each received chunk up to its first zero byte); only
    // meaningful when the outcome is Answered.
    QString answer;
};

// Ends a request in progress from another thread, without waiting for a time-out.
class CHttpCancel {
public:
    void Cancel();
    bool Cancelled() const;

private:
    friend class CHttpCancelScope;
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    void* m_multi = nullptr; // the request's curl multi handle while it runs
};

// Posts `body` to http://host:port<scriptPath> and returns how that went with the answer.
// `readAnswer` false sends the request but ignores the answer. The HTTP status is not
// consulted. Time-outs bound the wait, so a dead server does not hang the caller.
HttpResult HttpPostForm(const QString& host, int port, const QString& scriptPath, const QByteArray& body,
                        bool readAnswer, CHttpCancel* cancel = nullptr);

// Tests shorten the time-outs (connection, whole exchange); 0 restores the program's own.
void SetHttpTimeouts(long connectMs, long totalMs);

} // namespace orv
