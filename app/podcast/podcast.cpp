/*
 * Converts shows, episodes, previews and progress records from the service's JSON, and shows and
 * episodes back to it. Reading goes field by field through the podcastjson helpers, so one bad
 * field does not reject the record; nested lists drop elements they cannot use. The file also
 * derives two display values from optional durations, and both give nothing unless the duration is
 * positive.
 */
#include "podcast/podcast.h"

#include "podcast/podcast_json.h"

#include <QJsonArray>

#include <algorithm>

namespace wavelorn {

namespace {

// An unknown time is written as an explicit null, so the key is present in the output either way.
QJsonValue podcastTimeOrNull(const std::optional<QDateTime> &time)
{
    return time ? QJsonValue(podcastjson::dateTimeText(*time)) : QJsonValue(QJsonValue::Null);
}

} // namespace

Podcast Podcast::fromJson(const QJsonObject &json)
{
    using namespace podcastjson;
    Podcast p;
    p.show_id = text(json, QLatin1String("show_id"));
    p.feed_url = text(json, QLatin1String("feed_url"));
    p.title = text(json, QLatin1String("title"));
    p.author = text(json, QLatin1String("author"));
    p.description = text(json, QLatin1String("description"));
    p.image_url = text(json, QLatin1String("image_url"));
    p.homepage = text(json, QLatin1String("homepage"));
    p.categories = text(json, QLatin1String("categories"));
    // The count is read as 64 bits and clamped before narrowing to int: -3 becomes 0 and
    // 5000000000 becomes 2147483647, where a plain cast would give an unrelated number.
    p.episode_count = int(std::clamp<qint64>(wholeNumber(json, QLatin1String("episode_count")).value_or(0), 0,
                                             std::numeric_limits<int>::max()));
    p.last_published_at = dateTime(json, QLatin1String("last_published_at"));
    return p;
}

QJsonObject Podcast::toJson() const
{
    return {{QStringLiteral("show_id"), show_id},
            {QStringLiteral("feed_url"), feed_url},
            {QStringLiteral("title"), title},
            {QStringLiteral("author"), author},
            {QStringLiteral("description"), description},
            {QStringLiteral("image_url"), image_url},
            {QStringLiteral("homepage"), homepage},
            {QStringLiteral("categories"), categories},
            {QStringLiteral("episode_count"), episode_count},
            {QStringLiteral("last_published_at"), podcastTimeOrNull(last_published_at)}};
}

PodcastEpisode PodcastEpisode::fromJson(const QJsonObject &json)
{
    using namespace podcastjson;
    PodcastEpisode e;
    e.episode_id = text(json, QLatin1String("episode_id"));
    e.show_id = text(json, QLatin1String("show_id"));
    e.title = text(json, QLatin1String("title"));
    e.description = text(json, QLatin1String("description"));
    e.audio_url = text(json, QLatin1String("audio_url"));
    e.duration_seconds = wholeNumber(json, QLatin1String("duration_seconds"));
    e.image_url = text(json, QLatin1String("image_url"));
    e.published_at = dateTime(json, QLatin1String("published_at"));
    // A missing or non-array value leaves the list empty. Elements that are no object, and
    // references without a url, are dropped, so hasTranscripts() is true only if at least one
    // reference has an address.
    const QJsonValue refs = json.value(QLatin1String("transcripts"));
    if (refs.isArray()) {
        for (const QJsonValue &value : refs.toArray()) {
            if (!value.isObject())
                continue;
            TranscriptRef ref = TranscriptRef::fromJson(value.toObject());
            if (!ref.url.isEmpty())
                e.transcripts.append(std::move(ref));
        }
    }
    return e;
}

QJsonObject PodcastEpisode::toJson() const
{
    // An unknown duration is written as null, whereas an empty transcript list is left out
    // altogether; fromJson reads a missing list as empty, so nothing is lost on the way back.
    QJsonObject json{{QStringLiteral("episode_id"), episode_id},
                     {QStringLiteral("show_id"), show_id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("audio_url"), audio_url},
                     {QStringLiteral("description"), description},
                     {QStringLiteral("duration_seconds"),
                      duration_seconds ? QJsonValue(double(*duration_seconds)) : QJsonValue(QJsonValue::Null)},
                     {QStringLiteral("image_url"), image_url}};
    if (!transcripts.isEmpty()) {
        QJsonArray refs;
        for (const TranscriptRef &ref : transcripts)
            refs.append(ref.toJson());
        json.insert(QStringLiteral("transcripts"), refs);
    }
    json.insert(QStringLiteral("published_at"), podcastTimeOrNull(published_at));
    return json;
}

// Whole minutes, rounded down: 3725 seconds give 1 hour and a remainder of 125, hence "1h 02m".
// Below an hour the minutes are not padded, so 600 gives "10m" and 45 gives "0m".
std::optional<QString> PodcastEpisode::durationLabel() const
{
    if (!duration_seconds || *duration_seconds <= 0)
        return std::nullopt;
    const qint64 hours = *duration_seconds / 3600;
    const qint64 minutes = (*duration_seconds % 3600) / 60;
    if (hours == 0)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
}

PodcastCategory PodcastCategory::fromJson(const QJsonObject &json)
{
    return PodcastCategory{podcastjson::text(json, QLatin1String("name"))};
}

PodcastPreview PodcastPreview::fromJson(const QJsonObject &json)
{
    PodcastPreview preview;
    // toObject() yields an empty object when "show" is missing or of another type, so the preview
    // then carries a show with blank fields instead of failing.
    preview.show = Podcast::fromJson(json.value(QLatin1String("show")).toObject());
    preview.episodes = podcastEpisodesFromJson(json.value(QLatin1String("episodes")));
    return preview;
}

EpisodeProgress EpisodeProgress::fromJson(const QJsonObject &json)
{
    using namespace podcastjson;
    EpisodeProgress p;
    p.episode_id = text(json, QLatin1String("episode_id"));
    // A missing position counts as the start, while a missing duration stays unknown, which makes
    // fraction() return nothing.
    p.position_seconds = wholeNumber(json, QLatin1String("position_seconds")).value_or(0);
    p.duration_seconds = wholeNumber(json, QLatin1String("duration_seconds"));
    // Only a JSON true counts; a number or the text "true" reads as not completed.
    p.completed = json.value(QLatin1String("completed")).toBool(false) && json.value(QLatin1String("completed")).isBool();
    return p;
}

std::optional<double> EpisodeProgress::fraction() const
{
    // This also keeps the division below from meeting zero. The clamp covers a position beyond the
    // stated length: 90 of 60 seconds gives 1.0, not 1.5.
    if (!duration_seconds || *duration_seconds <= 0)
        return std::nullopt;
    return std::clamp(double(position_seconds) / double(*duration_seconds), 0.0, 1.0);
}

QList<PodcastEpisode> podcastEpisodesFromJson(const QJsonValue &array)
{
    QList<PodcastEpisode> episodes;
    // Anything but an array gives an empty list, so a caller cannot tell a missing list from one
    // with no episodes.
    if (!array.isArray())
        return episodes;
    const QJsonArray values = array.toArray();
    episodes.reserve(values.size());
    for (const QJsonValue &value : values)
        if (value.isObject())
            episodes.append(PodcastEpisode::fromJson(value.toObject()));
    return episodes;
}

} // namespace wavelorn
