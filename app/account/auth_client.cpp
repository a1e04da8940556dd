#include "account/auth_client.h"

#include "core/time_limit.h"

namespace wavelorn {

namespace {

QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

} // namespace

AuthClient::AuthClient(std::shared_ptr<HttpClient> inner, Scheduler &scheduler, TokenGetter token, Refresher refresher,
                       OnExpired onExpired)
    : m_inner(std::move(inner)), m_scheduler(scheduler), m_token(std::move(token)), m_refresher(std::move(refresher)),
      m_onExpired(std::move(onExpired))
{
}

HttpRequest AuthClient::withBearer(HttpRequest request) const
{
    const std::optional<QString> token = m_token();
    if (token && !token->isEmpty())
        request.headers.set("Authorization", bearer(*token));
    return request;
}

std::optional<HttpRequest> AuthClient::replayableCopy(const HttpRequest &request, const QString &token)
{
    if (!request.replayable)
        return std::nullopt;
    HttpRequest copy = request;
    copy.headers.set("Authorization", bearer(token));
    copy.followRedirects = true;
    copy.maxRedirects = 5;
    return copy;
}

QCoro::Task<HttpResponse> AuthClient::send(HttpRequest request)
{
    // Held by the frame: the client may be dropped while a request is on its way.
    std::shared_ptr<HttpClient> inner = m_inner;
    Refresher refresher = m_refresher;
    OnExpired onExpired = m_onExpired;
    Scheduler &scheduler = m_scheduler;
    std::optional<qint64> deadlineMs;
    if (request.timeLimit)
        deadlineMs = scheduler.clock().nowMs() + request.timeLimit->count();
    const QString host = request.url.host();
    auto remaining = [&scheduler, deadlineMs]() -> std::optional<Duration> {
        if (!deadlineMs)
            return std::nullopt;
        return Duration(std::max<qint64>(0, *deadlineMs - scheduler.clock().nowMs()));
    };

    HttpRequest first = withBearer(std::move(request));
    std::unique_ptr<HttpStream> stream = inner->open(first);
    co_await stream->waitForHeaders();
    if (stream->status() != 401)
        co_return co_await readResponse(*stream);

    std::optional<QString> token;
    if (const std::optional<Duration> left = remaining())
        token = co_await withTimeLimit(scheduler, *left, refresher(),
                                       requestFailure::timedOut(host));
    else
        token = co_await refresher();
    std::optional<HttpRequest> again;
    if (!token)
        onExpired();
    else
        again = replayableCopy(first, *token);
    if (!again)
        co_return co_await readResponse(*stream);

    try {
        co_await stream->readAll();
    } catch (...) {
        // Only the answer to the copy matters now.
    }
    stream.reset();
    HttpRequest copy = std::move(*again);
    if (const std::optional<Duration> left = remaining()) {
        if (*left <= Duration::zero())
            throw TimeoutError(requestFailure::timedOut(host));
        copy.timeLimit = *left;
    }
    co_return co_await inner->send(std::move(copy));
}

QCoro::Task<HttpResponse> AuthClient::readResponse(HttpStream &stream)
{
    HttpResponse response;
    response.body = co_await stream.readAll();
    response.status = stream.status();
    response.headers = stream.headers();
    response.url = stream.url();
    co_return response;
}

std::unique_ptr<HttpStream> AuthClient::open(const HttpRequest &request)
{
    return m_inner->open(withBearer(request));
}

} // namespace wavelorn
