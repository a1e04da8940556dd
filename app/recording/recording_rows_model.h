#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>

namespace wavelorn {

// The rows of the recordings screen: folders, recordings, and the divider above the service's
// extra hits. Each row is ready to display; the screen model fills it.
class RecordingRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum class Kind { Folder, Recording, Divider };
    Q_ENUM(Kind)

    struct Row
    {
        Kind kind = Kind::Recording;
        QString id;
        QString title;
        // Folder: the count text. Recording: the subtitle, or the snippet as rich text.
        QString subtitle;
        bool subtitleIsRichText = false;
        QString folderLabel;   // "in Jazz › Live" while searching
        QString source;        // "stream", "upload", "mic"
        QString details;
        bool selected = false;
        bool playing = false;
        friend bool operator==(const Row &, const Row &) = default;
    };

    enum Role {
        KindRole = Qt::UserRole + 1,
        IdRole,
        TitleRole,
        SubtitleRole,
        SubtitleIsRichTextRole,
        FolderLabelRole,
        SourceRole,
        DetailsRole,
        SelectedRole,
        PlayingRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }

    const QList<Row> &rows() const { return m_rows; }
    // The kind role's value: "folder", "recording", "divider".
    static QString kindName(Kind kind);
    // Keeps the delegates of rows that stay (a selection toggle redraws one row, not the list).
    void setRows(QList<Row> rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

} // namespace wavelorn
