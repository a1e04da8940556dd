#pragma once

#include "core/clock.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace wavelorn {

// Header fields in the order they were set; names compare without regard to case.
class HttpHeaders
{
public:
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<std::pair<QByteArray, QByteArray>> fields)
    {
        for (const auto &[name, value] : fields)
            set(name, value);
    }

    // Replaces every field of that name.
    void set(const QByteArray &name, const QByteArray &value);
    void remove(const QByteArray &name);
    bool contains(const QByteArray &name) const;
    std::optional<QByteArray> value(const QByteArray &name) const;
    // Adds every field of other, replacing those of the same name.
    void merge(const HttpHeaders &other);

    const QList<std::pair<QByteArray, QByteArray>> &fields() const { return m_fields; }
    bool isEmpty() const { return m_fields.isEmpty(); }
    friend bool operator==(const HttpHeaders &, const HttpHeaders &) = default;

private:
    QList<std::pair<QByteArray, QByteArray>> m_fields;
};

struct HttpRequest
{
    enum class TimeLimitScope {
        UntilHeaders, // bounds the wait for status and headers
        Whole,        // bounds the whole exchange including the body
        // Bounds every pause until the headers: each part of the body sent starts it again, so
        // a large upload takes as long as it needs while a stalled one still ends.
        IdleUntilHeaders,
    };
    using BodySource = std::function<std::unique_ptr<QIODevice>()>;

    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    // Held in memory: such a request can be sent again (after a token refresh).
    std::optional<QByteArray> body;
    // A body read as it is sent (a file upload), used when body is none. Called once per
    // attempt for a device open for reading, positioned at the start; it raises when the source
    // is gone. bodyLength becomes the Content-Length (the device's size when none).
    BodySource bodySource;
    std::optional<qint64> bodyLength;
    // Bytes of the body sent so far, as they go; an attempt after a refresh starts again at 0.
    std::function<void(qint64 sent)> onUploadProgress;
    // False for a body that must not be sent a second time (one-shot).
    bool replayable = true;
    std::optional<Duration> timeLimit;
    TimeLimitScope timeLimitScope = TimeLimitScope::Whole;
    bool followRedirects = true;
    int maxRedirects = 5;
    bool keepAlive = true;
};

struct HttpResponse
{
    int status = 0;
    HttpHeaders headers;
    QByteArray body;
    QUrl url; // after redirects

    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// What a listener reads when a request to host fails without an answer.
namespace requestFailure {
QString timedOut(const QString &host);
QString cancelled(const QString &host);
QString noResponse(const QString &host);
} // namespace requestFailure

} // namespace wavelorn
