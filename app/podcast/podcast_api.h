#pragma once

#include "api/api_base.h"
#include "podcast/podcast.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace wavelorn {

struct EpisodePositionSave
{
    qint64 positionSeconds = 0;
    std::optional<qint64> durationSeconds;
    bool completed = false;
    QDateTime clientUpdatedAt; // this device's clock, sent in UTC
};

// What the listener plays, as one device tells the others.
struct NowPlayingReport
{
    QJsonObject item; // {"type": "radio", "station"} or {"type": "podcast", "episode", "show"}
    qint64 positionSeconds = 0;
    bool playing = false;
    QString deviceId;
    QString deviceName;
};

// The shared now-playing record as the service keeps it.
struct NowPlayingRecord
{
    QJsonObject json; // the record as served, for a device that continues it
    std::optional<QJsonObject> item;
    QString deviceId;
    QString deviceName;
    bool isPlaying = false;
    std::optional<QDateTime> updatedAt;
    // The service's clock at the answer ("server_time", else the Date header): ages are
    // measured on it, so a device whose own clock is off still judges them right.
    std::optional<QDateTime> serverTime;

    static NowPlayingRecord fromResponse(const QJsonObject &json, const std::optional<QByteArray> &dateHeader);
};

// The service's podcast index and the listener's subscriptions, positions and now-playing
// record under /api/podcasts. The service reads the feeds: this client never sees RSS.
class PodcastApi : public ApiBase
{
public:
    static constexpr Duration requestLimit = std::chrono::seconds(12);
    static constexpr Duration opmlImportLimit = std::chrono::seconds(180);
    static constexpr int trendingLimit = 20;
    static constexpr int discoverLimit = 50;

    PodcastApi(QString baseUrl, std::shared_ptr<HttpClient> client);

    QCoro::Task<QList<PodcastCategory>> categories() const;
    QCoro::Task<QList<Podcast>> trending(std::optional<QString> category = std::nullopt) const;
    // An empty text finds nothing without asking.
    QCoro::Task<QList<Podcast>> discover(QString q) const;
    QCoro::Task<QList<Podcast>> shows(int limit, int offset, QString q = QString()) const;
    QCoro::Task<QList<PodcastEpisode>> episodes(QString showId, int limit, int offset = 0) const;
    QCoro::Task<PodcastPreview> preview(QString feedUrl) const;
    QCoro::Task<QString> transcriptText(QString url) const;

    QCoro::Task<QList<Podcast>> subscriptions(QString token) const;
    QCoro::Task<> subscribe(QString showId, QString token) const;
    QCoro::Task<> unsubscribe(QString showId, QString token) const;
    // source is "user" for an address the listener typed, "index" for a show the service found.
    QCoro::Task<Podcast> addFeed(QString feedUrl, QString token, QString source = QStringLiteral("user")) const;
    QCoro::Task<QJsonObject> importOpml(QString opml, QString token) const;

    QCoro::Task<QList<EpisodeProgress>> progress(QString showId, QString token) const;
    QCoro::Task<QJsonObject> getPosition(QString episodeId, QString token) const;
    QCoro::Task<> putPosition(QString episodeId, EpisodePositionSave save, QString token) const;
    QCoro::Task<NowPlayingRecord> getNowPlaying(QString token) const;
    QCoro::Task<> putNowPlaying(NowPlayingReport report, QString token) const;

private:
    QUrl sessionUri(const QString &path, const QString &token) const;
};

} // namespace wavelorn
