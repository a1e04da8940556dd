/*
 * Marks an episode played or unplayed by saving a position for it through the podcast API, and
 * puts its audio address on the clipboard. Both mark slots lead to one coroutine and do nothing
 * until a registry is bound and the account store shows a signed-in listener. bind() keeps that
 * flag current, and changed() fires only when it flips.
 */
#include "podcast/episode_actions.h"

#include "account/account_providers.h"
#include "core/core_providers.h"
#include "podcast/podcast_api_provider.h"
#include "podcast/podcast_logging.h"
#include "podcast/podcast_providers.h"

#include <QClipboard>
#include <QGuiApplication>

namespace wavelorn {

EpisodeActions::EpisodeActions(QObject *parent) : RegistryBound(parent) {}

EpisodeActions::~EpisodeActions()
{
    *m_alive = false;
}

void EpisodeActions::markPlayed(const QVariant &episode, const QVariant &show)
{
    if (registry() && m_signedIn)
        mark(episode.value<PodcastEpisode>(), show.value<Podcast>().show_id, true);
}

void EpisodeActions::markUnplayed(const QVariant &episode, const QVariant &show)
{
    if (registry() && m_signedIn)
        mark(episode.value<PodcastEpisode>(), show.value<Podcast>().show_id, false);
}

// Arguments come by value because the slots pass temporaries and drop the task, while the
// coroutine still needs them after it suspends.
QCoro::Task<> EpisodeActions::mark(PodcastEpisode episode, QString showId, bool played)
{
    Registry &registry = *this->registry();
    const std::optional<QString> token = registry.read(storeProvider).accessToken;
    if (!token || episode.episode_id.isEmpty())
        co_return;
    // This object may be destroyed while the request is out, so the coroutine holds its own share
    // of the flag the destructor clears.
    auto alive = m_alive;
    const AliveFlag::Watch registryAlive = registry.aliveWatch();
    const std::shared_ptr<PodcastApi> api = registry.read(podcastApiProvider);
    // With a duration of 1800, played saves position 1800 and completed true; unplayed saves
    // position 0 and completed false.
    EpisodePositionSave save;
    // Played means at its end; an episode of unknown length is played from its start.
    save.positionSeconds = played ? episode.duration_seconds.value_or(0) : 0;
    save.durationSeconds = episode.duration_seconds;
    save.completed = played;
    save.clientUpdatedAt = registry.read(schedulerProvider)->clock().now();
    const QString episodeId = episode.episode_id;
    const QString sentToken = *token;
    bool failed = false;
    try {
        co_await api->putPosition(episodeId, save, sentToken);
    } catch (...) {
        failed = true;
        qCWarning(lcPodcast).noquote()
            << QStringLiteral("Could not mark an episode: %1").arg(errorText(std::current_exception()));
    }
    // The registry reference is usable only while its watch is alive, so this is asked before
    // invalidating. The refresh itself needs no member and runs even if this object is gone.
    if (!AliveFlag::alive(registryAlive))
        co_return;
    if (!failed && !showId.isEmpty())
        registry.invalidate(episodeProgressProvider(showId));
    if (failed && *alive)
        Q_EMIT notice(tr("Could not update the episode"));
}

void EpisodeActions::copyAudioLink(const QVariant &episode)
{
    const QString url = episode.value<PodcastEpisode>().audio_url;
    if (url.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(url);
        Q_EMIT notice(tr("Audio link copied"));
    }
}

void EpisodeActions::bind(Registry &registry)
{
    m_subscriptions.push_back(registry.listen(
        storeProvider,
        [this, &registry](const auto &, const VaultlineState &next) {
            const bool signedIn = next.isOidcAuthenticated(registry.read(schedulerProvider)->clock());
            if (signedIn == m_signedIn)
                return;
            m_signedIn = signedIn;
            Q_EMIT changed();
        },
        true));
}

} // namespace wavelorn
