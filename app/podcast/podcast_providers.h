#pragma once

#include "catalogue/paged_list_controller.h"
#include "core/registry.h"
#include "podcast/podcast.h"
#include "podcast/podcast_api_provider.h"
#include "podcast/subscriptions_notifier.h"

#include <QMap>
#include <QString>

#include <optional>

namespace wavelorn {

using PodcastShowList = PagedListController<Podcast>;
using PodcastEpisodeList = PagedListController<PodcastEpisode>;
using EpisodeProgressMap = QMap<QString, EpisodeProgress>;

namespace podcasts {
constexpr int showsPageSize = 50;
constexpr int episodesPageSize = 50;
} // namespace podcasts

// Kept alive for the run; starts as data with an empty list.
extern const NotifierProvider<SubscriptionsNotifier> subscriptionsProvider;

// The catalogue's shows, keyed by the query text ("" for all).
extern const Family<NotifierProvider<PodcastShowList>, QString> podcastShowsProvider;
// A show's episodes, keyed by its show_id.
extern const Family<NotifierProvider<PodcastEpisodeList>, QString> podcastEpisodesProvider;
// Empty on failure: the chips are then left out.
extern const FutureProvider<QList<PodcastCategory>> podcastCategoriesProvider;
// The chosen chart category; none for all.
extern const StateProvider<std::optional<QString>> trendingCategoryProvider;
// The charts of the chosen category; empty on failure.
extern const FutureProvider<QList<Podcast>> podcastTrendingProvider;
// The podcast search text, trimmed.
extern const StateProvider<QString> podcastSearchProvider;
// The wider podcast index's shows for the search text; nothing is asked below 3 characters.
// Empty on failure.
extern const FutureProvider<QList<Podcast>> podcastDiscoverProvider;
// A feed as the service reads it, keyed by its address; failures are its error.
extern const Family<FutureProvider<PodcastPreview>, QString> podcastPreviewProvider;
// The listener's progress in a show's episodes by episode_id, keyed by show_id; empty when
// signed out.
extern const Family<FutureProvider<EpisodeProgressMap>, QString> episodeProgressProvider;

// Starts every catalogue list over (after a show was added or imported).
void invalidatePodcastShows(Registry &registry);

} // namespace wavelorn
