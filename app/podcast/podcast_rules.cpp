/*
 * Builds the subtitles, notices, icons and small choices of the podcast views from plain values.
 * Each function works from its arguments alone, with the installed translation deciding the
 * wording. The subtitles collect the parts that exist in a list and then join them. An absent
 * optional in a result means there is nothing to draw or nothing chosen.
 */
#include "podcast/podcast_rules.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

namespace wavelorn::podcastrules {

namespace {

QString podcastRulesTr(const char *text)
{
    // These are free functions without a tr() of their own, so the translation context is named
    // here.
    return QCoreApplication::translate("PodcastRules", text);
}

const QString kPodcastJoiner = QStringLiteral(" • ");

} // namespace

QString episodeCountText(int count)
{
    return count > 0 ? podcastRulesTr("%1 episodes").arg(count) : QString();
}

QString showSubtitle(const Podcast &show)
{
    QStringList parts;
    // Empty parts stay out of the list, so the joiner stands only between two real ones: "Ann"
    // with 12 episodes gives "Ann • 12 episodes", with 0 just "Ann".
    if (!show.author.isEmpty())
        parts << show.author;
    if (show.episode_count > 0)
        parts << episodeCountText(show.episode_count);
    return parts.join(kPodcastJoiner);
}

QString episodeSubtitle(const PodcastEpisode &episode)
{
    QStringList parts;
    // Converted before the date is taken: 01:00 on 1 May at +02:00 reads as 30 April.
    if (episode.published_at)
        parts << episode.published_at->toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (const auto duration = episode.durationLabel())
        parts << *duration;
    return parts.join(kPodcastJoiner);
}

QList<Podcast> withoutFeedsOf(const QList<Podcast> &shows, const QList<Podcast> &known)
{
    QSet<QString> feeds;
    // Feeds match as exact strings, so a difference in letter case makes two feeds. Duplicates
    // within `shows` are kept.
    for (const Podcast &show : known)
        feeds.insert(show.feed_url);
    QList<Podcast> kept;
    for (const Podcast &show : shows)
        if (!feeds.contains(show.feed_url))
            kept << show;
    return kept;
}

bool isHttpFeedUrl(const QString &text)
{
    // Anchored at the start only: leading spaces fail, so callers trim first, and what follows the
    // scheme is not checked.
    static const QRegularExpression scheme(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
    return scheme.match(text).hasMatch();
}

QString decodeOpml(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QString opmlImportSummary(const QJsonObject &summary)
{
    const QJsonValue added = summary.value(QLatin1String("added"));
    const QJsonValue failed = summary.value(QLatin1String("failed"));
    // A missing or non-numeric count reads as 0.
    const qint64 addedCount = added.isDouble() ? qint64(added.toDouble()) : 0;
    QString text = podcastRulesTr("Imported %1 podcast(s)").arg(addedCount);
    // Only a whole count says how many failed; anything else says nothing about failures.
    if (failed.isDouble() && failed.toDouble() > 0 && failed.toDouble() == double(qint64(failed.toDouble())))
        text += podcastRulesTr(", %1 failed").arg(qint64(failed.toDouble()));
    return text;
}

QMap<QString, EpisodeProgress> progressByEpisode(const QList<EpisodeProgress> &entries)
{
    QMap<QString, EpisodeProgress> map;
    for (const EpisodeProgress &entry : entries)
        map.insert(entry.episode_id, entry);
    return map;
}

std::optional<double> episodeProgressBar(const std::optional<EpisodeProgress> &progress)
{
    if (!progress || progress->completed)
        return std::nullopt;
    const std::optional<double> fraction = progress->fraction();
    // Also none when the fraction is unknown. Exactly 0.01 gives no bar, 0.02 does.
    if (!fraction || *fraction <= 0.01)
        return std::nullopt;
    return fraction;
}

QString episodeLeadingIcon(bool current, const std::optional<EpisodeProgress> &progress)
{
    // Tested first, so a completed episode that is playing again shows the equaliser.
    if (current)
        return QStringLiteral("equaliser");
    if (progress && progress->completed)
        return QStringLiteral("check");
    return QStringLiteral("play-circle");
}

std::optional<QString> toggledCategory(const std::optional<QString> &chosen, const QString &tapped)
{
    // With "News" chosen, tapping "News" gives none and tapping "Arts" gives "Arts".
    if (chosen && *chosen == tapped)
        return std::nullopt;
    return tapped;
}

} // namespace wavelorn::podcastrules
