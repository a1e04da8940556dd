#pragma once

namespace wavelorn::devservice {

class Router;
struct PodcastContext;

// The catalogue and the directory, open to anyone: categories, charts, discovery, the shows and
// their episodes, and feeds or transcripts fetched for a caller (preview, transcript).
void addPodcastCatalogueRoutes(Router &router, const PodcastContext &context);

} // namespace wavelorn::devservice
