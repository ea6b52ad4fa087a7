#include "registration/http_post.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace orv {

namespace {

constexpr long CONNECT_TIMEOUT_MS = 5000;
constexpr long REQUEST_TIMEOUT_MS = 15000;
constexpr long READ_CHUNK_BYTES = 1024; // the size the server's answers were written for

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
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Appends the chunk up to its first zero byte: the answer is text.
size_t AppendText(char* data, size_t size, size_t count, void* user) {
    const size_t n = size * count;
    size_t len = 0;
    while (len < n && data[len] != '\0')
        ++len;
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(len));
    return n;
}

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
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

} // namespace

QString HttpPostForm(const QString& host, int port, const QString& scriptPath, const QByteArray& body,
                     bool readAnswer) {
    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return {};

    const QByteArray url =
        (QStringLiteral("http://") + HostPart(host) + QLatin1Char(':') + QString::number(port) + scriptPath)
            .toUtf8();

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    bool built = true;
    for (const char* line : HEADER_BLOCK)
        built = built && Append(headers, line);
    built = built && Append(headers, "Expect:");
    if (!built)
        return {};

    QByteArray answer;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, CONNECT_TIMEOUT_MS);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, REQUEST_TIMEOUT_MS);
    // The agent name the program opens its session with; the header block replaces it.
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Request");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, READ_CHUNK_BYTES);
    if (readAnswer) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AppendText);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    } else {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Discard);
    }
    // A failed exchange ends with what arrived so far; its cause is not reported.
    curl_easy_perform(c);
    return QString::fromUtf8(answer);
}

} // namespace orv
