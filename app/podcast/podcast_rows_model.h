#pragma once

#include "podcast/podcast_listing.h"

#include "core/keyed_list_model.h"

#include <QQmlEngine>

namespace wavelorn {

// The rows of the podcasts screen, ready to display. A new list that keeps the rows before and
// after a changed stretch (a page appended, a section filled in) changes only that stretch, so
// the view keeps its place.
class PodcastRowsModel : public KeyedListModel<PodcastListRow>
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        RowKeyRole,
        TextRole,
        ShowRole,
        TitleRole,
        SubtitleRole,
        ImageUrlRole,
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }

    const QList<PodcastListRow> &rows() const { return m_rows; }
    void setRows(QList<PodcastListRow> rows);
    // The kind role's value: "heading", "show", "discovered", "chips", "progress", "text".
    static QString kindName(PodcastListRow::Kind kind);

Q_SIGNALS:
    void countChanged();
};

} // namespace wavelorn
