/*
 * Supplies what service clients share: building addresses and headers, sending, checking the
 * status and decoding JSON. A caller builds the address with uri, passing data in the path through
 * pathSegment first, and hands it to get or send. Neither of these judges the status, so the
 * response has to go through check before its body is trusted as an answer. Malformed JSON and
 * JSON of the wrong shape both end as FormatError.
 */
#include "api/api_base.h"

namespace wavelorn {

namespace {

// Raises for malformed text, so the parse functions below need to test just the shape.
QJsonDocument parseDocument(const QByteArray &body)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("Invalid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    return document;
}

} // namespace

ApiBase::ApiBase(QString baseUrl, std::shared_ptr<HttpClient> client, std::optional<Duration> timeout)
    : m_baseUrl(std::move(baseUrl)), m_client(std::move(client)), m_timeout(timeout)
{
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

QUrl ApiBase::uri(const QString &path, const std::optional<QueryMap> &query, const std::optional<QString> &session) const
{
    QueryMap parameters;
    if (query)
        parameters = *query;
    // A "session" already in the query is overwritten. With a bearer token the argument is
    // ignored, but one the caller put into the query stays.
    if (session && !m_bearerToken)
        parameters.insert(QStringLiteral("session"), *session);
    QUrl url(m_baseUrl + path);
    // An empty map counts as no query, so one written into the path survives.
    if (parameters.isEmpty())
        return url;
    // Encode every reserved character ourselves: QUrlQuery would leave "+" and "&" ambiguous.
    QByteArray encoded;
    // The map is sorted by key, so equal parameters give equal addresses. With q = "a+b&c" and
    // session = "s1" the result is "q=a%2Bb%26c&session=s1".
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    // The text is already encoded, and strict mode takes it as such instead of trying to repair
    // it.
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

QString ApiBase::pathSegment(const QString &text)
{
    // Dots are not percent-encoded, so "." and ".." would pass through and be resolved as path
    // steps; an empty segment would address the parent.
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        throw FormatError(QStringLiteral("Invalid path segment \"%1\"").arg(text));
    // The characters a URI component keeps as they are, beyond the unreserved ones.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

HttpHeaders ApiBase::headers(const std::optional<HttpHeaders> &extra) const
{
    HttpHeaders result{{"Accept", "application/json"}};
    if (m_bearerToken)
        result.set("Authorization", "Bearer " + m_bearerToken->toUtf8());
    if (extra)
        result.merge(*extra);
    return result;
}

QCoro::Task<HttpResponse> ApiBase::get(QUrl url, std::optional<HttpHeaders> extra) const
{
    HttpRequest request;
    request.method = "GET";
    request.url = std::move(url);
    request.headers = headers(extra);
    request.timeLimit = m_timeout;
    // The limit also covers the body, so an answer that stalls halfway is still ended.
    request.timeLimitScope = HttpRequest::TimeLimitScope::Whole;
    co_return co_await m_client->send(std::move(request));
}

QCoro::Task<HttpResponse> ApiBase::send(QByteArray method, QUrl url, std::optional<QString> body,
                                        std::optional<Duration> timeout) const
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    // The content type is announced only when there is a body, and that body is taken to be JSON.
    request.headers = headers(body ? std::optional<HttpHeaders>(HttpHeaders{{"Content-Type", "application/json"}})
                                   : std::nullopt);
    if (body)
        request.body = body->toUtf8();
    // A limit given for this call replaces the client's own; none falls back to it, so a call
    // cannot ask for no limit this way.
    request.timeLimit = timeout ? timeout : m_timeout;
    // Once the headers are in, the limit ends, and a long body may take its time.
    request.timeLimitScope = HttpRequest::TimeLimitScope::UntilHeaders;
    co_return co_await m_client->send(std::move(request));
}

void ApiBase::check(const HttpResponse &response, bool includeBody)
{
    // Everything outside 200..299 raises, including a redirect that was not followed.
    if (response.isSuccess())
        return;
    QString message = QStringLiteral("HTTP %1").arg(response.status);
    if (includeBody)
        message += QStringLiteral(": ") + QString::fromUtf8(response.body);
    throw HttpError(response.status, message);
}

QString ApiBase::jsonBody(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonArray ApiBase::parseArray(const QByteArray &body)
{
    const QJsonDocument document = parseDocument(body);
    // Valid JSON of the other kind, such as {}, is refused here, so callers never mistake it for
    // an empty list.
    if (!document.isArray())
        throw FormatError(QStringLiteral("Expected a JSON list"));
    return document.array();
}

QJsonObject ApiBase::parseObject(const QByteArray &body)
{
    const QJsonDocument document = parseDocument(body);
    if (!document.isObject())
        throw FormatError(QStringLiteral("Expected a JSON object"));
    return document.object();
}

} // namespace wavelorn
