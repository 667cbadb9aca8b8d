#pragma once

#include "update/UpdateLimits.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Blocking HTTP(S) GET over libcurl for the update threads: one easy handle per
// call, so any number of threads may use their own instances at once.
class HttpGet
{
public:
    // What the final response (after redirects) declared.
    struct Head
    {
        long status = 0;
        QByteArray content_type;
        std::optional<QByteArray> content_length; // raw header value, trimmed
    };
    struct Response
    {
        bool ok = false; // the transfer completed
        Head head;
        QByteArray body;
    };
    enum class StreamResult
    {
        Ok,
        TransferFailed, // no connection, stalled, cut short, too large
        Rejected,       // the head callback declined the response
        SinkFailed,     // the body sink reported an error
    };
    // Called once with the final response's head before any body byte; false
    // ends the transfer.
    using HeadCallback = std::function<bool(const Head &head)>;
    // Receives the body in pieces of any size; false ends the transfer.
    using BodySink = std::function<bool(const char *data, size_t size)>;

    // Asked about once a second and on every arrival, idle or not, with the body
    // bytes received so far; false ends the transfer at once (TransferFailed).
    using Watch = std::function<bool(qint64 received)>;

    explicit HttpGet(const UpdateLimits &limits, Watch watch = Watch());

    // Reads the whole body into memory; a body above max_bytes fails.
    Response fetch(const QString &url, qint64 max_bytes) const;
    StreamResult stream(const QString &url, const HeadCallback &on_head,
                        const BodySink &sink) const;

    // Whether libcurl can be loaded; without it every transfer fails.
    static bool isAvailable();

    // The charset parameter of a content-type value, lower-cased; "" when none.
    static QByteArray charsetOf(const QByteArray &content_type);

private:
    UpdateLimits limits;
    Watch watch;
};
