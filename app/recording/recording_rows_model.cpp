/*
 * Holds the screen's rows and serves them to QML by role. New rows come in only through setRows,
 * which picks between updating single rows and a full reset. QML then reads the values back
 * through data, under the names from roleNames.
 */
#include "recording/recording_rows_model.h"

namespace wavelorn {

QString RecordingRowsModel::kindName(Kind kind)
{
    // With no default case, a compiler can warn when a new Kind is not handled here.
    switch (kind) {
    case Kind::Folder: return QStringLiteral("folder");
    case Kind::Divider: return QStringLiteral("divider");
    case Kind::Recording: break;
    }
    return QStringLiteral("recording");
}

QVariant RecordingRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole: return kindName(row.kind);
    case IdRole: return row.id;
    case Qt::DisplayRole:
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case SubtitleIsRichTextRole: return row.subtitleIsRichText;
    case FolderLabelRole: return row.folderLabel;
    case SourceRole: return row.source;
    case DetailsRole: return row.details;
    case SelectedRole: return row.selected;
    case PlayingRole: return row.playing;
    default: return {};
    }
}

QHash<int, QByteArray> RecordingRowsModel::roleNames() const
{
    // The id is exposed as "rowId" because QML reserves the word id.
    return {{KindRole, "kind"},           {IdRole, "rowId"},
            {TitleRole, "title"},         {SubtitleRole, "subtitle"},
            {SubtitleIsRichTextRole, "subtitleIsRichText"},
            {FolderLabelRole, "folderLabel"}, {SourceRole, "source"},
            {DetailsRole, "details"},     {SelectedRole, "selected"},
            {PlayingRole, "playing"}};
}

void RecordingRowsModel::setRows(QList<Row> rows)
{
    // Same kinds and ids in the same order. The sizes are compared first because std::equal would
    // otherwise read past the end of a shorter m_rows.
    const bool sameShape = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                      [](const Row &a, const Row &b) { return a.kind == b.kind && a.id == b.id; });
    if (sameShape) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i] == m_rows[i])
                continue;
            // Stored before the signal, since views read the new value back from data. With three
            // rows and only the middle one toggled, the one signal is for row 1.
            m_rows[i] = rows[i];
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    Q_EMIT countChanged();
}

} // namespace wavelorn
