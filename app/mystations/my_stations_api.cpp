/*
 * Asks the service for the listener's own stations and changes them there: a call builds an
 * address with the token, waits for the HTTP reply and turns the body into stations, a discovery
 * result or nothing. create() and update() share store(), and the addresses of single stations
 * come from stationUrl(). Tokens and stations are taken by value so that the coroutine frames own
 * them across the wait.
 */
#include "mystations/my_stations_api.h"

namespace wavelorn {

MyStationsApi::MyStationsApi(QString baseUrl, std::shared_ptr<HttpClient> client)
    : ApiBase(std::move(baseUrl), std::move(client), requestLimit)
{
}

QUrl MyStationsApi::stationUrl(const QString &token, const QString &stationuuid) const
{
    return uri(QStringLiteral("/api/my-stations/") + pathSegment(stationuuid), std::nullopt, token);
}

QCoro::Task<QList<RadioStation>> MyStationsApi::list(QString token) const
{
    const QUrl url = uri(QStringLiteral("/api/my-stations"), std::nullopt, token);
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &RadioStation::fromJson);
}

// Returns the station read from the reply, not the one passed in, so a caller sees what the
// service sent back.
QCoro::Task<RadioStation> MyStationsApi::store(const char *method, QString token, RadioStation station) const
{
    // Arguments are built before the wait: g++ 12 destroys some temporaries of a co_await
    // expression twice.
    QByteArray verb(method);
    const QUrl url = stationUrl(token, station.stationuuid);
    const QString body = jsonBody(station.toJson());
    const HttpResponse response = co_await send(std::move(verb), url, body);
    // Checked before parsing, so that a refusal surfaces as its HTTP error and is not read as a
    // station.
    check(response);
    co_return RadioStation::fromJson(parseObject(response.body));
}

QCoro::Task<RadioStation> MyStationsApi::create(QString token, RadioStation station) const
{
    co_return co_await store("PUT", std::move(token), std::move(station));
}

QCoro::Task<RadioStation> MyStationsApi::update(QString token, RadioStation station) const
{
    co_return co_await store("POST", std::move(token), std::move(station));
}

QCoro::Task<> MyStationsApi::remove(QString token, QString stationuuid) const
{
    const QUrl url = stationUrl(token, stationuuid);
    const HttpResponse response = co_await send("DELETE", url);
    check(response);
}

QCoro::Task<StreamDiscoveryResult> MyStationsApi::discoverStream(QString token, QString url) const
{
    const QUrl target = uri(QStringLiteral("/api/radio/discover-stream"), std::nullopt, token);
    const QString body = jsonBody({{QStringLiteral("url"), url}});
    // Passes the 60-second limit, as the 30 seconds given to the base could cut a slow discovery
    // short.
    const HttpResponse response = co_await send("POST", target, body, discoveryLimit);
    check(response);
    co_return StreamDiscoveryResult::fromJson(parseObject(response.body));
}

} // namespace wavelorn
