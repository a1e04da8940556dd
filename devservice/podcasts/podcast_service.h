#pragma once

#include "podcasts/demo_podcasts.h"
#include "podcasts/episode_audio_cache.h"
#include "podcasts/now_playing_store.h"
#include "podcasts/podcast_catalogue_store.h"
#include "podcasts/podcast_directory.h"
#include "podcasts/podcast_feed_import.h"
#include "podcasts/podcast_fetch_policy.h"
#include "podcasts/podcast_fetcher.h"
#include "podcasts/podcast_origin.h"
#include "podcasts/podcast_positions_store.h"
#include "podcasts/podcast_subscriptions_store.h"

#include <string>
#include <vector>

namespace wavelorn::devservice {

class Database;
class Router;
class ServiceClock;
class ShutdownSignal;
class TokenService;

struct PodcastSettings
{
    std::string serviceUrl;                // this service's origin; the demo feeds live there
    std::string audioFolder;               // where demo episodes' audio is kept once made
    std::vector<std::string> allowedHosts; // other hosts whose feeds may be fetched
    std::string adminToken;
};

// Everything of podcasts in one place: the demo shows and their files, the catalogue (seeded with
// the demo shows on the first start), the listeners' subscriptions, positions and now-playing
// records, and the routes.
class PodcastService
{
public:
    PodcastService(Database &db, const ServiceClock &clock, TokenService &tokens, const ShutdownSignal &shutdown,
                   PodcastSettings settings);

    void addRoutes(Router &router);
    // A deleted account takes its subscriptions, positions and now-playing record along.
    void forgetListener(const std::string &owner);

private:
    PodcastSettings m_settings;
    const ServiceClock &m_clock;
    TokenService &m_tokens;
    DemoPodcasts m_demo;
    PodcastOrigin m_origin;
    PodcastCatalogueStore m_catalogue;
    PodcastSubscriptionsStore m_subscriptions;
    PodcastPositionsStore m_positions;
    NowPlayingStore m_nowPlaying;
    PodcastDirectory m_directory;
    PodcastFetchPolicy m_policy;
    PodcastFetcher m_fetcher;
    PodcastFeedImport m_feeds;
    EpisodeAudioCache m_audio;
};

} // namespace wavelorn::devservice
