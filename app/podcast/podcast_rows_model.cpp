/*
 * Offers the podcast rows to QML views through named roles. setRows() hands a new list to the base
 * class, which matches rows by key, and then announces the rows reported back as changed and any
 * change in the count.
 */
#include "podcast/podcast_rows_model.h"

#include "podcast/podcast_rules.h"

namespace wavelorn {

QString PodcastRowsModel::kindName(PodcastListRow::Kind kind)
{
    switch (kind) {
    case PodcastListRow::Kind::Heading: return QStringLiteral("heading");
    case PodcastListRow::Kind::DiscoveredShow: return QStringLiteral("discovered");
    case PodcastListRow::Kind::Chips: return QStringLiteral("chips");
    case PodcastListRow::Kind::Progress: return QStringLiteral("progress");
    case PodcastListRow::Kind::Text: return QStringLiteral("text");
    // Listed instead of a default label, so that compilers can warn when a new kind is left out.
    case PodcastListRow::Kind::Show: break;
    }
    return QStringLiteral("show");
}

QVariant PodcastRowsModel::data(const QModelIndex &index, int role) const
{
    // The size check catches an index kept from a longer list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PodcastListRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole: return kindName(row.kind);
    case RowKeyRole: return row.key;
    case TextRole: return row.text;
    case ShowRole: return QVariant::fromValue(row.show);
    // Heading and text rows carry their words in TextRole; their title comes from an empty
    // Podcast.
    case Qt::DisplayRole:
    case TitleRole: return row.show.title;
    case SubtitleRole: return podcastrules::showSubtitle(row.show);
    case ImageUrlRole: return row.show.image_url;
    default: return {};
    }
}

QHash<int, QByteArray> PodcastRowsModel::roleNames() const
{
    return {{KindRole, "kind"},         {RowKeyRole, "rowKey"},     {TextRole, "text"},
            {ShowRole, "show"},         {TitleRole, "title"},       {SubtitleRole, "subtitle"},
            {ImageUrlRole, "imageUrl"}};
}

void PodcastRowsModel::setRows(QList<PodcastListRow> rows)
{
    // Taken before replaceRows() changes m_rows. Going from 50 to 100 rows emits countChanged(),
    // swapping one row for another does not.
    const qsizetype oldCount = m_rows.size();
    for (int row : replaceRows(std::move(rows), [](const PodcastListRow &r) { return r.key; }))
        Q_EMIT dataChanged(index(row), index(row));
    if (oldCount != m_rows.size())
        Q_EMIT countChanged();
}

} // namespace wavelorn
