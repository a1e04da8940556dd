/*
 * Bundles references to the podcast stores and services so that routes take one argument. The
 * classes are only declared here, so a source file that uses a member includes that class's header
 * itself.
 */
#pragma once

#include <string>

namespace wavelorn::devservice {

class NowPlayingStore;
class PodcastCatalogueStore;
class PodcastDirectory;
class PodcastFeedImport;
class PodcastFetcher;
class PodcastOrigin;
class PodcastPositionsStore;
class PodcastSubscriptionsStore;
class ServiceClock;
class TokenService;

// What the podcast routes work with; everything named here outlives the router.
struct PodcastContext
{
    PodcastCatalogueStore &catalogue;
    PodcastSubscriptionsStore &subscriptions;
    PodcastPositionsStore &positions;
    NowPlayingStore &nowPlaying;
    const PodcastDirectory &directory;
    const PodcastFeedImport &feeds;
    const PodcastFetcher &fetcher;
    const PodcastOrigin &origin;
    TokenService &tokens;
    const ServiceClock &clock;
    // Held by value, unlike the references above.
    std::string adminToken;
};

} // namespace wavelorn::devservice
