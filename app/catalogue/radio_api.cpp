/*
 * Turns each catalogue request into an HTTP call under one path prefix and decodes the JSON answer
 * into records. The list calls only build a path, query and optional token, then hand over to
 * getList, which does the awaiting and decoding. Single-object calls await get themselves and run
 * check before parsing. Apart from registerClick, nothing here catches, so errors reach whoever
 * awaits the task.
 */
#include "catalogue/radio_api.h"

#include "core/timing_trace.h"

#include <QLoggingCategory>

namespace wavelorn {

namespace {

Q_LOGGING_CATEGORY(lcCatalogue, "wavelorn.catalogue")

const QString kPrefix = QStringLiteral("/api/radio");

// Both numbers go out as given, with no range check: page(50, 100) yields limit=50 and offset=100.
QueryMap page(int limit, int offset)
{
    return {{QStringLiteral("limit"), QString::number(limit)}, {QStringLiteral("offset"), QString::number(offset)}};
}

} // namespace

// Parameters are taken by value because the coroutine outlives the call: the list methods return
// its task at once, and their temporaries are gone by the time the answer arrives.
template<typename FromJson>
QCoro::Task<QList<std::invoke_result_t<FromJson, const QJsonObject &>>>
RadioApi::getList(QString path, FromJson fromJson, std::optional<QueryMap> query, std::optional<QString> token) const
{
    std::optional<HttpHeaders> extra;
    // An empty token counts as signed out, so no Authorization header is sent rather than a bare
    // "Bearer ".
    if (token && !token->isEmpty())
        extra = HttpHeaders{{"Authorization", "Bearer " + token->toUtf8()}};
    const QUrl url = uri(kPrefix + path, query);
    const HttpResponse response = co_await get(url, extra);
    auto list = decodeList(response, fromJson);
    // A static in a template exists once per instantiation, so each record type traces its own
    // first list. The flag is set only after decoding, so a failed fetch leaves it for the next
    // one.
    static bool firstPageTraced = false;
    if (!std::exchange(firstPageTraced, true))
        traceTiming("catalogue-page");
    co_return list;
}

QCoro::Task<QList<RadioCountry>> RadioApi::countries() const
{
    return getList(QStringLiteral("/countries"), &RadioCountry::fromJson);
}

QCoro::Task<QList<RadioTag>> RadioApi::tags() const
{
    return getList(QStringLiteral("/tags"), &RadioTag::fromJson);
}

QCoro::Task<QList<RadioStation>> RadioApi::topVoted() const
{
    return getList(QStringLiteral("/stations/topvote/50"), &RadioStation::fromJson);
}

QCoro::Task<QList<RadioStation>> RadioApi::stationsByCountry(QString country, int limit, int offset) const
{
    return getList(QStringLiteral("/stations/bycountry/") + pathSegment(country), &RadioStation::fromJson,
                               page(limit, offset));
}

QCoro::Task<QList<RadioStation>> RadioApi::stationsByTag(QString tag, int limit, int offset) const
{
    return getList(QStringLiteral("/stations/bytag/") + pathSegment(tag), &RadioStation::fromJson,
                               page(limit, offset));
}

QCoro::Task<QList<RadioStation>> RadioApi::stationsByPlace(PlaceRef place, int limit, int offset) const
{
    QueryMap query = page(limit, offset);
    for (const auto &[key, value] : place.queryParams())
        query.insert(key, value);
    return getList(QStringLiteral("/stations/byplace"), &RadioStation::fromJson, query);
}

QCoro::Task<QList<RadioStation>> RadioApi::searchStations(std::optional<QString> token, int limit, int offset,
                                                          QString query) const
{
    QueryMap params = page(limit, offset);
    // An empty search omits q altogether instead of sending it blank.
    if (!query.isEmpty())
        params.insert(QStringLiteral("q"), query);
    return getList(QStringLiteral("/stations/search"), &RadioStation::fromJson, params, token);
}

QCoro::Task<QList<RadioStation>> RadioApi::similarStations(QString stationuuid, std::optional<QString> token,
                                                           int limit, int offset) const
{
    return getList(QStringLiteral("/stations/") + pathSegment(stationuuid) + QStringLiteral("/similar"),
                               &RadioStation::fromJson, page(limit, offset), token);
}

QCoro::Task<PlaceNode> RadioApi::places(QString cc, std::optional<QString> region) const
{
    QString path = kPrefix + QStringLiteral("/places/") + pathSegment(cc);
    // Tests presence, not content: DE alone gives /places/DE, and DE with DE-BE gives
    // /places/DE/DE-BE.
    if (region)
        path += QLatin1Char('/') + pathSegment(*region);
    const QUrl url = uri(path);
    const HttpResponse response = co_await get(url);
    // Must precede parsing, so that an error status is reported as such and not as a malformed
    // body.
    check(response);
    co_return PlaceNode::fromJson(parseObject(response.body));
}

QCoro::Task<RadioStation> RadioApi::station(QString stationuuid) const
{
    const QUrl url = uri(kPrefix + QStringLiteral("/stations/") + pathSegment(stationuuid),
                         QueryMap{{QStringLiteral("resolve"), QStringLiteral("false")}});
    const HttpResponse response = co_await get(url);
    check(response);
    co_return RadioStation::fromJson(parseObject(response.body));
}

QCoro::Task<> RadioApi::registerClick(QString stationuuid) const
{
    const QByteArray method("POST");
    // Building the URL is inside the try as well, so a failure there is also only logged.
    try {
        const QUrl url =
            uri(kPrefix + QStringLiteral("/station/") + pathSegment(stationuuid) + QStringLiteral("/click"));
        co_await send(method, url);
    } catch (const std::exception &e) {
        qCDebug(lcCatalogue) << "counting a listen failed:" << e.what();
    }
}

} // namespace wavelorn
