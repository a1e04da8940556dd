/*
 * Turns the registry's state into the rows, texts and flags the recordings screen binds to. bind()
 * subscribes to the library, folders, open folder, playing recording and account; the callbacks
 * copy what they need into members. Most then call updateRows(), which rebuilds the rows and emits
 * changed. Actions run the other way: they start a coroutine on a notifier through act(), and the
 * result comes back through the same subscriptions. The filter works on the loaded list at once,
 * while a delayed service search adds further hits.
 */
#include "recording/recordings_screen_model.h"

#include "account/account_providers.h"
#include "core/core_providers.h"
#include "platform/platform_providers.h"
#include "recording/folder_tree.h"
#include "recording/folders_notifier.h"
#include "recording/recording_playback_hook.h"
#include "recording/recordings_library_notifier.h"
#include "recording/recordings_providers.h"
#include "recording/recordings_view.h"

#include <QHash>
#include <QTimer>
#include <QVariantMap>

namespace wavelorn {

namespace {

// QML passes "" for the top level, while the notifiers and the folder state take an empty
// optional.
std::optional<QString> idOrTop(const QString &id)
{
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

} // namespace

RecordingsScreenModel::RecordingsScreenModel(QObject *parent)
    : RegistryBound(parent), m_rows(new RecordingRowsModel(this))
{
}

// Coroutines hold their own copy of the shared flag, so they can still read it after a wait and
// learn that the members are gone.
RecordingsScreenModel::~RecordingsScreenModel()
{
    *m_alive = false;
}

// The order of the tests matters. Once data has arrived, a reload keeps the rows on show, because
// only an error resets m_hasData. An empty list being reloaded shows progress, so that "No
// recordings yet." does not flash up before the answer.
RecordingsScreenModel::Body RecordingsScreenModel::body() const
{
    if (!m_signedIn)
        return Body::SignedOut;
    if (!m_hasData)
        return m_error.isEmpty() ? Body::Progress : Body::Error;
    if (m_all.isEmpty() && m_loading)
        return Body::Progress;
    return m_rows->count() == 0 ? Body::Message : Body::List;
}

QString RecordingsScreenModel::message() const
{
    switch (body()) {
    case Body::SignedOut:
        return tr("Please log in to view recordings.");
    case Body::Error:
        return tr("Error: %1").arg(m_error);
    case Body::Message:
        if (m_all.isEmpty())
            return tr("No recordings yet.") + QLatin1Char('\n')
                + tr("Tap the record button while playing a station, upload an audio file, or record from the microphone.");
        return searching() ? tr("No matches") : tr("This folder is empty");
    case Body::Progress:
    case Body::List:
        break;
    }
    return QString();
}

QStringList RecordingsScreenModel::sortLabels() const
{
    // A label's position is the number setSort() casts to RecordingSort, so both must keep the
    // same order.
    return {tr("Newest"), tr("Title"), tr("Artist"), tr("Album")};
}

void RecordingsScreenModel::setSort(int sort)
{
    if (sort < 0 || sort > int(RecordingSort::album) || sort == int(m_sort))
        return;
    m_sort = RecordingSort(sort);
    // Stored by name, not number, so a saved choice does not depend on the enum's numbering.
    // bind() reads it back.
    if (registry())
        registry()->read(preferencesProvider)->setValue(QLatin1String(sortPreferenceKey), recordingSortName(m_sort));
    updateRows();
}

QString RecordingsScreenModel::waitingText() const
{
    if (m_waiting <= 0)
        return QString();
    return m_waiting == 1 ? tr("1 recording waiting to upload") : tr("%1 recordings waiting to upload").arg(m_waiting);
}

bool RecordingsScreenModel::canPlay() const
{
    return registry() && bool(registry()->read(recordingPlaybackHookProvider));
}

QVariantList RecordingsScreenModel::breadcrumb() const
{
    if (!m_folder || !registry())
        return {};
    const FolderTree tree = registry()->read(foldersProvider);
    const QList<RecordingFolder> path = tree.path(*m_folder);
    // The first crumb's empty id leads enterFolder() to the top level. For a path A, B the result
    // has three crumbs and only B is last; with an empty path the top level is the last one
    // itself.
    QVariantList crumbs{QVariantMap{{QStringLiteral("id"), QString()},
                                    {QStringLiteral("name"), tr("Recordings")},
                                    {QStringLiteral("last"), path.isEmpty()}}};
    for (qsizetype i = 0; i < path.size(); ++i)
        crumbs.append(QVariantMap{{QStringLiteral("id"), path[i].id},
                                  {QStringLiteral("name"), path[i].name},
                                  {QStringLiteral("last"), i == path.size() - 1}});
    return crumbs;
}

void RecordingsScreenModel::setFilterText(const QString &text)
{
    if (text == m_filter)
        return;
    m_filter = text;
    // No search is run for so short a text, so nothing would replace the old hits; they are
    // dropped here. For longer texts they stay until the new answer, together with the query they
    // belong to.
    if (text.trimmed().size() < 2) {
        m_hits.clear();
        m_hitsQuery.clear();
    }
    scheduleSearch();
    // Filters the loaded recordings right away, without waiting for the service.
    updateRows();
}

void RecordingsScreenModel::scheduleSearch()
{
    // Every edit restarts the wait. Typing "bl", "blu", "blue" 100 ms apart asks the service only
    // for "blue", 300 ms after the last key.
    m_searchTimer.cancel();
    if (m_filter.trimmed().size() < 2 || !registry())
        return;
    const QString text = m_filter;
    m_searchTimer = Timer::singleShot(*registry()->read(schedulerProvider), searchDelay, this,
                                      [this, text]() { runSearch(text); });
}

QCoro::Task<> RecordingsScreenModel::runSearch(QString text)
{
    auto alive = m_alive;
    // Stays empty if the search fails, so the hits of an earlier query are replaced by none.
    QList<RecordingSearchHit> hits;
    try {
        hits = co_await registry()->read(recordingsLibraryProvider.notifier())->search(text);
    } catch (const std::exception &) {
        // A failed search only means no extra hits.
    }
    // The flag comes first, as m_filter may only be read while the model lives. An answer to a
    // text that has since been edited is dropped, even if just a space was added.
    if (!*alive || m_filter != text)
        co_return;
    m_hits = hits;
    m_hitsQuery = text;
    updateRows();
}

void RecordingsScreenModel::updateRows()
{
    if (!registry())
        return;
    // Everything is rebuilt from the current members and providers, so callers only have to update
    // their own part first.
    const FolderTree tree = registry()->read(foldersProvider);
    const RecordingsListing listing = composeRecordingsListing(m_all, tree, m_folder, m_filter, m_sort, m_hits, m_hitsQuery);
    const std::optional<QString> playing = registry()->read(nowPlayingRecordingProvider);
    const bool searchingNow = searching();
    // A set for quick lookup per row; m_selection itself stays a list to keep the order chosen.
    const QSet<QString> selected(m_selection.cbegin(), m_selection.cend());

    QList<RecordingRowsModel::Row> rows;
    for (const RecordingFolder &folder : listing.folders) {
        RecordingRowsModel::Row row;
        row.kind = RecordingRowsModel::Kind::Folder;
        row.id = folder.id;
        row.title = folder.name;
        // Counts in all loaded recordings, subfolders included, whatever the filter says.
        row.subtitle = recordingCountText(recordingsInSubtree(m_all, tree, folder.id));
        rows.append(row);
    }
    auto recordingRow = [&](const Recording &recording, const QString &snippet) {
        RecordingRowsModel::Row row;
        row.id = recording.id;
        row.title = recording.displayTitle();
        if (!snippet.isEmpty()) {
            // The flag must go with the converted snippet, since the plain subtitle in the other
            // branch is not rich text.
            row.subtitle = snippetRichText(snippet);
            row.subtitleIsRichText = true;
        } else {
            row.subtitle = recording.displaySubtitle();
        }
        // Goes by searching(), which is true from the first character, so folder labels already
        // appear before the service search starts at two.
        if (searchingNow && recording.folderId)
            row.folderLabel = tree.pathLabel(*recording.folderId);
        row.source = recordingSourceName(recording.source);
        row.details = recordingDetailsText(recording);
        row.selected = selected.contains(recording.id);
        row.playing = playing == recording.id;
        return row;
    };
    for (const Recording &recording : listing.matches)
        rows.append(recordingRow(recording, QString()));
    // The divider is added only when something follows it. It counts as a row, so body() would
    // otherwise show a list with no recordings below it.
    if (!listing.extraHits.isEmpty()) {
        RecordingRowsModel::Row divider;
        divider.kind = RecordingRowsModel::Kind::Divider;
        divider.id = QStringLiteral("divider");
        rows.append(divider);
        for (const RecordingsListing::Hit &hit : listing.extraHits)
            rows.append(recordingRow(hit.recording, hit.snippet));
    }
    // Must come before changed: body() and message() read the row count when the bindings ask
    // again.
    m_rows->setRows(rows);
    Q_EMIT changed();
}

void RecordingsScreenModel::reload()
{
    if (!registry())
        return;
    // Both loads are started and not awaited; their lists and errors arrive through the
    // subscriptions made in bind().
    registry()->read(recordingsLibraryProvider.notifier())->load();
    registry()->read(foldersProvider.notifier())->load();
}

void RecordingsScreenModel::setFolder(const std::optional<QString> &folder)
{
    // A selection belongs to the folder it was made in. m_folder is not set here when there is a
    // registry: the listener in bind() does that and refreshes the rows.
    m_selection.clear();
    if (registry())
        registry()->read(currentFolderProvider.notifier()).setState(folder);
    else
        m_folder = folder;
}

void RecordingsScreenModel::enterFolder(const QString &folderId)
{
    setFolder(idOrTop(folderId));
}

// One step per call. With a selection in folder B inside A, the first call clears the selection,
// the second opens A, the third the top level, and the fourth returns false.
bool RecordingsScreenModel::goBack()
{
    if (!m_selection.isEmpty()) {
        clearSelection();
        return true;
    }
    if (!m_folder)
        return false;
    // An empty parent means the folder lies at the top or is no longer known; both lead to the top
    // level.
    setFolder(idOrTop(parentOf(*m_folder)));
    return true;
}

void RecordingsScreenModel::toggleSelection(const QString &recordingId)
{
    // removeOne() returns false when the id was not there, which makes this a toggle. A recording
    // chosen again goes to the end.
    if (!m_selection.removeOne(recordingId))
        m_selection.append(recordingId);
    updateRows();
}

void RecordingsScreenModel::clearSelection()
{
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    updateRows();
}

void RecordingsScreenModel::activate(const QString &recordingId)
{
    if (selectionMode()) {
        toggleSelection(recordingId);
        return;
    }
    if (!registry())
        return;
    const auto hook = registry()->read(recordingPlaybackHookProvider);
    if (!hook)
        return;
    // The rows as shown are the context for previous and next.
    QHash<QString, const Recording *> byId;
    // The pointers refer into m_all, which must not change while they are in use; the context
    // below takes copies.
    for (const Recording &recording : std::as_const(m_all))
        byId.insert(recording.id, &recording);
    QList<Recording> context;
    // Rows give the order, m_all the recordings. Folders and the divider are skipped, and so is a
    // search hit that is not in the loaded list.
    for (const RecordingRowsModel::Row &row : m_rows->rows())
        if (const Recording *recording = row.kind == RecordingRowsModel::Kind::Recording ? byId.value(row.id) : nullptr)
            context.append(*recording);
    hook(recordingId, context);
}

QString RecordingsScreenModel::parentOf(const QString &folderId) const
{
    if (!registry())
        return QString();
    const FolderTree tree = registry()->read(foldersProvider);
    const auto folder = tree.byId(folderId);
    return folder && folder->parentId ? *folder->parentId : QString();
}

// An empty result means either the top level or an id that is not loaded.
QString RecordingsScreenModel::folderOf(const QString &recordingId) const
{
    for (const Recording &recording : m_all)
        if (recording.id == recordingId)
            return recording.folderId.value_or(QString());
    return QString();
}

int RecordingsScreenModel::folderRecordingCount(const QString &folderId) const
{
    return registry() ? recordingsInSubtree(m_all, registry()->read(foldersProvider), folderId) : 0;
}

// Callers do not await this task, so errors have to end here. The function is taken by value on
// purpose: a lambda coroutine reads its captures from the lambda object, which must live in this
// frame until the change is done.
QCoro::Task<> RecordingsScreenModel::act(std::function<QCoro::Task<>()> change, QString fallback)
{
    auto alive = m_alive;
    QString failure;
    try {
        co_await change();
    } catch (const std::exception &error) {
        failure = serviceReason(errorText(error)).value_or(fallback);
    }
    // An empty text means success, which stays silent here; actions with something to report emit
    // their own notice.
    if (*alive && !failure.isEmpty())
        Q_EMIT notice(failure);
}

void RecordingsScreenModel::createFolder(const QString &name, const QString &parentId, const QString &purpose)
{
    if (!registry() || name.trimmed().isEmpty())
        return;
    auto *folders = registry()->read(foldersProvider.notifier());
    // The lambda goes on after a wait, so it needs its own guard for the model.
    QPointer<RecordingsScreenModel> self(this);
    act(
        [folders, self, name, parentId, purpose]() -> QCoro::Task<> {
            const RecordingFolder created = co_await folders->create(name.trimmed(), idOrTop(parentId));
            if (self)
                Q_EMIT self->folderCreated(purpose, created.id);
        },
        tr("Could not save folder"));
}

void RecordingsScreenModel::renameFolder(const QString &folderId, const QString &name)
{
    if (!registry())
        return;
    const auto folder = registry()->read(foldersProvider).byId(folderId);
    const QString trimmed = name.trimmed();
    // An unknown folder, a blank name or the name it already has sends nothing.
    if (!folder || trimmed.isEmpty() || trimmed == folder->name)
        return;
    auto *folders = registry()->read(foldersProvider.notifier());
    act([folders, folderId, trimmed]() -> QCoro::Task<> { co_await folders->rename(folderId, trimmed); },
        tr("Could not rename folder"));
}

void RecordingsScreenModel::moveFolder(const QString &folderId, const QString &parentId)
{
    if (!registry())
        return;
    auto *folders = registry()->read(foldersProvider.notifier());
    act([folders, folderId, parentId]() -> QCoro::Task<> { co_await folders->move(folderId, idOrTop(parentId)); },
        tr("Could not move folder"));
}

void RecordingsScreenModel::deleteFolder(const QString &folderId, bool deleteContents)
{
    if (!registry())
        return;
    auto *folders = registry()->read(foldersProvider.notifier());
    QPointer<RecordingsScreenModel> self(this);
    act(
        [folders, self, folderId, deleteContents]() -> QCoro::Task<> {
            const int deleted = co_await folders->remove(folderId, deleteContents);
            // With 0 there were no recordings to report, as when only the folder itself went.
            if (self && deleted > 0)
                Q_EMIT self->notice(deleted == 1 ? tr("Deleted 1 recording") : tr("Deleted %1 recordings").arg(deleted));
        },
        tr("Could not delete folder"));
}

void RecordingsScreenModel::moveRecording(const QString &recordingId, const QString &folderId)
{
    if (!registry())
        return;
    auto *library = registry()->read(recordingsLibraryProvider.notifier());
    RecordingChange changes;
    changes.folderId = idOrTop(folderId);
    // An empty folderId alone does not ask for a move, as bulkTag() shows by leaving it unset. So
    // "" sets moveToRoot, while "f1" sets folderId and leaves the flag false.
    changes.moveToRoot = folderId.isEmpty();
    act([library, recordingId, changes]() -> QCoro::Task<> { co_await library->updateRecording(recordingId, changes); },
        tr("Could not move"));
}

void RecordingsScreenModel::deleteRecording(const QString &recordingId)
{
    if (!registry())
        return;
    auto *library = registry()->read(recordingsLibraryProvider.notifier());
    act([library, recordingId]() -> QCoro::Task<> { co_await library->deleteRecording(recordingId); },
        tr("Could not delete"));
}

void RecordingsScreenModel::bulkMove(const QString &folderId)
{
    RecordingBulkChange change;
    change.folderId = idOrTop(folderId);
    change.moveToRoot = folderId.isEmpty();
    runBulk(change, tr("Moved %1"), tr("Could not move"));
}

void RecordingsScreenModel::bulkTag(const QString &tag)
{
    if (tag.trimmed().isEmpty())
        return;
    RecordingBulkChange change;
    // Sent as a single tag: "live, jazz" is not split at the comma.
    change.addTags = QStringList{tag.trimmed()};
    runBulk(change, tr("Tagged %1"), tr("Could not tag"));
}

void RecordingsScreenModel::bulkDelete()
{
    RecordingBulkChange change;
    change.deleteRecordings = true;
    runBulk(change, tr("Deleted %1"), tr("Could not delete"));
}

void RecordingsScreenModel::runBulk(RecordingBulkChange change, QString done, QString fallback)
{
    if (!registry() || m_selection.isEmpty())
        return;
    auto *library = registry()->read(recordingsLibraryProvider.notifier());
    // A copy, so that toggling rows during the request does not alter what was asked for.
    const QStringList ids = m_selection;
    QPointer<RecordingsScreenModel> self(this);
    act(
        [library, self, ids, change, done]() -> QCoro::Task<> {
            // bulk() returns after its reload, so the list is already refreshed when the selection
            // is cleared. The notice gives the service's count: five chosen and four applied reads
            // "Moved 4".
            const int applied = co_await library->bulk(ids, change);
            if (!self)
                co_return;
            // Emptied only once the service has done it: a failure keeps the selection.
            self->m_selection.clear();
            self->updateRows();
            Q_EMIT self->notice(done.arg(applied));
        },
        fallback);
}

void RecordingsScreenModel::bind(Registry &registry)
{
    // Restored before the subscriptions, so the rows they build are sorted correctly from the
    // start. An unknown stored name leaves the default.
    if (const auto stored = registry.read(preferencesProvider)->string(QLatin1String(sortPreferenceKey)))
        if (const auto sort = recordingSortFromName(*stored))
            m_sort = *sort;
    m_subscriptions.push_back(registry.listen(
        recordingsLibraryProvider,
        [this](const auto &, const RecordingsLibraryState &next) {
            // A state that is only loading changes nothing but this flag, so the previous list
            // stays. An error keeps m_all too but clears m_hasData, which makes body() report the
            // error.
            m_loading = next.isLoading();
            if (next.hasValue()) {
                m_hasData = true;
                m_error.clear();
                m_all = *next.valueOrNull();
            } else if (next.hasError()) {
                m_hasData = false;
                m_error = next.errorMessage();
            }
            updateRows();
        },
        true));
    // An empty tree does not close the open folder, as the folders may simply not be loaded yet.
    // Going back is queued, so that the folder state does not change in the middle of this
    // notification.
    m_subscriptions.push_back(registry.listen(
        foldersProvider,
        [this, &registry](const auto &, const FolderTree &tree) {
            // The open folder went away (deleted here or elsewhere): back to the top level.
            if (m_folder && !tree.folders().isEmpty() && !tree.byId(*m_folder))
                QTimer::singleShot(0, this, [this]() { setFolder(std::nullopt); });
            updateRows();
        },
        true));
    m_subscriptions.push_back(registry.listen(
        currentFolderProvider,
        [this](const auto &, const std::optional<QString> &folder) {
            // The only place that sets m_folder while a registry is bound; setFolder() reaches it
            // through the provider.
            m_folder = folder;
            updateRows();
        },
        true));
    auto *library = registry.read(recordingsLibraryProvider.notifier());
    connect(library, &RecordingsLibraryNotifier::pendingUploadsChanged, this, [this, library]() {
        m_waiting = library->pendingUploads();
        Q_EMIT changed();
    });
    // Connecting does not deliver the present count, so it is read once by hand.
    m_waiting = library->pendingUploads();
    m_subscriptions.push_back(registry.listen(
        nowPlayingRecordingProvider, [this](const auto &, const auto &) { updateRows(); }, true));
    m_subscriptions.push_back(registry.listen(
        storeProvider,
        [this, &registry](const auto &, const VaultlineState &next) {
            // Judged by the scheduler's clock, and separately from the library, which only asks
            // whether there is a token. Store changes that leave the answer the same emit nothing.
            const bool signedIn = next.isOidcAuthenticated(registry.read(schedulerProvider)->clock());
            if (signedIn == m_signedIn)
                return;
            m_signedIn = signedIn;
            Q_EMIT changed();
        },
        true));
    // As soon as the screen opens: the lists as the service has them now.
    reload();
}

} // namespace wavelorn
