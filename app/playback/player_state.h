/*
 * Holds the playback state as one comparable value, which C++ reads field by field and QML through
 * properties. Several fields are optional, meaning unknown or absent; for QML, getters turn them
 * into an empty string, an empty station or -1. copyWith() builds a changed state and leaves the
 * one it is called on as it was. The speaker rewind and sleep timer fields have no property, so
 * QML cannot read them from here.
 */
#pragma once

#include "catalogue/radio_station.h"
#include "core/clock.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace wavelorn {

// What plays and how: the one published state of the playback controller. Immutable; every
// change is a new value.
class PlayerState
{
    // The properties are CONSTANT because a gadget has no signals; a screen sees a change by
    // receiving a whole new value.
    Q_GADGET
    Q_PROPERTY(PlayStatus status MEMBER status CONSTANT)
    Q_PROPERTY(bool hasStation READ hasStation CONSTANT)
    Q_PROPERTY(wavelorn::RadioStation station READ stationOrEmpty CONSTANT)
    Q_PROPERTY(double volume MEMBER volume CONSTANT)
    Q_PROPERTY(double speed MEMBER speed CONSTANT)
    Q_PROPERTY(QString streamTitle READ streamTitleText CONSTANT)
    Q_PROPERTY(QString errorNotice READ errorNoticeText CONSTANT)
    Q_PROPERTY(QString takeoverNotice READ takeoverNoticeText CONSTANT)
    Q_PROPERTY(qint64 positionMs READ positionMs CONSTANT)
    Q_PROPERTY(qint64 durationMs READ durationMs CONSTANT)
    Q_PROPERTY(bool liveSeekable MEMBER liveSeekable CONSTANT)
    Q_PROPERTY(bool liveDvrAvailable READ liveDvrAvailable CONSTANT)
public:
    enum class PlayStatus { Stopped, Loading, Playing, Paused };
    Q_ENUM(PlayStatus)

    std::optional<RadioStation> station;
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
    QString streamTitleText() const { return streamTitle.value_or(QString()); }
    QString errorNoticeText() const { return errorNotice.value_or(QString()); }
    QString takeoverNoticeText() const { return takeoverNotice.value_or(QString()); }
    // The raw count goes out as milliseconds, so Duration has to tick in milliseconds. -1 keeps an
    // unknown position apart from the very start, 0.
    qint64 positionMs() const { return position ? position->count() : -1; }
    qint64 durationMs() const { return duration ? duration->count() : -1; }

    // Live rewind is offered for a live station with a window of at least 20 s.
    bool liveDvrAvailable() const;

    // Compares the fields one by one; a field added later takes part by itself, provided its type
    // has an equality operator.
    friend bool operator==(const PlayerState &, const PlayerState &) = default;
};

using PlayStatus = PlayerState::PlayStatus;

} // namespace wavelorn

// Has to stand at global scope, because the macro specialises a Qt template there.
Q_DECLARE_METATYPE(wavelorn::PlayerState)
