#pragma once

#include "catalogue/radio_station.h"
#include "core/clock.h"
#include "playback/player_state.h"

#include <QObject>
#include <QQmlEngine>

namespace wavelorn {

// What is left of a sleep timer: "45s" under two minutes, "12m" under an hour, else "1h05".
QString formatSleepRemaining(Duration remaining);

// Texts and symbol choices of the playback controls, so that the screens only bind.
class PlaybackFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // "volume-off" at 0, "volume-down" below 0.5, else "volume-up".
    Q_INVOKABLE static QString volumeIcon(double volume);
    // What the mute button does now: "Mute", or "Unmute" at 0.
    Q_INVOKABLE static QString muteName(double volume);
    // 1 → "1×", 1.25 → "1.25×".
    Q_INVOKABLE static QString speedLabel(double speed);
    Q_INVOKABLE static QList<double> speeds();
    // "Back 30s", "Forward 10s".
    Q_INVOKABLE static QString skipTooltip(int seconds, bool forward);
    // The skip icons draw "30" in them; other jumps take a plain arrow and their number beside.
    Q_INVOKABLE static QString skipIcon(int seconds, bool forward);
    Q_INVOKABLE static QString skipText(int seconds);
    // The speed menu's entries as screen readers say them: "1.25 times"; the button that opens
    // it: "Playback speed, 1.25 times".
    Q_INVOKABLE static QString speedName(double speed);
    Q_INVOKABLE static QString speedControlName(double speed);
    // A station's play control by what it does: "Play {name}", "Stop {name}", "Loading {name}".
    Q_INVOKABLE static QString playControlName(int playControl, const QString &stationName);
    // The player bar's way to the full-screen view: "Now Playing: {name}".
    Q_INVOKABLE static QString openNowPlayingName(const QString &stationName);
    // The player bar's second line for a station: the stream title, else the country.
    Q_INVOKABLE static QString stationSubtitle(const wavelorn::RadioStation &station, const QString &streamTitle);
    // "{codec} · {bitrate} kbps", each part only when known; "" when neither is.
    Q_INVOKABLE static QString technicalLine(const wavelorn::RadioStation &station);

    // The loaded item as the player bar shows it: episode and show, station and stream title
    // (or country), recording title and subtitle.
    Q_INVOKABLE static QString itemTitle(const wavelorn::PlayerState &state);
    Q_INVOKABLE static QString itemSubtitle(const wavelorn::PlayerState &state);
    // The episode's image, else its show's; a station's favicon; "" for a recording.
    Q_INVOKABLE static QString itemArtwork(const wavelorn::PlayerState &state);
    // The full-screen view of the loaded item.
    Q_INVOKABLE static QString nowPlayingPage(const wavelorn::PlayerState &state);
    // "{station} · {codec} · {bitrate} kbps · {yyyy-MM-dd}", each part only when it says something.
    Q_INVOKABLE static QString recordingDetails(const wavelorn::PlayerState &state);
};

} // namespace wavelorn
