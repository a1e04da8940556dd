/*
 * Turns each podcast operation into one HTTP request under a common path and decodes the answer
 * into the document's value types. Public calls build their address with uri(), while those for a
 * listener go through sessionUri(), which adds the access token. Each call awaits the response and
 * then hands it to check() or decodeList() before a result is returned. Arguments are taken by
 * value so that they live in the coroutine while it is suspended, and the object itself must be
 * kept alive until its tasks end; EpisodeActions::mark holds a shared pointer for that.
 */
#include "podcast/podcast_api.h"

#include "podcast/podcast_json.h"

#include <QLocale>

namespace wavelorn {

namespace {

const QString kPodcastsPath = QStringLiteral("/api/podcasts");

// Reads an HTTP Date header into a UTC time, or nothing if the header is absent or in another
// form. The C locale is needed because day and month names in the header are English whatever the
// user's language.
std::optional<QDateTime> podcastHttpDate(const std::optional<QByteArray> &header)
{
    if (!header)
        return std::nullopt;
    // RFC 9110's preferred form, always in GMT: "Sun, 06 Nov 1994 08:49:37 GMT".
    QDateTime time = QLocale::c().toDateTime(QString::fromLatin1(header->trimmed()),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!time.isValid())
        return std::nullopt;
    // The quoted GMT in the pattern is matched as plain text, so the parsed value carries local
    // time. Setting the spec relabels it without shifting the clock: 08:49:37 stays 08:49:37, now
    // in UTC.
    time.setTimeSpec(Qt::UTC);
    return time;
}

} // namespace

// Builds the record from the body and, for the clock alone, from the Date header. Fields of the
// wrong type fall back to their empty values, while the untouched body is kept in json.
NowPlayingRecord NowPlayingRecord::fromResponse(const QJsonObject &json, const std::optional<QByteArray> &dateHeader)
{
    NowPlayingRecord record;
    record.json = json;
    const QJsonValue item = json.value(QLatin1String("item"));
    // A null or missing item leaves the optional unset, which differs from an item that is an
    // empty object.
    if (item.isObject())
        record.item = item.toObject();
    record.deviceId = podcastjson::text(json, QLatin1String("device_id"));
    record.deviceName = podcastjson::text(json, QLatin1String("device_name"));
    record.isPlaying = json.value(QLatin1String("is_playing")).isBool() && json.value(QLatin1String("is_playing")).toBool();
    record.updatedAt = podcastjson::dateTime(json, QLatin1String("updated_at"));
    record.serverTime = podcastjson::dateTime(json, QLatin1String("server_time"));
    // The header counts only when the body has no usable server_time. If neither can be read,
    // serverTime stays unset, and a caller must be ready for that.
    if (!record.serverTime)
        record.serverTime = podcastHttpDate(dateHeader);
    return record;
}

PodcastApi::PodcastApi(QString baseUrl, std::shared_ptr<HttpClient> client)
    : ApiBase(std::move(baseUrl), std::move(client), requestLimit)
{
}

// The path is relative to the podcast root and starts with a slash: "/feeds" becomes
// "/api/podcasts/feeds". The token travels as an argument of uri(), apart from the query map,
// whose place is left empty here.
QUrl PodcastApi::sessionUri(const QString &path, const QString &token) const
{
    return uri(kPodcastsPath + path, std::nullopt, token);
}

QCoro::Task<QList<PodcastCategory>> PodcastApi::categories() const
{
    const QUrl url = uri(kPodcastsPath + QStringLiteral("/categories"));
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &PodcastCategory::fromJson);
}

QCoro::Task<QList<Podcast>> PodcastApi::trending(std::optional<QString> category) const
{
    QueryMap query{{QStringLiteral("limit"), QString::number(trendingLimit)}};
    // An absent category and an empty one mean the same: the parameter is left out and the list is
    // not narrowed.
    if (category && !category->isEmpty())
        query.insert(QStringLiteral("cat"), *category);
    const QUrl url = uri(kPodcastsPath + QStringLiteral("/trending"), query);
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &Podcast::fromJson);
}

QCoro::Task<QList<Podcast>> PodcastApi::discover(QString q) const
{
    // Returns before any request is made, so an emptied search field costs no traffic and yields
    // an empty list.
    if (q.isEmpty())
        co_return QList<Podcast>();
    const QUrl url = uri(kPodcastsPath + QStringLiteral("/discover"),
                         QueryMap{{QStringLiteral("q"), q}, {QStringLiteral("limit"), QString::number(discoverLimit)}});
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &Podcast::fromJson);
}

QCoro::Task<QList<Podcast>> PodcastApi::shows(int limit, int offset, QString q) const
{
    QueryMap query{{QStringLiteral("limit"), QString::number(limit)}, {QStringLiteral("offset"), QString::number(offset)}};
    // Without a search text the parameter is dropped and only the page is asked for; limit 50 and
    // offset 100 request the third page of 50.
    if (!q.isEmpty())
        query.insert(QStringLiteral("q"), q);
    const QUrl url = uri(kPodcastsPath + QStringLiteral("/shows"), query);
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &Podcast::fromJson);
}

QCoro::Task<QList<PodcastEpisode>> PodcastApi::episodes(QString showId, int limit, int offset) const
{
    // The id goes through pathSegment() before it is joined into the path, as with the other ids
    // placed in an address here.
    const QUrl url = uri(kPodcastsPath + QStringLiteral("/shows/") + pathSegment(showId) + QStringLiteral("/episodes"),
                         QueryMap{{QStringLiteral("limit"), QString::number(limit)},
                                  {QStringLiteral("offset"), QString::number(offset)}});
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &PodcastEpisode::fromJson);
}

QCoro::Task<PodcastPreview> PodcastApi::preview(QString feedUrl) const
{
    const QUrl url = uri(kPodcastsPath + QStringLiteral("/preview"), QueryMap{{QStringLiteral("feed_url"), feedUrl}});
    const HttpResponse response = co_await get(url);
    // The status is checked before the body is parsed, because the lenient fromJson would turn an
    // unrelated object into a blank preview.
    check(response);
    co_return PodcastPreview::fromJson(parseObject(response.body));
}

QCoro::Task<QString> PodcastApi::transcriptText(QString url) const
{
    const QUrl target = uri(kPodcastsPath + QStringLiteral("/transcript"), QueryMap{{QStringLiteral("url"), url}});
    const HttpResponse response = co_await get(target);
    check(response);
    // The transcript is returned as the raw body decoded from UTF-8; its format is not examined
    // here.
    co_return QString::fromUtf8(response.body);
}

QCoro::Task<QList<Podcast>> PodcastApi::subscriptions(QString token) const
{
    const QUrl url = sessionUri(QStringLiteral("/subscriptions"), token);
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &Podcast::fromJson);
}

// The task carries no value, so a caller can learn of a failure only through an exception, as
// PodcastDetailModel::changeSubscription does.
QCoro::Task<> PodcastApi::subscribe(QString showId, QString token) const
{
    const QUrl url = sessionUri(QStringLiteral("/subscriptions"), token);
    const QString body = jsonBody({{QStringLiteral("show_id"), showId}});
    const HttpResponse response = co_await send("POST", url, body);
    check(response);
}

QCoro::Task<> PodcastApi::unsubscribe(QString showId, QString token) const
{
    const QUrl url = sessionUri(QStringLiteral("/subscriptions/") + pathSegment(showId), token);
    const HttpResponse response = co_await send("DELETE", url);
    check(response);
}

// Returns the show as the service describes it in its answer, so the caller gets the show_id that
// the other calls need.
QCoro::Task<Podcast> PodcastApi::addFeed(QString feedUrl, QString token, QString source) const
{
    const QUrl url = sessionUri(QStringLiteral("/feeds"), token);
    const QString body = jsonBody({{QStringLiteral("feed_url"), feedUrl}, {QStringLiteral("source"), source}});
    const HttpResponse response = co_await send("POST", url, body);
    check(response);
    co_return Podcast::fromJson(parseObject(response.body));
}

QCoro::Task<QJsonObject> PodcastApi::importOpml(QString opml, QString token) const
{
    const QUrl url = sessionUri(QStringLiteral("/import-opml"), token);
    const QString body = jsonBody({{QStringLiteral("opml"), opml}});
    // This call passes its own limit of 180 seconds; the others name none and rely on the 12
    // seconds given to ApiBase by the constructor.
    const HttpResponse response = co_await send("POST", url, body, opmlImportLimit);
    check(response);
    co_return parseObject(response.body);
}

QCoro::Task<QList<EpisodeProgress>> PodcastApi::progress(QString showId, QString token) const
{
    const QUrl url = sessionUri(QStringLiteral("/shows/") + pathSegment(showId) + QStringLiteral("/progress"), token);
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &EpisodeProgress::fromJson);
}

// Hands back the parsed object as it is, not an EpisodeProgress, so the caller reads the fields
// itself.
QCoro::Task<QJsonObject> PodcastApi::getPosition(QString episodeId, QString token) const
{
    const QUrl url = sessionUri(QStringLiteral("/episodes/") + pathSegment(episodeId) + QStringLiteral("/position"), token);
    const HttpResponse response = co_await get(url);
    check(response);
    co_return parseObject(response.body);
}

QCoro::Task<> PodcastApi::putPosition(QString episodeId, EpisodePositionSave save, QString token) const
{
    const QUrl url = sessionUri(QStringLiteral("/episodes/") + pathSegment(episodeId) + QStringLiteral("/position"), token);
    QJsonObject body{{QStringLiteral("position_seconds"), double(save.positionSeconds)},
                     {QStringLiteral("completed"), save.completed},
                     {QStringLiteral("client_updated_at"), podcastjson::dateTimeText(save.clientUpdatedAt)}};
    // An unknown duration is left out of the body instead of being sent as null or 0.
    if (save.durationSeconds)
        body.insert(QStringLiteral("duration_seconds"), double(*save.durationSeconds));
    const QString text = jsonBody(body);
    const HttpResponse response = co_await send("PUT", url, text);
    check(response);
}

QCoro::Task<NowPlayingRecord> PodcastApi::getNowPlaying(QString token) const
{
    const QUrl url = sessionUri(QStringLiteral("/now-playing"), token);
    const HttpResponse response = co_await get(url);
    check(response);
    // The Date header goes along so that fromResponse() can still learn the service's clock when
    // the body does not state it.
    co_return NowPlayingRecord::fromResponse(parseObject(response.body), response.headers.value("Date"));
}

QCoro::Task<> PodcastApi::putNowPlaying(NowPlayingReport report, QString token) const
{
    const QUrl url = sessionUri(QStringLiteral("/now-playing"), token);
    // The item is nested as the caller built it; no check of its shape is made here.
    const QString body = jsonBody({{QStringLiteral("item"), report.item},
                                   {QStringLiteral("position_seconds"), double(report.positionSeconds)},
                                   {QStringLiteral("is_playing"), report.playing},
                                   {QStringLiteral("device_id"), report.deviceId},
                                   {QStringLiteral("device_name"), report.deviceName}});
    const HttpResponse response = co_await send("PUT", url, body);
    check(response);
}

} // namespace wavelorn
