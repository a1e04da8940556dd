#pragma once

#include "recording/recording.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace wavelorn {

// The listener's folders as a tree through parentId (none = top level), read-only. It
// tolerates bad data: a parent that names no folder ends a path, and a cycle is cut where an id
// comes round again.
class FolderTree
{
public:
    FolderTree() = default;
    explicit FolderTree(QList<RecordingFolder> folders);

    // As the service listed them.
    const QList<RecordingFolder> &folders() const { return m_folders; }
    bool isEmpty() const { return m_folders.isEmpty(); }

    std::optional<RecordingFolder> byId(const std::optional<QString> &id) const;
    // Sorted by name, ignoring case.
    QList<RecordingFolder> children(const std::optional<QString> &parentId) const;
    // From the top level down to the folder itself; empty for an unknown id.
    QList<RecordingFolder> path(const std::optional<QString> &id) const;
    // The names of path(id) joined with " › ".
    QString pathLabel(const std::optional<QString> &id) const;
    // The id and every id below it.
    QSet<QString> subtree(const QString &id) const;

    friend bool operator==(const FolderTree &a, const FolderTree &b) { return a.m_folders == b.m_folders; }

private:
    QList<RecordingFolder> m_folders;
    QHash<QString, qsizetype> m_index;
};

} // namespace wavelorn
