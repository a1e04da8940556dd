#pragma once

#include "catalogue/radio_station.h"
#include "podcast/podcast.h"
#include "recording/recording.h"

#include <QList>

#include <optional>

namespace wavelorn {

// The list an item was started from, for previous and next. Only one kind is kept at a time:
// starting any item clears all three.
class PlaybackContexts
{
public:
    enum class Kind { None, Station, Episode, Recording };
    struct Step
    {
        Kind kind = Kind::None;
        int index = -1;
    };

    void clear();
    // Each keeps the list only when it holds the item (by identity), at its first match.
    void setStations(const RadioStation &station, const std::optional<QList<RadioStation>> &context);
    void setEpisodes(const PodcastEpisode &episode, const Podcast &podcast,
                     const std::optional<QList<PodcastEpisode>> &context);
    void setRecordings(const Recording &recording, const std::optional<QList<Recording>> &context);

    bool canSkip() const;
    // step +1 is "next", -1 "previous". Stations move forward through their list; episodes and
    // recordings are listed newest first, so "next" moves one place towards the start. Both wrap.
    Step skipTarget(int step) const;

    const QList<RadioStation> &stations() const { return m_stations; }
    int stationIndex() const { return m_stationIndex; }
    const QList<PodcastEpisode> &episodes() const { return m_episodes; }
    const std::optional<Podcast> &episodePodcast() const { return m_episodePodcast; }
    const QList<Recording> &recordings() const { return m_recordings; }

private:
    QList<RadioStation> m_stations;
    int m_stationIndex = -1;
    QList<PodcastEpisode> m_episodes;
    int m_episodeIndex = -1;
    std::optional<Podcast> m_episodePodcast;
    QList<Recording> m_recordings;
    int m_recordingIndex = -1;
};

} // namespace wavelorn
