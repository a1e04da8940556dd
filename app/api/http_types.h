#pragma once

#include "core/clock.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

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
    };

    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    // Held in memory: such a request can be sent again (after a token refresh).
    std::optional<QByteArray> body;
    // False for a body that cannot be sent a second time (a streamed or multipart upload).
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
