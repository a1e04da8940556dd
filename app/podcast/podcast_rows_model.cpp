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
    case PodcastListRow::Kind::Show: break;
    }
    return QStringLiteral("show");
}

QVariant PodcastRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PodcastListRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole: return kindName(row.kind);
    case RowKeyRole: return row.key;
    case TextRole: return row.text;
    case ShowRole: return QVariant::fromValue(row.show);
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
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = rows.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_rows[head].key == rows[head].key)
        ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && m_rows[oldCount - 1 - tail].key == rows[newCount - 1 - tail].key)
        ++tail;

    // Rows kept at both ends may still have new contents.
    QList<int> changed;
    for (qsizetype i = 0; i < head; ++i)
        if (!(m_rows[i] == rows[i]))
            changed << int(i);
    for (qsizetype i = 0; i < tail; ++i)
        if (!(m_rows[oldCount - 1 - i] == rows[newCount - 1 - i]))
            changed << int(newCount - 1 - i);

    const qsizetype removed = oldCount - head - tail;
    const qsizetype inserted = newCount - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        m_rows.remove(head, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(head), int(head + inserted - 1));
        for (qsizetype i = 0; i < inserted; ++i)
            m_rows.insert(head + i, rows[head + i]);
        endInsertRows();
    }
    m_rows = std::move(rows);
    for (int row : std::as_const(changed))
        Q_EMIT dataChanged(index(row), index(row));
    if (oldCount != newCount)
        Q_EMIT countChanged();
}

} // namespace wavelorn
