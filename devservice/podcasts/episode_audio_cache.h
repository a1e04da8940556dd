#pragma once

#include "podcasts/demo_podcasts.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace wavelorn::devservice {

class ShutdownSignal;

// The demo episodes' audio files, each made on its first request and kept in the data folder:
// an hour of audio costs a while to encode, and most episodes are never played. One request
// makes a file; others asking for it meanwhile wait for that one. A file appears under its
// name only once complete.
class EpisodeAudioCache
{
public:
    EpisodeAudioCache(std::string folder, const ShutdownSignal &shutdown);

    // The path of the episode's audio. Throws ApiError: 503 when the service stops first, 500
    // when it cannot be made.
    std::string fileFor(const DemoShow &show, const DemoEpisode &episode);

private:
    struct Flight
    {
        bool done = false;
        std::string error;
    };

    // Encodes into a file of its own, then moves it into place; false with a reason.
    bool make(const DemoShow &show, const DemoEpisode &episode, const std::string &path, std::string &error);

    std::string m_folder;
    const ShutdownSignal &m_shutdown;
    std::mutex m_mutex;
    std::condition_variable m_landed;
    std::map<std::string, std::shared_ptr<Flight>> m_flights;
};

} // namespace wavelorn::devservice
