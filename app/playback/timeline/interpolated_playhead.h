#pragma once

#include "playback/timeline/playhead_interpolator.h"

#include <QElapsedTimer>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>

namespace wavelorn {

// The smooth playhead for screens: feed it the engine's reports, bind to displayPositionMs.
// Ticks about once a frame while playing, and not at all otherwise.
class InterpolatedPlayhead : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 positionMs READ positionMs WRITE setPositionMs NOTIFY positionMsChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(qint64 displayPositionMs READ displayPositionMs NOTIFY displayPositionMsChanged)
public:
    explicit InterpolatedPlayhead(QObject *parent = nullptr);

    // Negative: unknown.
    qint64 positionMs() const { return m_positionMs; }
    void setPositionMs(qint64 positionMs);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    // -1 when unknown.
    qint64 displayPositionMs() const { return m_display; }

Q_SIGNALS:
    void positionMsChanged();
    void playingChanged();
    void speedChanged();
    void displayPositionMsChanged();

private:
    void refresh();

    QElapsedTimer m_monotonic;
    PlayheadInterpolator m_interpolator;
    QTimer m_ticker;
    qint64 m_positionMs = -1;
    bool m_playing = false;
    double m_speed = 1.0;
    qint64 m_display = -1;
};

} // namespace wavelorn
