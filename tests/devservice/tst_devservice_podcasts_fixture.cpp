/*
 * Runs one development service for the podcast tests and wraps the HTTP calls they make. start()
 * launches it once per user and keeps both access tokens; later calls reach the second run, so
 * ada's token has to stay valid across the restart. call() and control() differ only in the
 * credential they send, and the show and episode lookups build on the two list requests. start()
 * must come first, because the request methods use the service pointer unchecked.
 */
#include "tst_devservice_podcasts_fixture.h"

#include <QUrlQuery>

namespace wavelorn::testing {

namespace {

QStringList podcastServiceArguments(const QString &user, const QStringList &extra)
{
    return QStringList{QStringLiteral("--user"), user, QStringLiteral("--no-icecast")} + extra;
}

} // namespace

QByteArray compactJson(const QJsonObject &body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

bool PodcastsFixture::start(const QStringList &extra)
{
    m_service = std::make_unique<DevService>(podcastServiceArguments(QStringLiteral("ada"), extra));
    if (!m_service->start())
        return false;
    // Ada signs in while the service runs as ada; a non-zero exit code from stop() fails the whole
    // start.
    m_ada = signIn(*m_service).access;
    if (m_service->stop() != 0)
        return false;
    m_service->setArguments(podcastServiceArguments(QStringLiteral("bo"), extra));
    if (!m_service->start())
        return false;
    m_bo = signIn(*m_service).access;
    return !m_ada.isEmpty() && !m_bo.isEmpty();
}

int PodcastsFixture::stop()
{
    // Gives 0 when start() never created a service, so a cleanup that compares with 0 still
    // passes.
    return m_service ? m_service->stop() : 0;
}

HttpResponse PodcastsFixture::call(const QByteArray &method, const QString &path, const std::optional<QJsonObject> &body,
                                   const QByteArray &token)
{
    // No body stays nullopt, while an empty object is sent as the two bytes {}.
    const std::optional<QByteArray> bytes = body ? std::optional<QByteArray>(compactJson(*body)) : std::nullopt;
    return m_service->send(method, path, bytes, token.isEmpty() ? HttpHeaders{} : bearer(token));
}

HttpResponse PodcastsFixture::control(const QByteArray &method, const QString &path, const std::optional<QJsonObject> &body)
{
    const std::optional<QByteArray> bytes = body ? std::optional<QByteArray>(compactJson(*body)) : std::nullopt;
    return m_service->send(method, path, bytes, HttpHeaders{{"X-Admin-Token", m_service->adminToken()}});
}

QJsonArray PodcastsFixture::shows()
{
    return jsonArray(m_service->get(QStringLiteral("/api/podcasts/shows?limit=1000")));
}

QString PodcastsFixture::feedUrl(const QString &slug) const
{
    return m_service->url(QStringLiteral("/demo/podcasts/%1/feed.xml").arg(slug)).toString();
}

QJsonObject PodcastsFixture::show(const QString &slug)
{
    for (const QJsonValue &show : shows())
        if (show[QStringLiteral("feed_url")].toString() == feedUrl(slug))
            return show.toObject();
    return {};
}

QJsonArray PodcastsFixture::episodes(const QString &showId)
{
    // Encoding keeps an id with a slash in one path segment: a/1 becomes a%2F1.
    const QString path = QStringLiteral("/api/podcasts/shows/%1/episodes?limit=1000")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(showId)));
    return jsonArray(m_service->get(path));
}

QJsonObject PodcastsFixture::shortestEpisode(const QString &slug, const QString &extension)
{
    QJsonObject shortest;
    for (const QJsonValue &episode : episodes(show(slug)[QStringLiteral("show_id")].toString())) {
        if (!episode[QStringLiteral("audio_url")].toString().endsWith(QLatin1Char('.') + extension))
            continue;
        // The isEmpty() test takes the first match, since a missing duration reads as 0 and no
        // positive one is below it. Equal durations keep the earlier episode.
        if (shortest.isEmpty()
            || episode[QStringLiteral("duration_seconds")].toInt() < shortest[QStringLiteral("duration_seconds")].toInt())
            shortest = episode.toObject();
    }
    return shortest;
}

QString PodcastsFixture::pathOf(const QString &url) const
{
    const QUrl parsed(url);
    return parsed.path(QUrl::FullyEncoded) + (parsed.hasQuery() ? QLatin1Char('?') + parsed.query(QUrl::FullyEncoded) : QString());
}

} // namespace wavelorn::testing
