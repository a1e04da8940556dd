/*
 * Talks to the service's HLS and relay endpoints and builds the relay address for the audio
 * engine. The request methods are coroutines that build a target with the token, send a POST and
 * pass the response to check() before reading anything from it. hlsStart() yields the station key
 * that hlsKeepalive() takes. The provider at the end assembles the shared instance from base URL,
 * client and access token.
 */
#include "playback/proxy_api.h"

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "core/core_providers.h"

namespace wavelorn {

namespace {

// Escapes everything but letters, digits and - . _ ~ as UTF-8 bytes: a/b?c=1 becomes
// a%2Fb%3Fc%3D1. Without this, an & inside a station address would start a new parameter in the
// relay query.
QByteArray queryPart(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

HlsSession HlsSession::fromJson(const QJsonObject &json)
{
    const QJsonValue key = json.value(QLatin1String("stationKey"));
    const QJsonValue playlist = json.value(QLatin1String("playlistUrl"));
    // Empty text counts as missing: without the key the session could not be kept alive, without
    // the playlist there is nothing to play.
    if (!key.isString() || !playlist.isString() || key.toString().isEmpty() || playlist.toString().isEmpty())
        throw FormatError(QStringLiteral("HLS start answered without a station key or playlist"));
    HlsSession session;
    session.stationKey = key.toString();
    session.playlistUrl = playlist.toString();
    // Optional: a missing, empty or non-text value leaves it unset and does not fail the start.
    const QJsonValue nowPlaying = json.value(QLatin1String("nowPlayingUrl"));
    if (nowPlaying.isString() && !nowPlaying.toString().isEmpty())
        session.nowPlayingUrl = nowPlaying.toString();
    return session;
}

// Parameters are taken by value because the coroutine can go on after the caller's arguments are
// gone. It holds the object itself only as a raw pointer, so the caller must keep the ProxyApi
// alive until the task ends.
QCoro::Task<HlsSession> ProxyApi::hlsStart(QString token, QString url) const
{
    const QUrl target = uri(QStringLiteral("/api/radio/hls/start"), std::nullopt, token);
    const QString body = jsonBody({{QStringLiteral("url"), url}});
    const HttpResponse response = co_await send("POST", target, body, hlsStartLimit);
    check(response, true);
    co_return HlsSession::fromJson(parseObject(response.body));
}

QCoro::Task<> ProxyApi::hlsKeepalive(QString token, QString stationKey) const
{
    // The key is the service's own text and goes into the path as it is.
    const QUrl target = uri(QStringLiteral("/api/radio/hls/%1/keepalive").arg(stationKey), std::nullopt, token);
    const HttpResponse response = co_await send("POST", target);
    check(response);
}

QCoro::Task<> ProxyApi::hlsPrefetch(QString token, QStringList urls) const
{
    if (urls.isEmpty())
        co_return;
    const QUrl target = uri(QStringLiteral("/api/radio/hls/prefetch"), std::nullopt, token);
    const QString body = jsonBody({{QStringLiteral("urls"), QJsonArray::fromStringList(urls)}});
    const HttpResponse response = co_await send("POST", target, body, prefetchLimit);
    check(response);
}

QCoro::Task<> ProxyApi::relayKeepalive(QString token, QString sid) const
{
    const QUrl target = uri(QStringLiteral("/api/radio/relay/keepalive"), std::nullopt, token);
    const QString body = jsonBody({{QStringLiteral("sid"), sid}});
    const HttpResponse response = co_await send("POST", target, body);
    check(response);
}

QString ProxyApi::relayUrl(const QString &token, const QString &url, const std::optional<QString> &sid) const
{
    // Built by hand: the parameters keep this order, and every reserved character is encoded.
    QByteArray query = "url=" + queryPart(url) + "&session=" + queryPart(token);
    if (sid)
        query += "&sid=" + queryPart(*sid);
    return baseUrl() + QStringLiteral("/api/radio/relay?") + QString::fromLatin1(query);
}

const Provider<std::shared_ptr<ProxyApi>> proxyApiProvider{
    QStringLiteral("proxyApi"), [](Ref &ref) {
        auto api = std::make_shared<ProxyApi>(ref.watch(serviceBaseUrlProvider), ref.watch(authClientProvider));
        // Only the access token is selected from the store's state, so the rebuild hangs on that
        // value and not on the rest of the account.
        api->setBearerToken(
            ref.select(storeProvider, [](const VaultlineState &state) { return state.accessToken; }));
        return api;
    }};

} // namespace wavelorn
