#pragma once

#include "catalogue/radio_station.h"

#include <QObject>
#include <QQmlEngine>

namespace wavelorn {

// Texts and symbol choices of the playback controls, so that the screens only bind.
class PlaybackFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // "audio-volume-muted" at 0, "audio-volume-low" below 0.5, else "audio-volume-high".
    Q_INVOKABLE static QString volumeIcon(double volume);
    // 1 → "1×", 1.25 → "1.25×".
    Q_INVOKABLE static QString speedLabel(double speed);
    Q_INVOKABLE static QList<double> speeds();
    // "Back 30s", "Forward 10s".
    Q_INVOKABLE static QString skipTooltip(int seconds, bool forward);
    // The stock symbols exist for 5, 10 and 30 s only.
    Q_INVOKABLE static bool hasStockSkipIcon(int seconds);
    // The player bar's second line for a station: the stream title, else the country.
    Q_INVOKABLE static QString stationSubtitle(const wavelorn::RadioStation &station, const QString &streamTitle);
    // "{codec} · {bitrate} kbps", each part only when known; "" when neither is.
    Q_INVOKABLE static QString technicalLine(const wavelorn::RadioStation &station);
};

} // namespace wavelorn
