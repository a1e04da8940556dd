/*
 * Builds the podcast stores, importer and audio cache into one object, prepares their tables and
 * hands the parts to the route modules.
 */
#include "podcasts/podcast_service.h"

#include "podcasts/demo_podcast_routes.h"
#include "podcasts/now_playing_routes.h"
#include "podcasts/podcast_catalogue_routes.h"
#include "podcasts/podcast_context.h"
#include "podcasts/podcast_library_routes.h"

namespace wavelorn::devservice {

// Members are initialised in the order the class declares them, and later ones are built from
// earlier ones: the origin before the policy, the policy before the fetcher, the fetcher before
// the importer. Keep that order when adding a member, and read m_settings here, since the
// parameter has been moved from.
PodcastService::PodcastService(Database &db, const ServiceClock &clock, TokenService &tokens, const ShutdownSignal &shutdown,
                               PodcastSettings settings)
    : m_settings(std::move(settings)), m_clock(clock), m_tokens(tokens), m_demo(DemoPodcasts::load()),
      m_origin(m_settings.serviceUrl), m_catalogue(db), m_subscriptions(db), m_positions(db), m_nowPlaying(db),
      m_directory(m_demo, m_origin), m_policy(m_origin, m_settings.allowedHosts), m_fetcher(m_policy, clock),
      m_feeds(m_fetcher, m_catalogue, m_directory, m_origin), m_audio(m_settings.audioFolder, shutdown)
{
    // The tables have to exist before seedCatalogue() uses the catalogue.
    m_catalogue.createSchema();
    m_subscriptions.createSchema();
    m_positions.createSchema();
    m_nowPlaying.createSchema();
    m_directory.seedCatalogue(m_catalogue);
}

void PodcastService::addRoutes(Router &router)
{
    const PodcastContext context{m_catalogue, m_subscriptions, m_positions, m_nowPlaying, m_directory, m_feeds,
                                 m_fetcher,   m_origin,        m_tokens,    m_clock,      m_settings.adminToken};
    addPodcastCatalogueRoutes(router, context);
    addPodcastLibraryRoutes(router, context);
    addNowPlayingRoutes(router, context);
    addDemoPodcastRoutes(router, m_demo, m_audio, m_origin);
}

void PodcastService::forgetListener(const std::string &owner)
{
    m_subscriptions.removeAll(owner);
    m_positions.removeAll(owner);
    m_nowPlaying.clear(owner);
}

} // namespace wavelorn::devservice
