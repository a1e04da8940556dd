/*
 * Defines the providers behind the podcast screens: paged catalogue and episode lists, categories,
 * charts, discovery, feed previews and listening progress. The ones that fetch get their
 * PodcastApi by watching podcastApiProvider, and the chosen category and search text are state
 * providers, so changing one runs the charts or the discovery again. Categories, charts and
 * discovery log a failure and yield an empty list, while preview and progress let the error
 * through. The coroutines do their watching before the first co_await and keep what they need
 * afterwards in locals.
 */
#include "podcast/podcast_providers.h"

#include "account/account_providers.h"
#include "podcast/podcast_logging.h"
#include "podcast/podcast_rules.h"

namespace wavelorn {

namespace {

// Every catalogue list watches it: bumping it starts them all over, whatever their query.
const StateProvider<int> podcastShowsGenerationProvider{QStringLiteral("podcastShowsGeneration"),
                                                         [](Ref &) { return 0; }};

// Sections that only add to a screen show nothing rather than an error.
void logPodcastSectionFailure(const char *section, const std::exception_ptr &error)
{
    qCInfo(lcPodcast).noquote() << QStringLiteral("%1 unavailable: %2").arg(QLatin1String(section), errorText(error));
}

} // namespace

const NotifierProvider<SubscriptionsNotifier> subscriptionsProvider{
    QStringLiteral("subscriptions"),
    [](Ref &ref) { return std::make_unique<SubscriptionsNotifier>(ref.registry()); }};

const Family<NotifierProvider<PodcastShowList>, QString> podcastShowsProvider{
    QStringLiteral("podcastShows"),
    [](Ref &ref, const QString &query) {
        // The number itself is not used; watching it is what ties the list to
        // invalidatePodcastShows().
        ref.watch(podcastShowsGenerationProvider);
        std::shared_ptr<PodcastApi> api = ref.watch(podcastApiProvider);
        // The loader runs after this function has returned, so it captures the shared API pointer
        // and the query by value. A list therefore keeps the same query for all its pages.
        return std::make_unique<PodcastShowList>(
            [api, query](int limit, int offset) { return api->shows(limit, offset, query); }, podcasts::showsPageSize);
    },
    Lifetime::AutoDispose};

const Family<NotifierProvider<PodcastEpisodeList>, QString> podcastEpisodesProvider{
    QStringLiteral("podcastEpisodes"),
    [](Ref &ref, const QString &showId) {
        std::shared_ptr<PodcastApi> api = ref.watch(podcastApiProvider);
        // Captures by value for the same reason as the show list. No generation is watched here,
        // so invalidatePodcastShows() does not itself restart episode lists.
        return std::make_unique<PodcastEpisodeList>(
            [api, showId](int limit, int offset) { return api->episodes(showId, limit, offset); },
            podcasts::episodesPageSize);
    },
    Lifetime::AutoDispose};

const FutureProvider<QList<PodcastCategory>> podcastCategoriesProvider{
    QStringLiteral("podcastCategories"),
    [](Ref &ref) -> QCoro::Task<QList<PodcastCategory>> {
        std::shared_ptr<PodcastApi> api = ref.watch(podcastApiProvider);
        QList<PodcastCategory> categories;
        // Catching here makes the provider finish with data, an empty list, instead of an error
        // its watchers would have to handle.
        try {
            categories = co_await api->categories();
        } catch (...) {
            logPodcastSectionFailure("categories", std::current_exception());
        }
        co_return categories;
    },
    Lifetime::AutoDispose};

const StateProvider<std::optional<QString>> trendingCategoryProvider{
    QStringLiteral("trendingCategory"), [](Ref &) { return std::optional<QString>(); }};

const FutureProvider<QList<Podcast>> podcastTrendingProvider{
    QStringLiteral("podcastTrending"),
    [](Ref &ref) -> QCoro::Task<QList<Podcast>> {
        // An unset category is passed on as it is and asks for the charts of all categories.
        const std::optional<QString> category = ref.watch(trendingCategoryProvider);
        std::shared_ptr<PodcastApi> api = ref.watch(podcastApiProvider);
        QList<Podcast> shows;
        try {
            shows = co_await api->trending(category);
        } catch (...) {
            logPodcastSectionFailure("charts", std::current_exception());
        }
        co_return shows;
    },
    Lifetime::AutoDispose};

const StateProvider<QString> podcastSearchProvider{QStringLiteral("podcastSearch"), [](Ref &) { return QString(); }};

const FutureProvider<QList<Podcast>> podcastDiscoverProvider{
    QStringLiteral("podcastDiscover"),
    [](Ref &ref) -> QCoro::Task<QList<Podcast>> {
        const QString text = ref.watch(podcastSearchProvider);
        std::shared_ptr<PodcastApi> api = ref.watch(podcastApiProvider);
        QList<Podcast> shows;
        // The length counts UTF-16 units: "ab" returns an empty list without a request, "abc" is
        // sent. The text was watched above, so typing on still runs this again.
        if (text.size() < 3)
            co_return shows;
        try {
            shows = co_await api->discover(text);
        } catch (...) {
            logPodcastSectionFailure("discovery", std::current_exception());
        }
        co_return shows;
    },
    Lifetime::AutoDispose};

const Family<FutureProvider<PodcastPreview>, QString> podcastPreviewProvider{
    QStringLiteral("podcastPreview"),
    [](Ref &ref, const QString &feedUrl) -> QCoro::Task<PodcastPreview> {
        std::shared_ptr<PodcastApi> api = ref.watch(podcastApiProvider);
        // A coroutine stores a reference parameter as a reference, not as a copy. The local lives
        // in the coroutine's frame and stays valid for the whole wait, even if the caller's string
        // does not.
        const QString url = feedUrl;
        co_return co_await api->preview(url);
    },
    Lifetime::AutoDispose};

const Family<FutureProvider<EpisodeProgressMap>, QString> episodeProgressProvider{
    QStringLiteral("episodeProgress"),
    [](Ref &ref, const QString &showId) -> QCoro::Task<EpisodeProgressMap> {
        // Selecting only the token keeps other store changes from fetching the progress again,
        // while signing in or out does.
        const std::optional<QString> token =
            ref.select(storeProvider, [](const VaultlineState &state) { return state.accessToken; });
        std::shared_ptr<PodcastApi> api = ref.watch(podcastApiProvider);
        // Signed out, no request is made. Both dependencies are already registered at this point,
        // so a later token still brings the progress in.
        if (!token)
            co_return EpisodeProgressMap();
        // The id is copied out of the reference parameter and the token out of its optional, so
        // both outlast the wait.
        const QString id = showId;
        const QString sent = *token;
        const QList<EpisodeProgress> entries = co_await api->progress(id, sent);
        co_return podcastrules::progressByEpisode(entries);
    },
    Lifetime::AutoDispose};

void invalidatePodcastShows(Registry &registry)
{
    // Only the difference from the last value matters: 0 becomes 1, then 2, and each step makes
    // the watching lists rebuild. Setting a fixed number would stop being a change after the first
    // call.
    registry.read(podcastShowsGenerationProvider.notifier()).update([](int generation) { return generation + 1; });
}

} // namespace wavelorn
