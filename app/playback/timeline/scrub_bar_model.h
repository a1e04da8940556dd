#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <algorithm>

namespace wavelorn {

// The scrub bar of on-demand items: a timeline of 0..duration with the played part in the accent
// colour and a handle at the (smooth) playhead; seeking only once the duration is known.
class ScrubBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The player's report, for the position text (negative: unknown).
    Q_PROPERTY(qint64 positionMs READ positionMs WRITE setPositionMs NOTIFY changed)
    // The smooth playhead's position, for the drawing (negative: unknown).
    Q_PROPERTY(qint64 playheadMs READ playheadMs WRITE setPlayheadMs NOTIFY changed)
    Q_PROPERTY(qint64 durationMs READ durationMs WRITE setDurationMs NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY changed)
    Q_PROPERTY(qint64 positionLabelMs READ positionLabelMs NOTIFY changed)
    Q_PROPERTY(double durationSec READ durationSec NOTIFY changed)
    Q_PROPERTY(double end READ end NOTIFY changed)
    Q_PROPERTY(double playheadSec READ playheadSec NOTIFY changed)
    Q_PROPERTY(bool seekable READ seekable NOTIFY changed)
    Q_PROPERTY(QVariantList regions READ regions NOTIFY changed)
    Q_PROPERTY(QVariantList markers READ markers NOTIFY changed)
public:
    using QObject::QObject;

    qint64 positionMs() const { return m_positionMs; }
    void setPositionMs(qint64 v);
    qint64 playheadMs() const { return m_playheadMs; }
    void setPlayheadMs(qint64 v);
    qint64 durationMs() const { return m_durationMs; }
    void setDurationMs(qint64 v);
    QColor accentColor() const { return m_accentColor; }
    void setAccentColor(const QColor &c);

    // 0 while the position is unknown.
    qint64 positionLabelMs() const { return std::max<qint64>(m_positionMs, 0); }
    // The duration in seconds once it is at least 1 ms, else 0.
    double durationSec() const { return m_durationMs >= 1 ? double(m_durationMs) / 1000.0 : 0.0; }
    // The timeline's end: the duration, or 1 while there is none.
    double end() const { return durationSec() > 0 ? durationSec() : 1.0; }
    // The playhead within 0..duration.
    double playheadSec() const;
    bool seekable() const { return durationSec() > 0; }
    QVariantList regions() const;
    QVariantList markers() const;

    // A time on the bar (s) as the position to seek to (whole ms).
    Q_INVOKABLE static qint64 seekPositionMs(double seconds);

Q_SIGNALS:
    void changed();

private:
    qint64 m_positionMs = -1;
    qint64 m_playheadMs = -1;
    qint64 m_durationMs = -1;
    QColor m_accentColor { Qt::darkBlue };
};

} // namespace wavelorn
