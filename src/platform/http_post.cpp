#include "platform/http_post.h"

#include <curl/curl.h>

#include <atomic>
#include <cerrno>
#include <memory>

namespace orv {

namespace {

constexpr long CONNECT_TIMEOUT_MS = 5000;
constexpr long REQUEST_TIMEOUT_MS = 15000;
constexpr long READ_CHUNK_BYTES = 1024; // the size the server's answers were written for
// The longest the worker sleeps in one wait; a cancel wakes it at once anyway.
constexpr int POLL_MS = 1000;

std::atomic<long> g_connectTimeoutMs{CONNECT_TIMEOUT_MS};
std::atomic<long> g_requestTimeoutMs{REQUEST_TIMEOUT_MS};

// The header block the server knows, in this order; curl adds the Host line that HTTP/1.1
// requires before it and Content-Length after it. An empty "Expect:" keeps curl from adding
// a line the server never saw.
constexpr const char* HEADER_BLOCK[] = {
    "Accept: text*/*",
    "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0;* Windows NT)",
    "Content-type: application/x-www-form-urlencoded",
};

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What arrives, counted against the limit.
struct Reception {
    QByteArray* answer = nullptr; // nullptr: the answer is not read
    std::size_t bodyBytes = 0;
    std::size_t headerBytes = 0;
    bool tooLarge = false;
};

// Appends the chunk up to its first zero byte: the answer is text. Past the limit the
// transfer is aborted (a short count ends it).
size_t TakeBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Reception*>(user);
    const size_t n = size * count;
    if (n > HTTP_ANSWER_LIMIT - r->bodyBytes) {
        r->tooLarge = true;
        return 0;
    }
    r->bodyBytes += n;
    if (r->answer) {
        size_t len = 0;
        while (len < n && data[len] != '\0')
            ++len;
        r->answer->append(data, static_cast<qsizetype>(len));
    }
    return n;
}

// An endless header block is cut off the same way.
size_t TakeHeader(char*, size_t size, size_t count, void* user) {
    auto* r = static_cast<Reception*>(user);
    const size_t n = size * count;
    if (n > HTTP_ANSWER_LIMIT - r->headerBytes) {
        r->tooLarge = true;
        return 0;
    }
    r->headerBytes += n;
    return n;
}

QString HostPart(const QString& host) {
    // An IPv6 literal needs brackets in the URL.
    return host.contains(':') ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

bool Append(std::unique_ptr<curl_slist, SlistDeleter>& list, const QByteArray& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        return false;
    (void)list.release(); // still owned: `grown` is the same list, or its new head
    list.reset(grown);
    return true;
}

HttpOutcome OutcomeOf(CURLcode code, CURL* c, const Reception& r) {
    if (r.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return HttpOutcome::TooLarge;
    switch (code) {
    case CURLE_OK:
        return HttpOutcome::Answered;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpOutcome::TimedOut;
    case CURLE_COULDNT_CONNECT: {
        long osErrno = 0;
        curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osErrno);
        return osErrno == ECONNREFUSED ? HttpOutcome::Refused : HttpOutcome::Failed;
    }
    default:
        return HttpOutcome::Failed;
    }
}

} // namespace

// Makes the running request's multi handle known to its CHttpCancel, so a cancel can
// wake the wait at once; forgets it before the handle goes.
class CHttpCancelScope {
public:
    CHttpCancelScope(CHttpCancel* cancel, CURLM* multi) : m_cancel(cancel) {
        if (!m_cancel)
            return;
        std::lock_guard lock(m_cancel->m_mutex);
        m_cancel->m_multi = multi;
    }
    ~CHttpCancelScope() {
        if (!m_cancel)
            return;
        std::lock_guard lock(m_cancel->m_mutex);
        m_cancel->m_multi = nullptr;
    }
    CHttpCancelScope(const CHttpCancelScope&) = delete;
    CHttpCancelScope& operator=(const CHttpCancelScope&) = delete;

private:
    CHttpCancel* m_cancel;
};

void CHttpCancel::Cancel() {
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

bool CHttpCancel::Cancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void SetHttpTimeouts(long connectMs, long totalMs) {
    g_connectTimeoutMs = connectMs > 0 ? connectMs : CONNECT_TIMEOUT_MS;
    g_requestTimeoutMs = totalMs > 0 ? totalMs : REQUEST_TIMEOUT_MS;
}

namespace {

// Runs the transfer until it ends or is cancelled; true with its result when it ended.
bool RunTransfer(CURLM* multi, CHttpCancel* cancel, CURLcode& code) {
    while (!(cancel && cancel->Cancelled())) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return false;
        if (running == 0) {
            bool done = false;
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) {
                    code = msg->data.result;
                    done = true;
                }
            return done;
        }
        if (curl_multi_poll(multi, nullptr, 0, POLL_MS, nullptr) != CURLM_OK)
            return false;
    }
    return false;
}

} // namespace

HttpResult HttpPostForm(const QString& host, int port, const QString& scriptPath, const QByteArray& body,
                        bool readAnswer, CHttpCancel* cancel) {
    InitCurlOnce();
    HttpResult result;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!curl || !multi)
        return result;

    const QByteArray url =
        (QStringLiteral("http://") + HostPart(host) + QLatin1Char(':') + QString::number(port) + scriptPath)
            .toUtf8();

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    bool built = true;
    for (const char* line : HEADER_BLOCK)
        built = built && Append(headers, line);
    built = built && Append(headers, "Expect:");
    if (!built)
        return result;

    QByteArray answer;
    Reception reception;
    reception.answer = readAnswer ? &answer : nullptr;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, g_connectTimeoutMs.load());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, g_requestTimeoutMs.load());
    // The agent name the program opens its session with; the header block replaces it.
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Request");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, READ_CHUNK_BYTES);
    // A declared length past the limit is refused before any of the body is read.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HTTP_ANSWER_LIMIT));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TakeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reception);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TakeHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &reception);

    // The multi interface only for its wake-up: a cancel ends the wait at once.
    if (curl_multi_add_handle(multi.get(), c) != CURLM_OK)
        return result;
    CURLcode code = CURLE_OK;
    bool done = false;
    {
        const CHttpCancelScope scope(cancel, multi.get());
        done = RunTransfer(multi.get(), cancel, code);
    }
    curl_multi_remove_handle(multi.get(), c);
    if (cancel && cancel->Cancelled())
        result.outcome = HttpOutcome::Cancelled;
    else if (done)
        result.outcome = OutcomeOf(code, c, reception);
    if (result.outcome == HttpOutcome::Answered)
        result.answer = QString::fromUtf8(answer);
    return result;
}

} // namespace orv
