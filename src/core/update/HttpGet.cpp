/*
 * Performs an HTTP or HTTPS GET through libcurl, which is loaded and initialised on first use.
 * stream sets up one easy handle per call and shares a Transfer with the header and body
 * callbacks. It hands the response head to on_head before the first body bytes (or after the
 * transfer for an empty body), then feeds the body to the sink, while an optional watch can abort
 * through the progress callback. fetch builds on stream to collect a bounded body in memory, and
 * charsetOf reads the charset out of a Content-Type value.
 */
#include "update/HttpGet.h"

#include "fun/LazyLibrary.h"

#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <utility>

namespace {

// The libcurl functions in use. The library is opened and initialised by the first transfer,
// on whichever thread it runs (curl_global_init is thread-safe since 7.84): an update check,
// not every start of the tool, pays for loading libcurl and its dependencies.
struct Curl
{
    CURLcode (*global_init)(long flags) = nullptr;
    CURL *(*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL *handle, CURLoption option, ...) = nullptr;
    CURLcode (*easy_perform)(CURL *handle) = nullptr;
    void (*easy_cleanup)(CURL *handle) = nullptr;
};

// Null when libcurl cannot be loaded or initialised; then every transfer fails.
const Curl *curl()
{
    // The function-local static runs the lambda once, and C++ makes that first run thread-safe, so
    // global_init is reached at most once from here.
    static const Curl *const ready = []() -> const Curl * {
        const Curl *functions = LazyLibrary::functionsOnce<Curl>(
            {{QStringLiteral("curl"), QStringLiteral("4")},
             {QStringLiteral("libcurl"), QString()},
             {QStringLiteral("libcurl-d"), QString()}},
            [](LazyLibrary &library, Curl &table) {
                library.resolve(table.global_init, "curl_global_init");
                library.resolve(table.easy_init, "curl_easy_init");
                library.resolve(table.easy_setopt, "curl_easy_setopt");
                library.resolve(table.easy_perform, "curl_easy_perform");
                library.resolve(table.easy_cleanup, "curl_easy_cleanup");
            });
        // A failed global_init leaves ready null for good, so later calls do not retry.
        return functions != nullptr && functions->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK
                   ? functions
                   : nullptr;
    }();
    return ready;
}

#ifdef CURL_WRITEFUNC_ERROR
// Returning a count other than the one libcurl passed makes it abort the transfer with a write
// error.
constexpr size_t kWriteAbort = CURL_WRITEFUNC_ERROR;
#else
constexpr size_t kWriteAbort = 0;
#endif

// Shared state of one transfer; it holds references, so the callbacks handed to stream must
// outlive easy_perform, which they do as stream's parameters.
struct Transfer
{
    Transfer(const HttpGet::HeadCallback &on_head, const HttpGet::BodySink &sink)
        : on_head(on_head), sink(sink)
    {}

    const HttpGet::HeadCallback &on_head;
    const HttpGet::BodySink &sink;
    HttpGet::Head head;
    bool head_delivered = false;
    bool rejected = false;
    bool sink_failed = false;

    bool deliverHead()
    {
        if (!head_delivered) {
            head_delivered = true;
            // The head goes out at most once, and its verdict is kept, so every later body chunk
            // is refused alike.
            rejected = !on_head(head);
        }
        return !rejected;
    }
};

// Headers of every response arrive here, redirects included; a status line
// starts the head of the next response.
size_t onHeader(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(buffer, int(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // Copied from a named empty head: moving from a temporary makes GCC warn
        // (maybe-uninitialized) about the empty optional inside.
        const HttpGet::Head fresh;
        // A new status line discards the head gathered so far, so after redirects only the latest
        // response's headers remain.
        t->head = fresh;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() > 1) {
            // "HTTP/1.1 302 Found" splits into three parts and status gets 302; a non-numeric code
            // gives 0.
            t->head.status = parts[1].toLong();
        }
        return n;
    }
    // The blank line ending the headers has no colon and is skipped.
    const int colon = line.indexOf(':');
    if (colon > 0) {
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type") {
            t->head.content_type = value;
        } else if (name == "content-length") {
            t->head.content_length = value;
        }
    }
    return n;
}

int onProgress(void *user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    const auto *watch = static_cast<const HttpGet::Watch *>(user);
    // A nonzero return makes libcurl abort the transfer, which stream then reports as
    // TransferFailed.
    return (*watch)(qint64(received)) ? 0 : 1;
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    // The head is delivered before the first body bytes reach the sink, and a rejection aborts the
    // transfer here.
    if (!t->deliverHead()) {
        return kWriteAbort;
    }
    if (n > 0 && !t->sink(data, n)) {
        t->sink_failed = true;
        return kWriteAbort;
    }
    return n;
}

} // namespace

bool HttpGet::isAvailable()
{
    return curl() != nullptr;
}

HttpGet::HttpGet(const UpdateLimits &limits, Watch watch) : limits(limits), watch(std::move(watch))
{}

HttpGet::StreamResult HttpGet::stream(const QString &url, const HeadCallback &on_head,
                                      const BodySink &sink) const
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (url.trimmed().isEmpty() || !parsed.isValid()) {
        return StreamResult::TransferFailed;
    }
    const Curl *api = curl();
    if (api == nullptr) {
        return StreamResult::TransferFailed;
    }
    const QByteArray encoded = parsed.toEncoded();
    // The deleter is easy_cleanup from the same table, so the handle is released on every return
    // path.
    std::unique_ptr<CURL, void (*)(CURL *)> handle(api->easy_init(), api->easy_cleanup);
    if (!handle) {
        return StreamResult::TransferFailed;
    }
    Transfer transfer(on_head, sink);
    CURL *h = handle.get();
    const auto setopt = api->easy_setopt;
    setopt(h, CURLOPT_URL, encoded.constData());
    // Worker threads: no signals for name-resolution time-outs.
    setopt(h, CURLOPT_NOSIGNAL, 1L);
    setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
    setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
    setopt(h, CURLOPT_LOW_SPEED_TIME, limits.low_speed_time_s);
    setopt(h, CURLOPT_TIMEOUT_MS, limits.total_timeout_ms);
    // A URL from the version file may name only a web resource, never a local
    // file or another protocol, also after a redirect.
    setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    setopt(h, CURLOPT_MAXREDIRS, 5L);
    setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    setopt(h, CURLOPT_HEADERDATA, &transfer);
    setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    setopt(h, CURLOPT_WRITEDATA, &transfer);
    if (watch) {
        // Progress callbacks fire only with NOPROGRESS off; the address of the watch member stays
        // valid through easy_perform.
        setopt(h, CURLOPT_NOPROGRESS, 0L);
        setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
        setopt(h, CURLOPT_XFERINFODATA, &watch);
    }

    const CURLcode rc = api->easy_perform(h);
    // Callback outcomes are checked before rc, since either abort also makes easy_perform fail and
    // would otherwise read as TransferFailed.
    if (transfer.rejected) {
        return StreamResult::Rejected;
    }
    if (transfer.sink_failed) {
        return StreamResult::SinkFailed;
    }
    if (rc != CURLE_OK) {
        return StreamResult::TransferFailed;
    }
    // An empty body never reached onBody.
    return transfer.deliverHead() ? StreamResult::Ok : StreamResult::Rejected;
}

HttpGet::Response HttpGet::fetch(const QString &url, qint64 max_bytes) const
{
    Response response;
    const auto on_head = [&response](const Head &head) {
        response.head = head;
        return true;
    };
    const auto sink = [&response, max_bytes](const char *data, size_t size) {
        // Example: with max_bytes 1000 and 900 bytes held, a 200-byte chunk makes 1100 and is
        // refused, so stream returns SinkFailed.
        if (response.body.size() + qint64(size) > max_bytes) {
            return false;
        }
        response.body.append(data, int(size));
        return true;
    };
    response.ok = stream(url, on_head, sink) == StreamResult::Ok;
    if (!response.ok) {
        // A failed transfer yields no body, but the head stays when it was delivered.
        response.body.clear();
    }
    return response;
}

QByteArray HttpGet::charsetOf(const QByteArray &content_type)
{
    const QList<QByteArray> params = content_type.split(';');
    // Position 0 is the media type, so only the parameters after it are searched, and the first
    // charset wins.
    for (int i = 1; i < params.size(); ++i) {
        const QByteArray param = params[i].trimmed();
        const int eq = param.indexOf('=');
        if (eq > 0 && param.left(eq).trimmed().toLower() == "charset") {
            QByteArray value = param.mid(eq + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                value = value.mid(1, value.size() - 2);
            }
            // Example: text/html; Charset="UTF-8" gives utf-8.
            return value.toLower();
        }
    }
    return QByteArray();
}
