/*
 * Serves a show's episodes to a view and overlays two things that change apart from the rows: the
 * progress map, keyed by episode id, and the id of the episode in the player. Both setters ignore
 * an equal value, and otherwise store the new one and announce the affected roles for the whole
 * list.
 */
#include "podcast/episode_list_model.h"

#include "podcast/podcast_rules.h"

namespace wavelorn {

QVariant EpisodeListModel::data(const QModelIndex &index, int role) const
{
    const PodcastEpisode *episode = itemAt(index.row());
    if (!index.isValid() || !episode)
        return {};
    // An episode with no entry stays apart from one stored at position 0: the rules get nullopt
    // for the first.
    const auto progress = m_progress.contains(episode->episode_id)
        ? std::optional<EpisodeProgress>(m_progress.value(episode->episode_id))
        : std::nullopt;
    // Without the empty check, an episode lacking an id would count as current whenever the player
    // has none.
    const bool current = !m_currentEpisodeId.isEmpty() && m_currentEpisodeId == episode->episode_id;
    switch (role) {
    case EpisodeRole: return QVariant::fromValue(*episode);
    case EpisodeIdRole: return episode->episode_id;
    case Qt::DisplayRole:
    case TitleRole: return episode->title;
    case SubtitleRole: return podcastrules::episodeSubtitle(*episode);
    case LeadingIconRole: return podcastrules::episodeLeadingIcon(current, progress);
    case ProgressRole: return podcastrules::episodeProgressBar(progress).value_or(-1.0);
    case CompletedRole: return progress && progress->completed;
    case CurrentRole: return current;
    default: return {};
    }
}

QHash<int, QByteArray> EpisodeListModel::roleNames() const
{
    return {{EpisodeRole, "episode"},         {EpisodeIdRole, "episodeId"}, {TitleRole, "title"},
            {SubtitleRole, "subtitle"},       {LeadingIconRole, "leadingIcon"},
            {ProgressRole, "progress"},       {CompletedRole, "completed"}, {CurrentRole, "current"}};
}

void EpisodeListModel::setProgress(QMap<QString, EpisodeProgress> progress)
{
    if (progress == m_progress)
        return;
    m_progress = std::move(progress);
    redecorate();
}

void EpisodeListModel::setCurrentEpisodeId(const QString &episodeId)
{
    if (episodeId == m_currentEpisodeId)
        return;
    m_currentEpisodeId = episodeId;
    redecorate();
}

void EpisodeListModel::redecorate()
{
    // An empty list has no last row to name. Only the roles computed from progress or the current
    // id are listed, so titles and subtitles are not fetched again.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1),
                           {LeadingIconRole, ProgressRole, CompletedRole, CurrentRole});
}

} // namespace wavelorn
