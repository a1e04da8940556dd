/*
 * Answers tree questions over a flat list of folders linked by parent id. byId() uses a hash from
 * id to list position, and path() climbs through it one parent at a time; children() and subtree()
 * scan the whole list instead. path() and subtree() remember the ids they have met, so they end
 * even when parents form a loop.
 */
#include "recording/folder_tree.h"

#include <algorithm>

namespace wavelorn {

FolderTree::FolderTree(QList<RecordingFolder> folders) : m_folders(std::move(folders))
{
    // The first of a repeated id counts, as it would for a walk down the list.
    for (qsizetype i = 0; i < m_folders.size(); ++i)
        if (!m_index.contains(m_folders.at(i).id))
            m_index.insert(m_folders.at(i).id, i);
}

std::optional<RecordingFolder> FolderTree::byId(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    const auto it = m_index.constFind(*id);
    if (it == m_index.cend())
        return std::nullopt;
    return m_folders.at(*it);
}

QList<RecordingFolder> FolderTree::children(const std::optional<QString> &parentId) const
{
    QList<RecordingFolder> found;
    // Only an unset parentId matches the top level, so a folder whose parent is unknown is not
    // listed there.
    for (const RecordingFolder &folder : m_folders)
        if (folder.parentId == parentId)
            found.append(folder);
    // The stable sort leaves names that differ only in case in list order.
    std::stable_sort(found.begin(), found.end(), [](const RecordingFolder &a, const RecordingFolder &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return found;
}

QList<RecordingFolder> FolderTree::path(const std::optional<QString> &id) const
{
    QList<RecordingFolder> upward;
    QSet<QString> seen;
    std::optional<RecordingFolder> folder = byId(id);
    // If A lies in B and B in A, path(A) collects A, then B, and stops when A returns; the result
    // is B, A.
    while (folder && !seen.contains(folder->id)) {
        seen.insert(folder->id);
        upward.append(*folder);
        folder = byId(folder->parentId);
    }
    std::reverse(upward.begin(), upward.end());
    return upward;
}

QString FolderTree::pathLabel(const std::optional<QString> &id) const
{
    QStringList names;
    for (const RecordingFolder &folder : path(id))
        names.append(folder.name);
    return names.join(QStringLiteral(" › "));
}

QSet<QString> FolderTree::subtree(const QString &id) const
{
    // The id goes in unchecked, so an unknown one still comes back in the set.
    QSet<QString> collected{id};
    QList<QString> pending{id};
    while (!pending.isEmpty()) {
        const QString parent = pending.takeLast();
        for (const RecordingFolder &folder : m_folders) {
            if (folder.parentId == parent && !collected.contains(folder.id)) {
                collected.insert(folder.id);
                pending.append(folder.id);
            }
        }
    }
    return collected;
}

} // namespace wavelorn
