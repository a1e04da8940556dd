/*
 * Flattens the folder tree into indented rows for a picker and marks the chosen folder. update()
 * rebuilds the whole list whenever the chosen id, the excluded id or the registry's folders
 * change. The properties hold plain strings, which idOrTop() converts to the optional ids that the
 * tree works with.
 */
#include "recording/folder_picker_model.h"

#include "recording/folder_tree.h"
#include "recording/recordings_providers.h"

#include <QVariantMap>

namespace wavelorn {

namespace {

std::optional<QString> idOrTop(const QString &id)
{
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QVariantMap row(const QString &id, const QString &name, int depth, bool checked)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("depth"), depth},
            {QStringLiteral("checked"), checked}};
}

} // namespace

void FolderPickerModel::setCurrent(const QString &id)
{
    if (id == m_current)
        return;
    m_current = id;
    update();
}

void FolderPickerModel::setExcludeSubtree(const QString &id)
{
    if (id == m_exclude)
        return;
    m_exclude = id;
    update();
}

QVariantList FolderPickerModel::rowsFor(const FolderTree &tree, const std::optional<QString> &current,
                                        const std::optional<QString> &excludeSubtree)
{
    // Depth -1 puts this row one level above the top folders, which start at 0. It is checked when
    // no folder is chosen.
    QVariantList rows{row(QString(), tr("Recordings (top level)"), -1, !current)};
    const QSet<QString> excluded = excludeSubtree ? tree.subtree(*excludeSubtree) : QSet<QString>();
    QSet<QString> visited;
    // Depth-first; the visited set keeps a cycle from looping (the tree already cuts them).
    const std::function<void(const std::optional<QString> &, int)> walk = [&](const std::optional<QString> &parent,
                                                                              int depth) {
        for (const RecordingFolder &folder : tree.children(parent)) {
            // Skipping a folder also skips the walk below it.
            if (excluded.contains(folder.id) || visited.contains(folder.id))
                continue;
            visited.insert(folder.id);
            // The row goes in before its children are walked, so a parent stands directly above
            // its own subtree.
            rows.append(row(folder.id, folder.name, depth, current == folder.id));
            walk(folder.id, depth + 1);
        }
    };
    walk(std::nullopt, 0);
    return rows;
}

void FolderPickerModel::update()
{
    // A setter may run before the registry is there. The value is kept without a signal, and
    // bind() builds the rows from it later.
    if (!registry())
        return;
    m_rows = rowsFor(registry()->read(foldersProvider), idOrTop(m_current), idOrTop(m_exclude));
    Q_EMIT changed();
}

void FolderPickerModel::bind(Registry &registry)
{
    // The callback ignores its arguments because update() reads the folders again itself.
    m_folders = registry.listen(foldersProvider, [this](const auto &, const auto &) { update(); });
    update();
}

} // namespace wavelorn
