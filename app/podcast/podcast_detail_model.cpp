/*
 * Backs a show's detail screen: the show, its episode list, whether the listener subscribes to it,
 * and the actions to play or change that. bind() starts listening to the account, the
 * subscriptions and the player, then calls followShow(), which rebuilds the list and the progress
 * subscription for the present show. A later change of show takes the same path.
 * updateSubscribed() is the one place that recomputes the subscription flag, so both the listener
 * and a finished request go through it.
 */
#include "podcast/podcast_detail_model.h"

#include "account/account_providers.h"
#include "core/core_providers.h"
#include "playback/audio_notifier.h"
#include "podcast/podcast_logging.h"
#include "podcast/podcast_providers.h"
#include "podcast/podcast_rules.h"

namespace wavelorn {

namespace {

QString playerEpisodeId(const PlayerState &state)
{
    return state.episode ? state.episode->episode_id : QString();
}

} // namespace

PodcastDetailModel::PodcastDetailModel(QObject *parent) : RegistryBound(parent) {}

PodcastDetailModel::~PodcastDetailModel()
{
    *m_alive = false;
}

void PodcastDetailModel::setPodcastVariant(const QVariant &podcast)
{
    // A variant holding another type gives a default Podcast, whose empty show_id makes
    // followShow() drop the list.
    Podcast next = podcast.value<Podcast>();
    if (next == m_podcast)
        return;
    // Compared before the move below replaces the old id. New details for the same show announce
    // podcastChanged() but keep the list and its loaded rows.
    const bool otherShow = next.show_id != m_podcast.show_id;
    m_podcast = std::move(next);
    Q_EMIT podcastChanged();
    if (otherShow)
        followShow();
}

QString PodcastDetailModel::episodeCountText() const
{
    return podcastrules::episodeCountText(m_podcast.episode_count);
}

void PodcastDetailModel::followShow()
{
    if (!registry())
        return;
    Registry &registry = *this->registry();
    // The view may still hold the old rows during this change.
    if (m_episodes)
        m_episodes->deleteLater();
    // Dropping the old subscription first keeps progress of the previous show from reaching the
    // new list.
    m_progressSubscription = {};
    m_episodes = nullptr;
    if (!m_podcast.show_id.isEmpty()) {
        m_episodes = new EpisodeListModel(registry, podcastEpisodesProvider(m_podcast.show_id), this);
        // The player listener reports changes only, so a new list has to be given the present id
        // here.
        m_episodes->setCurrentEpisodeId(m_currentEpisodeId);
        m_progressSubscription = registry.listen(
            episodeProgressProvider(m_podcast.show_id),
            [this](const auto &, const AsyncValue<EpisodeProgressMap> &next) {
                // Without a value, an empty map is set, which clears the progress marks.
                if (m_episodes)
                    m_episodes->setProgress(next.value().value_or(EpisodeProgressMap()));
            },
            true);
    }
    updateSubscribed();
    Q_EMIT episodesChanged();
}

void PodcastDetailModel::updateSubscribed()
{
    const bool subscribed = registry() && !m_podcast.show_id.isEmpty()
        && registry()->read(subscriptionsProvider.notifier())->isSubscribed(m_podcast.show_id);
    if (subscribed == m_subscribed)
        return;
    m_subscribed = subscribed;
    Q_EMIT changed();
}

void PodcastDetailModel::play(int row)
{
    if (!registry() || !m_episodes)
        return;
    const PodcastEpisode *episode = m_episodes->itemAt(row);
    if (!episode)
        return;
    // The loaded rows go along with the chosen episode, so the player gets only what the list has
    // fetched so far.
    registry()->read(audioPlayerProvider.notifier())->playEpisode(*episode, m_podcast, m_episodes->items());
}

void PodcastDetailModel::toggleSubscription()
{
    // The busy flag turns away a second tap while a request is out, so two opposite changes cannot
    // overlap.
    if (!registry() || m_subscriptionBusy || m_podcast.show_id.isEmpty() || !m_signedIn)
        return;
    changeSubscription(!m_subscribed);
}

QCoro::Task<> PodcastDetailModel::changeSubscription(bool subscribe)
{
    auto alive = m_alive;
    SubscriptionsNotifier *subscriptions = registry()->read(subscriptionsProvider.notifier());
    // The user may open another show during the request, so the id is copied and the request stays
    // with the show it began for.
    const QString showId = m_podcast.show_id;
    m_subscriptionBusy = true;
    Q_EMIT changed();
    bool failed = false;
    try {
        if (subscribe)
            co_await subscriptions->subscribe(showId);
        else
            co_await subscriptions->unsubscribe(showId);
    } catch (...) {
        failed = true;
        qCWarning(lcPodcast).noquote()
            << QStringLiteral("Could not change a subscription: %1").arg(errorText(std::current_exception()));
    }
    // No member may be touched beyond this point if the model was destroyed during the wait.
    if (!*alive)
        co_return;
    m_subscriptionBusy = false;
    // Reads the flag for the show now on screen, which may differ from the requested one. The
    // changed() after it is still needed, since the busy flag changed even if the subscription did
    // not.
    updateSubscribed();
    Q_EMIT changed();
    if (failed)
        Q_EMIT notice(subscribe ? tr("Could not subscribe to that podcast") : tr("Could not unsubscribe"));
}

void PodcastDetailModel::bind(Registry &registry)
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
    m_subscriptions.push_back(
        registry.listen(subscriptionsProvider, [this](const auto &, const auto &) { updateSubscribed(); }, true));
    // Read before followShow() below, so that the first list starts with the right episode marked.
    m_currentEpisodeId = playerEpisodeId(registry.read(audioPlayerProvider));
    m_subscriptions.push_back(registry.listenSelect(
        audioPlayerProvider, &playerEpisodeId, [this](const auto &, const QString &episodeId) {
            m_currentEpisodeId = episodeId;
            if (m_episodes)
                m_episodes->setCurrentEpisodeId(episodeId);
        }));
    // A show set before the registry was bound made followShow() return early; this call catches
    // up, and comes last because it uses the values gathered above.
    followShow();
}

} // namespace wavelorn
