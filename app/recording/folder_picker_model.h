#pragma once

#include "core/qml_registry.h"
#include "core/registry.h"

#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace wavelorn {

class FolderTree;

// The folder picker's rows: the top level first, then every folder depth-first with its depth,
// leaving out the subtree being moved (a folder cannot go into itself or below itself).
// An id of "" stands for the top level, in both directions.
class FolderPickerModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY changed)
    Q_PROPERTY(QString excludeSubtree READ excludeSubtree WRITE setExcludeSubtree NOTIFY changed)
    // Each row: {id, name, depth, checked}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    using RegistryBound::RegistryBound;

    QString current() const { return m_current; }
    void setCurrent(const QString &id);
    QString excludeSubtree() const { return m_exclude; }
    void setExcludeSubtree(const QString &id);
    QVariantList rows() const { return m_rows; }

    static QVariantList rowsFor(const FolderTree &tree, const std::optional<QString> &current,
                                const std::optional<QString> &excludeSubtree);

Q_SIGNALS:
    void changed();

protected:
    void bind(Registry &registry) override;

private:
    void update();

    QString m_current;
    QString m_exclude;
    QVariantList m_rows;
    Subscription m_folders;
};

} // namespace wavelorn
