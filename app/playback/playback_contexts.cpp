/*
 * Remembers the list an item was started from and works out where a skip leads. Each setter clears
 * all three lists before storing its own, so at most one is filled at a time. An item that is
 * absent from its context leaves everything empty, and skipping is then unavailable.
 */
#include "playback/playback_contexts.h"

namespace wavelorn {

namespace {

// Duplicates resolve to the first match; an empty list gives -1.
template<typename T, typename Same>
int firstContextMatch(const QList<T> &list, Same same)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (same(list.at(i)))
            return int(i);
    return -1;
}

// The remainder of a negative number is negative in C++, hence the added n: index -1 of 5 gives
// (-1 + 5) % 5 = 4. The size must not be zero, which skipTarget() ensures by asking for at least
// two entries.
int wrappedContextIndex(int index, qsizetype size)
{
    const int n = int(size);
    return ((index % n) + n) % n;
}

} // namespace

void PlaybackContexts::clear()
{
    m_stations.clear();
    m_stationIndex = -1;
    m_episodes.clear();
    m_episodeIndex = -1;
    m_episodePodcast.reset();
    m_recordings.clear();
    m_recordingIndex = -1;
}

void PlaybackContexts::setStations(const RadioStation &station, const std::optional<QList<RadioStation>> &context)
{
    clear();
    if (!context)
        return;
    const int index = firstContextMatch(*context, [&](const RadioStation &s) { return s.stationuuid == station.stationuuid; });
    if (index < 0)
        return;
    m_stations = *context;
    m_stationIndex = index;
}

void PlaybackContexts::setEpisodes(const PodcastEpisode &episode, const Podcast &podcast,
                                   const std::optional<QList<PodcastEpisode>> &context)
{
    clear();
    if (!context)
        return;
    const int index =
        firstContextMatch(*context, [&](const PodcastEpisode &e) { return e.episode_id == episode.episode_id; });
    if (index < 0)
        return;
    m_episodes = *context;
    m_episodeIndex = index;
    m_episodePodcast = podcast;
}

void PlaybackContexts::setRecordings(const Recording &recording, const std::optional<QList<Recording>> &context)
{
    clear();
    if (!context)
        return;
    const int index = firstContextMatch(*context, [&](const Recording &r) { return r.id == recording.id; });
    if (index < 0)
        return;
    m_recordings = *context;
    m_recordingIndex = index;
}

bool PlaybackContexts::canSkip() const
{
    return m_stations.size() > 1 || m_episodes.size() > 1 || m_recordings.size() > 1;
}

// A positive step moves forward through stations but backward through episodes and recordings.
// With five entries, step 1 from station 4 wraps to 0, while step 1 from episode 0 wraps to 4. A
// single entry gives a default Step, as a skip would only land on itself.
PlaybackContexts::Step PlaybackContexts::skipTarget(int step) const
{
    if (m_stations.size() >= 2 && m_stationIndex >= 0)
        return {Kind::Station, wrappedContextIndex(m_stationIndex + step, m_stations.size())};
    if (m_episodes.size() > 1 && m_episodeIndex >= 0 && m_episodePodcast)
        return {Kind::Episode, wrappedContextIndex(m_episodeIndex - step, m_episodes.size())};
    if (m_recordings.size() > 1 && m_recordingIndex >= 0)
        return {Kind::Recording, wrappedContextIndex(m_recordingIndex - step, m_recordings.size())};
    return {};
}

} // namespace wavelorn
