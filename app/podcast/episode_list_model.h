#pragma once

#include "catalogue/paged_list_model.h"
#include "podcast/podcast.h"

#include <QMap>

namespace wavelorn {

// A show's episodes as the detail screen lists them: each row with its date and duration line,
// the listener's progress in it and whether the player has it.
class EpisodeListModel : public PagedListModel<PodcastEpisode>
{
    Q_OBJECT
public:
    enum Role {
        EpisodeRole = Qt::UserRole + 1,
        EpisodeIdRole,
        TitleRole,
        SubtitleRole,
        LeadingIconRole,
        // The bar's fraction; -1 for no bar.
        ProgressRole,
        CompletedRole,
        CurrentRole,
    };

    using PagedListModel::PagedListModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setProgress(QMap<QString, EpisodeProgress> progress);
    void setCurrentEpisodeId(const QString &episodeId);

private:
    void redecorate();

    QMap<QString, EpisodeProgress> m_progress;
    QString m_currentEpisodeId;
};

} // namespace wavelorn
