/*
 * Turns show and episode records into the JSON sent to clients, and packs categories and
 * transcripts into single texts and back. Addresses for clients pass through
 * PodcastOrigin::published(), while the packed transcripts keep the stored form, so the service's
 * own address appears only in what is sent.
 */
#include "podcasts/podcast_records.h"

#include "podcasts/podcast_origin.h"
#include "podcasts/podcast_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

namespace wavelorn::devservice {

namespace {

QString podcastText(const std::string &text)
{
    return QString::fromStdString(text);
}

// An absent value becomes null and the key stays in the object, so clients see the same set of
// keys for every record.
QJsonValue optionalSeconds(const std::optional<std::int64_t> &value)
{
    return value ? QJsonValue(qint64(*value)) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalIso(const std::optional<std::int64_t> &seconds)
{
    return seconds ? QJsonValue(podcastText(podcastIsoSeconds(*seconds))) : QJsonValue(QJsonValue::Null);
}

} // namespace

std::string joinPodcastCategories(const std::vector<std::string> &categories)
{
    std::string out;
    for (const std::string &category : categories)
        out += (out.empty() ? "" : ", ") + category;
    return out;
}

// Splits at commas, trims each piece and drops blank ones, so "Technology, , Science" gives two
// names. The comma is the only separator: a name comes back whole from joinPodcastCategories()
// only if it holds none.
std::vector<std::string> splitPodcastCategories(const std::string &text)
{
    std::vector<std::string> out;
    for (const QString &piece : podcastText(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            out.push_back(name.toStdString());
    }
    return out;
}

// Categories go out as one joined text, not an array. The popularity is not sent, and a show
// without a publishing date has null there.
QJsonObject podcastJson(const PodcastShow &show, const PodcastOrigin &origin)
{
    return QJsonObject{{QStringLiteral("show_id"), podcastText(show.showId)},
                       {QStringLiteral("feed_url"), podcastText(origin.published(show.feedUrl))},
                       {QStringLiteral("title"), podcastText(show.title)},
                       {QStringLiteral("author"), podcastText(show.author)},
                       {QStringLiteral("description"), podcastText(show.description)},
                       {QStringLiteral("image_url"), podcastText(origin.published(show.imageUrl))},
                       {QStringLiteral("homepage"), podcastText(origin.published(show.homepage))},
                       {QStringLiteral("categories"), podcastText(joinPodcastCategories(show.categories))},
                       {QStringLiteral("episode_count"), qint64(show.episodeCount)},
                       {QStringLiteral("last_published_at"), optionalIso(show.lastPublishedAt)}};
}

// The dedupe key and the audio type stay inside the service; a field added to the record reaches
// clients only when it is added here too. An episode without transcripts gets an empty array, not
// null.
QJsonObject podcastEpisodeJson(const PodcastEpisode &episode, const PodcastOrigin &origin)
{
    QJsonArray transcripts;
    for (const PodcastTranscript &t : episode.transcripts)
        transcripts.append(QJsonObject{{QStringLiteral("url"), podcastText(origin.published(t.url))},
                                       {QStringLiteral("type"), podcastText(t.type)},
                                       {QStringLiteral("language"), podcastText(t.language)}});
    return QJsonObject{{QStringLiteral("episode_id"), podcastText(episode.episodeId)},
                       {QStringLiteral("show_id"), podcastText(episode.showId)},
                       {QStringLiteral("title"), podcastText(episode.title)},
                       {QStringLiteral("description"), podcastText(episode.description)},
                       {QStringLiteral("audio_url"), podcastText(origin.published(episode.audioUrl))},
                       {QStringLiteral("duration_seconds"), optionalSeconds(episode.durationSeconds)},
                       {QStringLiteral("image_url"), podcastText(origin.published(episode.imageUrl))},
                       {QStringLiteral("published_at"), optionalIso(episode.publishedAt)},
                       {QStringLiteral("transcripts"), transcripts}};
}

// Takes no origin on purpose of the stored form: addresses are written as they are and made
// absolute only in podcastEpisodeJson(). An empty list gives "[]". The three key names must stay
// the same as in transcriptsFromText(), or saved rows lose their values.
std::string transcriptsText(const std::vector<PodcastTranscript> &transcripts)
{
    QJsonArray array;
    for (const PodcastTranscript &t : transcripts)
        array.append(QJsonObject{{QStringLiteral("url"), podcastText(t.url)},
                                 {QStringLiteral("type"), podcastText(t.type)},
                                 {QStringLiteral("language"), podcastText(t.language)}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// Text that is empty, broken or not a JSON array gives an empty list, because the document's
// array() is then empty; nothing is thrown. A missing or non-text field becomes an empty string,
// and the entry is still kept.
std::vector<PodcastTranscript> transcriptsFromText(const std::string &text)
{
    std::vector<PodcastTranscript> out;
    for (const QJsonValue &value : QJsonDocument::fromJson(QByteArray::fromStdString(text)).array())
        out.push_back(PodcastTranscript{value[QStringLiteral("url")].toString().toStdString(),
                                        value[QStringLiteral("type")].toString().toStdString(),
                                        value[QStringLiteral("language")].toString().toStdString()});
    return out;
}

} // namespace wavelorn::devservice
