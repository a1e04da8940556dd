#pragma once

namespace wavelorn::devservice {

class Router;
struct PodcastContext;

// The signed-in listener's podcasts (401 without a valid token): subscriptions, feeds added by
// address or from an OPML list, and where they are in each episode.
void addPodcastLibraryRoutes(Router &router, const PodcastContext &context);

} // namespace wavelorn::devservice
