#pragma once

#include "api/http_client.h"

#include <QCoro/QCoroTask>

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace wavelorn {

// The HTTP client behind the service clients: puts the current access token on every request
// and, when the service answers 401, refreshes once (shared with every other caller) and sends
// the request again. When no token can be had, the session is marked expired. A streamed body
// is made again from its source for the second attempt; since a refusal then costs a whole
// upload, a token that expires within refreshLead is refreshed before such a body is sent.
class AuthClient final : public HttpClient
{
public:
    using TokenGetter = std::function<std::optional<QString>()>;
    using ExpiryGetter = std::function<std::optional<QDateTime>()>;
    using Refresher = std::function<QCoro::Task<std::optional<QString>>()>;
    using OnExpired = std::function<void()>;

    static constexpr Duration refreshLead = std::chrono::seconds(60);

    // The scheduler outlives the client; a request's time limit runs on it, and bounds the
    // refusal, refresh and replay together (for a limit on pauses only, each attempt gets the
    // whole limit). Without an expiry getter no token is refreshed ahead.
    AuthClient(std::shared_ptr<HttpClient> inner, Scheduler &scheduler, TokenGetter token, Refresher refresher,
               OnExpired onExpired, ExpiryGetter expiry = {});

    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    // A streamed response carries the token but is not refreshed and replayed: its caller
    // reads the status as it comes.
    std::unique_ptr<HttpStream> open(const HttpRequest &request) override;
    void close() override { m_inner->close(); }

    // The request as it is sent again with a new token; none when its body is one-shot. A
    // streamed body keeps its source, which reads it again from the start.
    static std::optional<HttpRequest> replayableCopy(const HttpRequest &request, const QString &token);

private:
    HttpRequest withBearer(HttpRequest request) const;
    bool expiresSoon() const;
    static QCoro::Task<HttpResponse> readResponse(HttpStream &stream);

    std::shared_ptr<HttpClient> m_inner;
    Scheduler &m_scheduler;
    TokenGetter m_token;
    Refresher m_refresher;
    OnExpired m_onExpired;
    ExpiryGetter m_expiry;
};

} // namespace wavelorn
