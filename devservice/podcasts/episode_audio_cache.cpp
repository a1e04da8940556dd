/*
 * Makes episode audio on first request and keeps it on disk. fileFor returns an existing file at
 * once; otherwise, under m_mutex, it joins the Flight already making that file or starts one. make
 * then encodes into a partial file and renames it, so an unfinished file never carries the final
 * name. Waiting requests share the outcome, be it the path or the error.
 */
#include "podcasts/episode_audio_cache.h"

#include "core/log.h"
#include "core/secrets.h"
#include "core/shutdown_signal.h"
#include "http/api_error.h"
#include "podcasts/demo_script.h"
#include "podcasts/episode_audio_encoder.h"
#include "podcasts/podcast_voice_synth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wavelorn::devservice {

namespace {

// Part of every file name: files of an older way of making them are never served.
constexpr int kEpisodeAudioVersion = 1;

// The hash covers what the key lists, not the script itself. A change to phrase timing or sound
// therefore needs a new kEpisodeAudioVersion, or stored files would go on being served beside
// transcripts that no longer match.
std::string episodeAudioName(const DemoShow &show, const DemoEpisode &episode)
{
    const std::string key = std::to_string(kEpisodeAudioVersion) + ':' + std::to_string(episode.seed) + ':'
        + std::to_string(episode.seconds) + ':' + demoAudioExtension(episode.format);
    return show.slug + '-' + std::to_string(episode.number) + '-' + sha256Hex(key).substr(0, 12) + '.'
        + demoAudioExtension(episode.format);
}

bool episodeFileExists(const std::string &path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

} // namespace

EpisodeAudioCache::EpisodeAudioCache(std::string folder, const ShutdownSignal &shutdown)
    : m_folder(std::move(folder)), m_shutdown(shutdown)
{
    // mkpath(".") creates the folder itself along with missing parents. The clean-up takes every
    // partial file for a leftover, so no second process may be encoding into this folder.
    QDir dir(QString::fromStdString(m_folder));
    dir.mkpath(QStringLiteral("."));
    // Halves of files a stopped run was making.
    for (const QString &name : dir.entryList({QStringLiteral("*.part-*")}, QDir::Files))
        dir.remove(name);
}

std::string EpisodeAudioCache::fileFor(const DemoShow &show, const DemoEpisode &episode)
{
    const std::string name = episodeAudioName(show, episode);
    const std::string path = m_folder + '/' + name;
    if (episodeFileExists(path))
        return path;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Shared, because the maker removes the flight from the map before the waiting requests have
    // read its result.
    std::shared_ptr<Flight> flight;
    if (const auto it = m_flights.find(name); it != m_flights.end()) {
        flight = it->second;
        // m_landed serves all flights, so a wake-up may concern another file; the predicate checks
        // this one.
        m_landed.wait(lock, [&] { return flight->done; });
    } else {
        // Another request may have finished it between the look above and the lock.
        if (episodeFileExists(path))
            return path;
        flight = std::make_shared<Flight>();
        m_flights.emplace(name, flight);
        // Encoding runs without the lock, so other episodes can be looked up and made in the
        // meantime.
        lock.unlock();
        std::string error;
        make(show, episode, path, error);
        lock.lock();
        flight->done = true;
        flight->error = error;
        // Removed after a failure too, so an error is not remembered and the next request tries
        // again.
        m_flights.erase(name);
        m_landed.notify_all();
    }
    // A failure while the service is stopping is reported as 503, a passing condition, instead of
    // as a fault of the episode.
    if (!flight->error.empty()) {
        if (m_shutdown.isSet())
            throw ApiError(503, "the service is stopping");
        throw ApiError(500, "the episode's audio could not be made: " + flight->error);
    }
    return path;
}

// fileFor ignores the returned bool and goes by error, so each failure has to leave a message
// there. That is why an encoder failing silently is given one.
bool EpisodeAudioCache::make(const DemoShow &show, const DemoEpisode &episode, const std::string &path,
                             std::string &error)
{
    // Lies beside the final file, so the rename stays within one folder, and matches the pattern
    // the constructor clears away.
    const std::string partial = path + ".part-" + randomToken(6);
    PodcastVoiceSynth synth(demoScript(show, episode), episode.seconds, episode.seed);
    const bool encoded = encodeEpisodeAudio(synth, episode.format, partial, m_shutdown, error);
    if (!encoded && error.empty())
        error = "the encoder failed";
    if (encoded && !QFile::rename(QString::fromStdString(partial), QString::fromStdString(path)))
        error = "cannot store " + path;
    if (!error.empty()) {
        QFile::remove(QString::fromStdString(partial));
        logLine("podcast audio " + show.slug + '/' + std::to_string(episode.number) + " failed: " + error);
        return false;
    }
    logLine("podcast audio made: " + show.slug + '/' + std::to_string(episode.number) + '.'
            + demoAudioExtension(episode.format) + " (" + std::to_string(episode.seconds) + " s)");
    return true;
}

} // namespace wavelorn::devservice
