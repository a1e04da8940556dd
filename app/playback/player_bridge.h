#pragma once

#include "playback/audio_notifier.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace wavelorn {

// What screens see of the playback controller: its state and its operations, fire-and-forget.
// One per QML engine; the controller itself belongs to the registry.
class PlayerBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Player)
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    QML_SINGLETON
    Q_PROPERTY(wavelorn::PlayerState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool hasStation READ hasStation NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool canSkip READ canSkip NOTIFY stateChanged)
    Q_PROPERTY(bool canSkipNext READ canSkipNext NOTIFY stateChanged)
    Q_PROPERTY(bool canSkipPrevious READ canSkipPrevious NOTIFY stateChanged)
    Q_PROPERTY(QVariantList stationContext READ stationContext NOTIFY stateChanged)
public:
    // Without a player (no audio engine on this platform) every call does nothing.
    explicit PlayerBridge(AudioNotifier *player, QObject *parent = nullptr);
    static PlayerBridge *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    PlayerState state() const;
    bool hasStation() const { return state().station.has_value(); }
    bool playing() const { return state().status == PlayerState::PlayStatus::Playing; }
    bool loading() const { return state().status == PlayerState::PlayStatus::Loading; }
    bool canSkip() const;
    bool canSkipNext() const;
    bool canSkipPrevious() const;
    QVariantList stationContext() const;

    // Whether this station is the one loaded (same stationuuid).
    Q_INVOKABLE bool isCurrent(const QString &stationuuid) const;
    // context: the list the station stands in (RadioStation values); empty for none.
    Q_INVOKABLE void play(const wavelorn::RadioStation &station, const QVariantList &context = {});
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setSpeed(double speed);
    // Mute goes to 0; from 0 back to 0.33 (the level before is not remembered).
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void skipToNext();
    Q_INVOKABLE void skipToPrevious();
    Q_INVOKABLE void seek(qint64 positionMs);
    Q_INVOKABLE void dvrNudge(int seconds);
    // Live rewind on a speaker: that many seconds behind live.
    Q_INVOKABLE void sonosDvrSeek(int backSec);
    // On-demand jumps: never before 0, never past the duration when it is known.
    Q_INVOKABLE void seekBy(int seconds);
    static qint64 seekByTarget(qint64 positionMs, qint64 durationMs, int seconds);
    // What a station's play control shows: stop while it plays, a spinner while it loads, else play.
    enum class PlayControl { Play, Loading, Stop };
    Q_ENUM(PlayControl)
    Q_INVOKABLE static wavelorn::PlayerBridge::PlayControl playControl(const wavelorn::PlayerState &state,
                                                                       const QString &stationuuid);

Q_SIGNALS:
    void stateChanged();

private:
    QPointer<AudioNotifier> m_player;
};

} // namespace wavelorn
