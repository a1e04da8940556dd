/*
 * Keeps the listener's recordings in step with the service and sends finished files to it. The
 * account store drives it: a sign-in starts a load and an upload of the leftovers, a sign-out
 * empties the list. A change goes to the service first and then through load(), which alone
 * publishes lists it fetched. Uploads go through uploadOne(), which stages a file, sends it and
 * unstages it on success. Coroutines guard their steps after a wait with a QPointer, since the
 * notifier may be gone by then.
 */
#include "recording/recordings_library_notifier.h"

#include "account/account_providers.h"
#include "recording/recording_logging.h"
#include "recording/recordings_providers.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace wavelorn {

namespace {

// One key per file however its path is written: "/rec/a/../b.mp3" and "/rec/b.mp3" both give
// "/rec/b.mp3". Symbolic links are not resolved.
QString stagedFileKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

RecordingsLibraryNotifier::RecordingsLibraryNotifier(Registry &registry)
    : Notifier(RecordingsLibraryState::data({})), m_registry(registry)
{
    // Read before listening, so that the callback below has a state to compare with and acts only
    // on a real change.
    m_signedIn = accessToken().has_value();
    if (m_signedIn)
        QTimer::singleShot(0, this, [this]() { onSignedIn(); });
    // Only a step between signed in and signed out counts. One token replaced by another takes
    // neither branch and so causes no reload.
    m_account = registry.listen(storeProvider, [this](const auto &, const VaultlineState &next) {
        const bool signedIn = next.accessToken.has_value();
        if (m_signedIn && !signedIn) {
            // Nobody else's recordings show as the listener's, not even from a load under way.
            m_loads.bump();
            setState(RecordingsLibraryState::data({}));
        } else if (!m_signedIn && signedIn) {
            QTimer::singleShot(0, this, [this]() { onSignedIn(); });
        }
        m_signedIn = signedIn;
    });
    // Counted signed out as well, so leftovers from an earlier run show before any sign-in.
    countPendingUploads();
}

void RecordingsLibraryNotifier::onDispose()
{
    m_account = {};
    // Makes every load still under way superseded, so its answer is dropped.
    m_loads.bump();
}

void RecordingsLibraryNotifier::onSignedIn()
{
    // Checked again because the call was queued: a sign-out or disposal may have come in between.
    if (!mounted() || !accessToken())
        return;
    // Neither task is awaited, so the list need not wait for the uploads. If any of those succeed,
    // uploadAllWaiting() loads once more.
    load();
    uploadWaiting();
}

std::optional<QString> RecordingsLibraryNotifier::accessToken() const
{
    return m_registry.read(storeProvider).accessToken;
}

// Its callers are coroutines, so the error reaches whoever awaits their task.
QString RecordingsLibraryNotifier::requireToken() const
{
    const std::optional<QString> token = accessToken();
    if (!token)
        throw AppError(tr("Not logged in"));
    return *token;
}

std::shared_ptr<RecordingsApi> RecordingsLibraryNotifier::api() const
{
    return m_registry.read(recordingsApiProvider);
}

RecordingStaging RecordingsLibraryNotifier::staging() const
{
    return RecordingStaging(m_registry.read(recordingStagingFolderProvider));
}

QCoro::Task<> RecordingsLibraryNotifier::load()
{
    // Taken before the token check, so that a signed-out load also overrides an older one that is
    // still waiting.
    const GenerationCounter::Ticket ticket = m_loads.start();
    countPendingUploads();
    const std::optional<QString> token = accessToken();
    if (!token) {
        setState(RecordingsLibraryState::data({}));
        co_return;
    }
    setState(RecordingsLibraryState::loading());
    // Held by this frame: a rebuild of the provider while the list is on its way must not free it.
    const std::shared_ptr<RecordingsApi> client = api();
    QPointer<RecordingsLibraryNotifier> self(this);
    try {
        QList<Recording> recordings = co_await client->list(*token);
        if (self && !ticket.superseded())
            self->setState(RecordingsLibraryState::data(std::move(recordings)));
    } catch (...) {
        if (self && !ticket.superseded())
            self->setState(RecordingsLibraryState::error(std::current_exception()));
    }
}

QCoro::Task<QList<RecordingSearchHit>> RecordingsLibraryNotifier::search(QString text)
{
    const QString q = text.trimmed();
    const std::optional<QString> token = accessToken();
    // The trimmed length counts: " a " is one character and gives no hits without a request.
    if (!token || q.size() < 2)
        co_return QList<RecordingSearchHit>();
    const std::shared_ptr<RecordingsApi> client = api();
    co_return co_await client->search(*token, q);
}

QCoro::Task<int> RecordingsLibraryNotifier::bulk(QStringList ids, RecordingBulkChange change)
{
    // Tested before the token, so an empty selection gives 0 even when signed out instead of
    // raising.
    if (ids.isEmpty())
        co_return 0;
    const QString token = requireToken();
    const std::shared_ptr<RecordingsApi> client = api();
    QPointer<RecordingsLibraryNotifier> self(this);
    const int applied = co_await client->bulk(token, ids, change);
    if (self)
        co_await self->load();
    co_return applied;
}

QCoro::Task<> RecordingsLibraryNotifier::updateRecording(QString id, RecordingChange change)
{
    const QString token = requireToken();
    const std::shared_ptr<RecordingsApi> client = api();
    QPointer<RecordingsLibraryNotifier> self(this);
    // If this raises, the reload below is skipped and the error goes to the caller. A failed list
    // request, in contrast, ends up in the state.
    co_await client->updateMetadata(token, id, change);
    if (self)
        co_await self->load();
}

QCoro::Task<> RecordingsLibraryNotifier::deleteRecording(QString id)
{
    const QString token = requireToken();
    const std::shared_ptr<RecordingsApi> client = api();
    QPointer<RecordingsLibraryNotifier> self(this);
    co_await client->remove(token, id);
    if (self)
        co_await self->load();
}

QCoro::Task<Recording> RecordingsLibraryNotifier::cropRecording(QString id, double startSec, double endSec)
{
    const QString token = requireToken();
    const std::shared_ptr<RecordingsApi> client = api();
    QPointer<RecordingsLibraryNotifier> self(this);
    Recording cropped = co_await client->crop(token, id, startSec, endSec);
    if (self)
        co_await self->load();
    co_return cropped;
}

QCoro::Task<> RecordingsLibraryNotifier::uploadRecording(Recording recording)
{
    QPointer<RecordingsLibraryNotifier> self(this);
    // False also covers a file already being sent, a missing path and being signed out; none of
    // these needs a reload.
    const bool uploaded = co_await uploadOne(std::move(recording));
    if (uploaded && self)
        co_await self->load();
}

QCoro::Task<> RecordingsLibraryNotifier::uploadWaiting()
{
    co_await m_waiting.run([this]() { return uploadAllWaiting(); });
}

QCoro::Task<> RecordingsLibraryNotifier::uploadAllWaiting()
{
    QPointer<RecordingsLibraryNotifier> self(this);
    // A snapshot: files staged during the sweep are not part of it.
    const QList<Recording> waiting = staging().waiting();
    bool any = false;
    for (const Recording &recording : waiting) {
        // Asked before each file, as every upload is a wait. Files not reached stay staged.
        if (!self || !self->mounted() || !self->accessToken())
            break;
        if (co_await self->uploadOne(recording))
            any = true;
    }
    // One reload for the whole sweep: three successes out of five files cause a single load here.
    if (any && self)
        co_await self->load();
}

QCoro::Task<bool> RecordingsLibraryNotifier::uploadOne(Recording recording)
{
    const std::optional<QString> token = accessToken();
    if (!token || !recording.filePath || !mounted())
        co_return false;
    const QString path = *recording.filePath;
    const QString key = stagedFileKey(path);
    // No wait lies between this test and the insert below, so two calls on the same thread cannot
    // both pass for one file.
    if (m_uploading.contains(key))
        co_return false;
    // A local copy, because it is needed after the upload, when the notifier may no longer exist.
    const RecordingStaging staging = this->staging();
    // Staged before it is sent: should the upload fail, the sidecar brings it back later.
    if (!QFileInfo::exists(RecordingStaging::sidecarPath(path)) && !staging.stage(recording))
        qCWarning(lcRecording).noquote() << QStringLiteral("Could not stage %1").arg(QFileInfo(path).fileName());
    m_uploading.insert(key);
    countPendingUploads();

    const std::shared_ptr<RecordingsApi> client = api();
    QPointer<RecordingsLibraryNotifier> self(this);
    bool uploaded = false;
    try {
        co_await client->uploadStream(*token, recording, path, path.section(QLatin1Char('/'), -1));
        uploaded = true;
    } catch (...) {
        qCWarning(lcRecording).noquote()
            << QStringLiteral("Failed to upload recording: %1").arg(errorText(std::current_exception()));
    }
    // Done even if the notifier is gone, or the file would be sent again. It also has to precede
    // the recount, which reads the staging folder.
    if (uploaded)
        staging.remove(recording);
    if (self) {
        self->m_uploading.remove(key);
        self->countPendingUploads();
    }
    co_return uploaded;
}

void RecordingsLibraryNotifier::countPendingUploads()
{
    // A union by key, since a file being sent is usually staged too: sending {a} with {a, b}
    // staged counts 2, not 3.
    QSet<QString> pending = m_uploading;
    for (const Recording &recording : staging().waiting())
        pending.insert(stagedFileKey(*recording.filePath));
    const int count = int(pending.size());
    if (count == m_pendingUploads)
        return;
    m_pendingUploads = count;
    Q_EMIT pendingUploadsChanged();
}

} // namespace wavelorn
