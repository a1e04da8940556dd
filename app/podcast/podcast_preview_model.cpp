/*
 * Shows a feed before it is subscribed to. Setting a podcast with another feed address starts
 * listening to that feed's preview, and each result is stored and announced through changed().
 * Until a preview has a value, the getters fall back to the show as found. Subscribing runs as a
 * coroutine that may outlast the model and reports through notice() or subscribed().
 */
#include "podcast/podcast_preview_model.h"

#include "account/account_providers.h"
#include "core/core_providers.h"
#include "podcast/podcast_logging.h"
#include "podcast/podcast_providers.h"
#include "podcast/podcast_rules.h"

#include <QVariantMap>

namespace wavelorn {

PodcastPreviewModel::PodcastPreviewModel(QObject *parent) : RegistryBound(parent) {}

// Tells a runSubscribe() still waiting for its answer that the model is gone.
PodcastPreviewModel::~PodcastPreviewModel()
{
    *m_alive = false;
}

void PodcastPreviewModel::setPodcastVariant(const QVariant &podcast)
{
    Podcast next = podcast.value<Podcast>();
    if (next == m_podcast)
        return;
    // Compared before m_podcast is overwritten. If only other details differ, the preview already
    // read is kept.
    const bool otherFeed = next.feed_url != m_podcast.feed_url;
    m_podcast = std::move(next);
    if (otherFeed)
        followFeed();
    Q_EMIT changed();
}

PodcastPreviewModel::Status PodcastPreviewModel::status() const
{
    if (m_preview.hasValue())
        return Status::Ready;
    return m_preview.hasError() ? Status::Failed : Status::Loading;
}

// The reference points into m_preview or m_podcast, so it must not be held across a change of
// either.
const Podcast &PodcastPreviewModel::shown() const
{
    const PodcastPreview *preview = m_preview.valueOrNull();
    return preview ? preview->show : m_podcast;
}

QString PodcastPreviewModel::episodeCountText() const
{
    return podcastrules::episodeCountText(shown().episode_count);
}

QVariantList PodcastPreviewModel::episodes() const
{
    QVariantList rows;
    if (const PodcastPreview *preview = m_preview.valueOrNull()) {
        for (const PodcastEpisode &episode : preview->episodes)
            rows << QVariantMap{{QStringLiteral("episodeId"), episode.episode_id},
                                {QStringLiteral("title"), episode.title},
                                {QStringLiteral("subtitle"), podcastrules::episodeSubtitle(episode)}};
    }
    return rows;
}

void PodcastPreviewModel::followFeed()
{
    if (!registry())
        return;
    // The old feed's subscription and result go first, so that its show and episodes do not appear
    // under the new podcast.
    m_previewSubscription = {};
    m_preview = AsyncValue<PodcastPreview>::loading();
    if (m_podcast.feed_url.isEmpty())
        return;
    m_previewSubscription = registry()->listen(
        podcastPreviewProvider(m_podcast.feed_url),
        [this](const auto &, const AsyncValue<PodcastPreview> &next) {
            m_preview = next;
            Q_EMIT changed();
        },
        true);
}

void PodcastPreviewModel::retry()
{
    if (registry() && !m_podcast.feed_url.isEmpty())
        registry()->invalidate(podcastPreviewProvider(m_podcast.feed_url));
}

void PodcastPreviewModel::subscribe()
{
    if (!registry() || m_busy)
        return;
    if (!m_signedIn) {
        Q_EMIT notice(tr("Sign in to subscribe"));
        return;
    }
    runSubscribe();
}

QCoro::Task<> PodcastPreviewModel::runSubscribe()
{
    Registry &registry = *this->registry();
    // The coroutine holds its own share of the flag, so it can still be read after the model is
    // destroyed.
    auto alive = m_alive;
    // Copied because m_podcast may be replaced while the request runs.
    const QString feedUrl = m_podcast.feed_url;
    const QString source = QStringLiteral("index");
    m_busy = true;
    Q_EMIT changed();
    std::optional<Podcast> added;
    try {
        added = co_await registry.read(subscriptionsProvider.notifier())->addFeed(feedUrl, source);
    } catch (...) {
        // The exception leaves added empty, so a throw and an empty answer share the failure path
        // below.
        qCWarning(lcPodcast).noquote()
            << QStringLiteral("Could not subscribe to a feed: %1").arg(errorText(std::current_exception()));
    }
    // Has to come before any use of a member or signal after the wait.
    if (!*alive)
        co_return;
    if (!added) {
        m_busy = false;
        Q_EMIT changed();
        Q_EMIT notice(tr("Could not subscribe to that podcast"));
        co_return;
    }
    // The lists are restarted before the signal goes out. m_busy stays set on success, so further
    // subscribe() calls are ignored.
    invalidatePodcastShows(registry);
    Q_EMIT subscribed(QVariant::fromValue(*added));
}

void PodcastPreviewModel::bind(Registry &registry)
{
    m_subscriptions.push_back(registry.listen(
        storeProvider,
        [this, &registry](const auto &, const VaultlineState &next) {
            const bool signedIn = next.isOidcAuthenticated(registry.read(schedulerProvider)->clock());
            // The store also changes for other reasons; only a different answer is announced.
            if (signedIn == m_signedIn)
                return;
            m_signedIn = signedIn;
            Q_EMIT changed();
        },
        true));
    // A podcast set before the registry was there made followFeed() return early, so it is
    // followed now.
    followFeed();
    Q_EMIT changed();
}

} // namespace wavelorn
