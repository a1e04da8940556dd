#pragma once

#include "core/generation.h"
#include "core/notifier.h"
#include "core/registry.h"
#include "recording/folder_tree.h"

#include <QCoro/QCoroTask>

namespace wavelorn {

class RecordingsApi;

// The listener's recording folders as the service keeps them. Every change is made on the
// service and followed by a reload; signed out the tree is empty and changes fail with
// "Not logged in". A failed load keeps the tree it had.
class FoldersNotifier : public Notifier<FolderTree>
{
    Q_OBJECT
public:
    explicit FoldersNotifier(Registry &registry);

    // The newest load wins: an older one still on its way publishes nothing.
    QCoro::Task<> load();
    QCoro::Task<RecordingFolder> create(QString name, std::optional<QString> parentId);
    QCoro::Task<> rename(QString id, QString name);
    // No parent moves the folder to the top level.
    QCoro::Task<> move(QString id, std::optional<QString> parentId);
    // The recordings inside go with it (deleteContents) or move up a level; both lists reload.
    // The count of recordings deleted.
    QCoro::Task<int> remove(QString id, bool deleteContents);

protected:
    void onDispose() override;

private:
    std::optional<QString> accessToken() const;
    QString requireToken() const;
    std::shared_ptr<RecordingsApi> api() const;
    QCoro::Task<> update(QString id, std::optional<QString> name, std::optional<QString> parentId, bool moveToRoot);

    Registry &m_registry;
    GenerationCounter m_loads;
    Subscription m_account;
    bool m_signedIn = false;
};

} // namespace wavelorn
