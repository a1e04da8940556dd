/*
 * Wraps an HTTP client so that requests carry the current access token and a refused one can be
 * repeated with a new token. In send() an early refresh may come first, then the first attempt,
 * and after a 401 a refresh and one replay; the second answer is returned as it is, even if it is
 * another 401. The tokens come from callbacks at the time of use, so no copy here can go stale.
 * Opening a stream only adds the token.
 */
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
                       OnExpired onExpired, ExpiryGetter expiry)
    : m_inner(std::move(inner)), m_scheduler(scheduler), m_token(std::move(token)), m_refresher(std::move(refresher)),
      m_onExpired(std::move(onExpired)), m_expiry(std::move(expiry))
{
}

bool AuthClient::expiresSoon() const
{
    if (!m_expiry)
        return false;
    const std::optional<QString> token = m_token();
    const std::optional<QDateTime> expiry = m_expiry();
    if (!token || token->isEmpty() || !expiry)
        return false;
    // The lead is 60000 ms: a token with 45 s left gives true, one with exactly 60 s left gives
    // false. An expired token gives a negative difference and so also true.
    return expiry->toMSecsSinceEpoch() - m_scheduler.clock().nowMs() < refreshLead.count();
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
    // The replay follows up to 5 redirects, whatever the original request asked for.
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
    const bool idleLimit = request.timeLimitScope == HttpRequest::TimeLimitScope::IdleUntilHeaders;
    // One deadline covers all the steps. With a limit of 10 s, a refusal that took 4 s leaves the
    // refresh 6 s, and the replay gets what remains after that.
    std::optional<qint64> deadlineMs;
    if (request.timeLimit && !idleLimit)
        deadlineMs = scheduler.clock().nowMs() + request.timeLimit->count();
    const std::optional<Duration> ownLimit = request.timeLimit;
    // Copied now because the request is moved away below, while the timeout messages still need
    // the host.
    const QString host = request.url.host();
    auto remaining = [&scheduler, deadlineMs, idleLimit, ownLimit]() -> std::optional<Duration> {
        if (idleLimit)
            return ownLimit;
        if (!deadlineMs)
            return std::nullopt;
        // Held at zero, so that a deadline already passed does not become a negative limit.
        return Duration(std::max<qint64>(0, *deadlineMs - scheduler.clock().nowMs()));
    };
    auto refresh = [&]() -> QCoro::Task<std::optional<QString>> {
        if (const std::optional<Duration> left = remaining())
            return withTimeLimit(scheduler, *left, refresher(), requestFailure::timedOut(host));
        return refresher();
    };

    // Has to be worked out before the request is moved into withBearer().
    const bool refreshFirst = !request.body && request.bodySource && expiresSoon();
    HttpRequest first = withBearer(std::move(request));
    if (refreshFirst) {
        // A failed refresh still sends: the old token may hold for a few seconds more.
        const std::optional<QString> fresh = co_await refresh();
        if (fresh)
            first.headers.set("Authorization", bearer(*fresh));
    }
    std::unique_ptr<HttpStream> stream = inner->open(first);
    // Waiting for the headers alone is enough to see a 401 before any of the body is read.
    co_await stream->waitForHeaders();
    if (stream->status() != 401)
        co_return co_await readResponse(*stream);

    const std::optional<QString> token = co_await refresh();
    // This stays empty in two cases: no token was had, which also marks the session expired, or
    // the body is one-shot, which does not. Either way the caller gets the original 401.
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
        // With nothing left of the limit the replay is not sent at all.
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
