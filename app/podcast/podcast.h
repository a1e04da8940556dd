#pragma once

#include "podcast/transcript_ref.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace wavelorn {

// One show on the service. Texts are "" when the service leaves them out.
struct Podcast
{
    Q_GADGET
    Q_PROPERTY(QString show_id MEMBER show_id CONSTANT)
    Q_PROPERTY(QString feed_url MEMBER feed_url CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString author MEMBER author CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString image_url MEMBER image_url CONSTANT)
    Q_PROPERTY(QString homepage MEMBER homepage CONSTANT)
    Q_PROPERTY(QString categories MEMBER categories CONSTANT)
    Q_PROPERTY(int episode_count MEMBER episode_count CONSTANT)
public:
    QString show_id;
    QString feed_url;
    QString title;
    QString author;
    QString description;
    QString image_url;
    QString homepage;
    QString categories;
    int episode_count = 0;
    std::optional<QDateTime> last_published_at;

    // Lenient: a field of the wrong type reads as missing.
    static Podcast fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const Podcast &, const Podcast &) = default;
};

struct PodcastEpisode
{
    Q_GADGET
    Q_PROPERTY(QString episode_id MEMBER episode_id CONSTANT)
    Q_PROPERTY(QString show_id MEMBER show_id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString audio_url MEMBER audio_url CONSTANT)
    Q_PROPERTY(QString image_url MEMBER image_url CONSTANT)
    Q_PROPERTY(QString durationLabel READ durationLabelText CONSTANT)
    Q_PROPERTY(bool hasTranscripts READ hasTranscripts CONSTANT)
public:
    QString episode_id;
    QString show_id;
    QString title;
    QString description;
    QString audio_url;
    std::optional<qint64> duration_seconds;
    QString image_url;
    std::optional<QDateTime> published_at;
    QList<TranscriptRef> transcripts;

    static PodcastEpisode fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // "10m", "1h 02m"; none without a positive duration.
    std::optional<QString> durationLabel() const;
    QString durationLabelText() const { return durationLabel().value_or(QString()); }
    bool hasTranscripts() const { return !transcripts.isEmpty(); }

    friend bool operator==(const PodcastEpisode &, const PodcastEpisode &) = default;
};

struct PodcastCategory
{
    QString name;

    static PodcastCategory fromJson(const QJsonObject &json);
    friend bool operator==(const PodcastCategory &, const PodcastCategory &) = default;
};

// A feed as the service reads it, whether or not the listener knows it.
struct PodcastPreview
{
    Podcast show;
    QList<PodcastEpisode> episodes;

    static PodcastPreview fromJson(const QJsonObject &json);
    friend bool operator==(const PodcastPreview &, const PodcastPreview &) = default;
};

// The listener's stored place in one episode.
struct EpisodeProgress
{
    QString episode_id;
    qint64 position_seconds = 0;
    std::optional<qint64> duration_seconds;
    bool completed = false;

    static EpisodeProgress fromJson(const QJsonObject &json);
    // position / duration clamped to 0..1; none without a positive duration.
    std::optional<double> fraction() const;

    friend bool operator==(const EpisodeProgress &, const EpisodeProgress &) = default;
};

// Episodes in the order the service lists them; elements that are no object are skipped.
QList<PodcastEpisode> podcastEpisodesFromJson(const QJsonValue &array);

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::Podcast)
Q_DECLARE_METATYPE(wavelorn::PodcastEpisode)
