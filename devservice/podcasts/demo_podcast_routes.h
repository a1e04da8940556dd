#pragma once

namespace wavelorn::devservice {

class EpisodeAudioCache;
class PodcastOrigin;
class Router;
struct DemoPodcasts;

// The demo shows under /demo/podcasts/: every show's feed.xml, art.png and a small page, each
// episode's audio ({n}.mp3 or {n}.m4a, with byte ranges) and transcripts ({n}.vtt, .srt, .json),
// and all.opml listing every demo feed.
void addDemoPodcastRoutes(Router &router, const DemoPodcasts &demo, EpisodeAudioCache &audio, const PodcastOrigin &origin);

} // namespace wavelorn::devservice
