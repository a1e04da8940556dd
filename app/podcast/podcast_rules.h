#pragma once

#include "podcast/podcast.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace wavelorn::podcastrules {

// "{author} • {n} episodes", each part only when there is one.
QString showSubtitle(const Podcast &show);
// "{n} episodes"; "" for none.
QString episodeCountText(int count);
// "{yyyy}-{MM}-{dd} • {duration}", each part only when known. The date is the UTC day.
QString episodeSubtitle(const PodcastEpisode &episode);

// The shows of `shows` whose feed is not among the feeds of `known`, in their order.
QList<Podcast> withoutFeedsOf(const QList<Podcast> &shows, const QList<Podcast> &known);

// Only http(s) addresses are sent to the service; the scheme may be written in any case.
bool isHttpFeedUrl(const QString &text);
// An OPML file as text: malformed UTF-8 becomes replacement characters instead of failing.
QString decodeOpml(const QByteArray &bytes);
// "Imported {added} podcast(s)", then ", {failed} failed" when failed is a whole number above 0.
QString opmlImportSummary(const QJsonObject &summary);

// Progress by episode_id; a later entry for the same episode replaces an earlier one.
QMap<QString, EpisodeProgress> progressByEpisode(const QList<EpisodeProgress> &entries);
// The fraction the thin bar under an episode shows: none when completed or at most 1 %.
std::optional<double> episodeProgressBar(const std::optional<EpisodeProgress> &progress);
// The icon before an episode: "equaliser" while it is the player's, "check" once completed,
// else "play-circle".
QString episodeLeadingIcon(bool current, const std::optional<EpisodeProgress> &progress);

// A tap on a category chip: the chosen chip again clears the choice.
std::optional<QString> toggledCategory(const std::optional<QString> &chosen, const QString &tapped);

} // namespace wavelorn::podcastrules
