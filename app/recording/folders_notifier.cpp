/*
 * Keeps a signed-in listener's folder tree in step with the service. Changes send their request
 * first and then await load(), which publishes the new tree. The object may be gone when a wait
 * ends, so coroutines that use members afterwards hold a QPointer and test it first. Each load
 * takes a ticket from m_loads, and signing out or disposal bumps that counter so a late answer is
 * dropped.
 */
#include "recording/folders_notifier.h"

#include "account/account_providers.h"
#include "recording/recording_logging.h"
#include "recording/recordings_providers.h"

#include <QPointer>
#include <QTimer>

namespace wavelorn {

FoldersNotifier::FoldersNotifier(Registry &registry) : Notifier(FolderTree()), m_registry(registry)
{
    m_signedIn = accessToken().has_value();
    // The load starts from the event loop, after the constructor has returned. Qt drops the call
    // if this object is destroyed by then; mounted() is tested for one that still exists.
    if (m_signedIn)
        QTimer::singleShot(0, this, [this]() {
            if (mounted())
                load();
        });
    m_account = registry.listen(storeProvider, [this](const auto &, const VaultlineState &next) {
        const bool signedIn = next.accessToken.has_value();
        // Only a switch between signed in and signed out acts here; a token replaced by another
        // causes no reload.
        if (m_signedIn && !signedIn) {
            // Bumped before the tree is cleared, or a load begun while signed in could fill it
            // again.
            m_loads.bump();
            setState(FolderTree());
        } else if (!m_signedIn && signedIn) {
            QTimer::singleShot(0, this, [this]() {
                if (mounted())
                    load();
            });
        }
        m_signedIn = signedIn;
    });
}

void FoldersNotifier::onDispose()
{
    m_account = {};
    m_loads.bump();
}

std::optional<QString> FoldersNotifier::accessToken() const
{
    return m_registry.read(storeProvider).accessToken;
}

// Called inside coroutines, so the exception reaches whoever awaits the task, not the line that
// makes the call.
QString FoldersNotifier::requireToken() const
{
    const std::optional<QString> token = accessToken();
    if (!token)
        throw AppError(tr("Not logged in"));
    return *token;
}

std::shared_ptr<RecordingsApi> FoldersNotifier::api() const
{
    return m_registry.read(recordingsApiProvider);
}

QCoro::Task<> FoldersNotifier::load()
{
    // Taken before the token check, so a load that finds no token also outdates one still waiting.
    const GenerationCounter::Ticket ticket = m_loads.start();
    const std::optional<QString> token = accessToken();
    if (!token) {
        setState(FolderTree());
        co_return;
    }
    // The local shared pointer keeps the client alive during the wait, even if this notifier goes
    // away.
    const std::shared_ptr<RecordingsApi> client = api();
    QPointer<FoldersNotifier> self(this);
    // A failure is logged and not passed on, so create() still returns its folder when only the
    // reload failed.
    try {
        QList<RecordingFolder> folders = co_await client->listFolders(*token);
        if (self && !ticket.superseded())
            self->setState(FolderTree(std::move(folders)));
    } catch (...) {
        if (self && !ticket.superseded())
            qCWarning(lcRecording).noquote()
                << QStringLiteral("folders load failed: %1").arg(errorText(std::current_exception()));
    }
}

QCoro::Task<RecordingFolder> FoldersNotifier::create(QString name, std::optional<QString> parentId)
{
    const QString token = requireToken();
    const std::shared_ptr<RecordingsApi> client = api();
    QPointer<FoldersNotifier> self(this);
    RecordingFolder folder = co_await client->createFolder(token, name, parentId);
    if (self)
        co_await self->load();
    co_return folder;
}

QCoro::Task<> FoldersNotifier::update(QString id, std::optional<QString> name, std::optional<QString> parentId,
                                      bool moveToRoot)
{
    const QString token = requireToken();
    const std::shared_ptr<RecordingsApi> client = api();
    QPointer<FoldersNotifier> self(this);
    // Built before the wait: g++ 12 destroys some temporaries of a co_await expression twice.
    const RecordingFolderChange change{name, parentId, moveToRoot};
    co_await client->updateFolder(token, id, change);
    if (self)
        co_await self->load();
}

QCoro::Task<> FoldersNotifier::rename(QString id, QString name)
{
    std::optional<QString> newName = std::move(name);
    co_await update(std::move(id), std::move(newName), std::optional<QString>(), false);
}

QCoro::Task<> FoldersNotifier::move(QString id, std::optional<QString> parentId)
{
    // A missing parent alone is ambiguous: rename() passes none as well, to leave the folder where
    // it is. The flag tells the two apart.
    const bool toRoot = !parentId.has_value();
    co_await update(std::move(id), std::nullopt, std::move(parentId), toRoot);
}

QCoro::Task<int> FoldersNotifier::remove(QString id, bool deleteContents)
{
    const QString token = requireToken();
    const std::shared_ptr<RecordingsApi> client = api();
    QPointer<FoldersNotifier> self(this);
    const int deleted = co_await client->deleteFolder(token, id, deleteContents);
    if (!self)
        co_return deleted;
    co_await self->load();
    // The reload was another wait, so the object is tested again before m_registry is used. The
    // library follows because its recordings may have been deleted or moved.
    if (self && self->mounted())
        co_await self->m_registry.read(recordingsLibraryProvider.notifier())->load();
    co_return deleted;
}

} // namespace wavelorn
