#pragma once

#include "catalogue/radio_station.h"
#include "core/clock.h"
#include "podcast/podcast.h"
#include "recording/recording.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace wavelorn {

// What plays and how: the one published state of the playback controller. Immutable; every
// change is a new value.
class PlayerState
{
    Q_GADGET
    Q_PROPERTY(PlayStatus status MEMBER status CONSTANT)
    Q_PROPERTY(bool hasStation READ hasStation CONSTANT)
    Q_PROPERTY(wavelorn::RadioStation station READ stationOrEmpty CONSTANT)
    Q_PROPERTY(bool hasEpisode READ hasEpisode CONSTANT)
    Q_PROPERTY(wavelorn::PodcastEpisode episode READ episodeOrEmpty CONSTANT)
    Q_PROPERTY(wavelorn::Podcast podcast READ podcastOrEmpty CONSTANT)
    Q_PROPERTY(bool hasRecording READ hasRecording CONSTANT)
    Q_PROPERTY(QString recordingId READ recordingId CONSTANT)
    Q_PROPERTY(bool hasItem READ hasItem CONSTANT)
    Q_PROPERTY(bool onDemand READ onDemand CONSTANT)
    Q_PROPERTY(double volume MEMBER volume CONSTANT)
    Q_PROPERTY(double speed MEMBER speed CONSTANT)
    Q_PROPERTY(QString streamTitle READ streamTitleText CONSTANT)
    Q_PROPERTY(QString errorNotice READ errorNoticeText CONSTANT)
    Q_PROPERTY(QString takeoverNotice READ takeoverNoticeText CONSTANT)
    Q_PROPERTY(qint64 positionMs READ positionMs CONSTANT)
    Q_PROPERTY(qint64 durationMs READ durationMs CONSTANT)
    Q_PROPERTY(bool liveSeekable MEMBER liveSeekable CONSTANT)
    Q_PROPERTY(bool liveDvrAvailable READ liveDvrAvailable CONSTANT)
    Q_PROPERTY(bool sonosDvrActive MEMBER sonosDvrActive CONSTANT)
    Q_PROPERTY(bool rewindShown READ rewindShown CONSTANT)
    Q_PROPERTY(bool rewindAvailable READ rewindAvailable CONSTANT)
    Q_PROPERTY(int sonosDvrBackSec MEMBER sonosDvrBackSec CONSTANT)
    Q_PROPERTY(int sonosDvrWindowSec MEMBER sonosDvrWindowSec CONSTANT)
public:
    enum class PlayStatus { Stopped, Loading, Playing, Paused };
    Q_ENUM(PlayStatus)

    // At most one of station, recording and episode; podcast goes with episode, recordingUrl
    // with recording.
    std::optional<RadioStation> station;
    std::optional<Recording> recording;
    std::optional<QString> recordingUrl;
    std::optional<PodcastEpisode> episode;
    std::optional<Podcast> podcast;
    PlayStatus status = PlayStatus::Stopped;
    double volume = 0.33;
    double speed = 1.0;
    std::optional<QString> streamTitle;
    std::optional<Duration> position;
    std::optional<Duration> duration;
    std::optional<QString> takeoverNotice;
    std::optional<QString> errorNotice;
    bool liveSeekable = false;
    bool sonosDvrActive = false;
    int sonosDvrBackSec = 0;
    int sonosDvrWindowSec = 0;
    std::optional<QDateTime> sleepTimerEndsAt;
    bool sleepAtEndOfEpisode = false;

    // The fields a copy may replace; what is not given keeps its value. The clear flags win
    // over given values.
    struct Changes
    {
        // An empty optional means keep, so a copy cannot unset the title, position or duration.
        // The station has no entry here: a copy retains the one it came from.
        std::optional<PlayStatus> status;
        std::optional<double> volume;
        std::optional<double> speed;
        std::optional<QString> streamTitle;
        std::optional<Duration> position;
        std::optional<Duration> duration;
        std::optional<QString> errorNotice;
        std::optional<bool> liveSeekable;
        std::optional<bool> sonosDvrActive;
        std::optional<int> sonosDvrBackSec;
        std::optional<int> sonosDvrWindowSec;
        std::optional<QDateTime> sleepTimerEndsAt;
        std::optional<bool> sleepAtEndOfEpisode;
        bool clearErrorNotice = false;
        bool clearTakeoverNotice = false;
        bool clearSleepTimer = false;
    };
    PlayerState copyWith(const Changes &changes) const;

    bool hasStation() const { return station.has_value(); }
    RadioStation stationOrEmpty() const { return station.value_or(RadioStation()); }
    bool hasEpisode() const { return episode.has_value(); }
    PodcastEpisode episodeOrEmpty() const { return episode.value_or(PodcastEpisode()); }
    Podcast podcastOrEmpty() const { return podcast.value_or(Podcast()); }
    bool hasRecording() const { return recording.has_value(); }
    QString recordingId() const { return recording ? recording->id : QString(); }
    bool hasItem() const { return station || recording || episode; }
    // An episode or a recording: seekable, with a length and a speed.
    bool onDemand() const { return recording || episode; }
    // Live radio: a station and nothing on demand.
    bool isLiveRadio() const { return station && !onDemand(); }
    QString streamTitleText() const { return streamTitle.value_or(QString()); }
    QString errorNoticeText() const { return errorNotice.value_or(QString()); }
    QString takeoverNoticeText() const { return takeoverNotice.value_or(QString()); }
    qint64 positionMs() const { return position ? position->count() : -1; }
    qint64 durationMs() const { return duration ? duration->count() : -1; }

    // Live rewind is offered for a live station with a window of at least 20 s.
    bool liveDvrAvailable() const;
    // The rewind strip and buttons: shown for a seekable live source, here or on a speaker;
    // usable once there is a window to go back into.
    bool rewindShown() const { return liveSeekable || sonosDvrActive; }
    bool rewindAvailable() const { return sonosDvrActive || liveDvrAvailable(); }

    // Compares the fields one by one; a field added later takes part by itself, provided its type
    // has an equality operator.
    friend bool operator==(const PlayerState &, const PlayerState &) = default;
};

using PlayStatus = PlayerState::PlayStatus;

} // namespace wavelorn

// Has to stand at global scope, because the macro specialises a Qt template there.
Q_DECLARE_METATYPE(wavelorn::PlayerState)
