#pragma once

#include "playback/timeline/dvr_strip.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace wavelorn {

// The live-rewind strip's view model: from the player's live window to the strip's regions and
// handle, and from a drag on the strip back to a seek (the local engine through the playback
// controller, or a speaker seek request).
class DvrStripModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sonosDvrActive MEMBER m_sonosDvrActive WRITE setSonosDvrActive NOTIFY inputsChanged)
    Q_PROPERTY(int sonosDvrBackSec MEMBER m_sonosDvrBackSec WRITE setSonosDvrBackSec NOTIFY inputsChanged)
    Q_PROPERTY(int sonosDvrWindowSec MEMBER m_sonosDvrWindowSec WRITE setSonosDvrWindowSec NOTIFY inputsChanged)
    Q_PROPERTY(bool liveSeekable MEMBER m_liveSeekable WRITE setLiveSeekable NOTIFY inputsChanged)
    Q_PROPERTY(bool liveDvrAvailable MEMBER m_liveDvrAvailable WRITE setLiveDvrAvailable NOTIFY inputsChanged)
    Q_PROPERTY(qint64 positionMs MEMBER m_positionMs WRITE setPositionMs NOTIFY inputsChanged)
    Q_PROPERTY(qint64 durationMs MEMBER m_durationMs WRITE setDurationMs NOTIFY inputsChanged)
    Q_PROPERTY(QColor accentColor MEMBER m_accentColor WRITE setAccentColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor dividerColor MEMBER m_dividerColor WRITE setDividerColor NOTIFY inputsChanged)
    Q_PROPERTY(double span READ span CONSTANT)
    Q_PROPERTY(bool available READ available NOTIFY stripChanged)
    Q_PROPERTY(bool inert READ inert NOTIFY stripChanged)
    Q_PROPERTY(double behindSec READ behindSec NOTIFY stripChanged)
    Q_PROPERTY(double windowSec READ windowSec NOTIFY stripChanged)
    Q_PROPERTY(double handleTime READ handleTime NOTIFY stripChanged)
    Q_PROPERTY(QVariantList regions READ regions NOTIFY stripChanged)
    Q_PROPERTY(QVariantList markers READ markers NOTIFY stripChanged)
public:
    explicit DvrStripModel(QObject *parent = nullptr);

    void setSonosDvrActive(bool v);
    void setSonosDvrBackSec(int v);
    void setSonosDvrWindowSec(int v);
    void setLiveSeekable(bool v);
    void setLiveDvrAvailable(bool v);
    void setPositionMs(qint64 v);
    void setDurationMs(qint64 v);
    void setAccentColor(const QColor &c);
    void setDividerColor(const QColor &c);

    double span() const { return kDvrSpanSec; }
    // There is a strip at all: speaker rewind or a seekable live source.
    bool available() const { return m_strip.source != DvrStrip::Source::None; }
    bool inert() const { return m_strip.inert; }
    double behindSec() const { return m_strip.shownBehind; }
    double windowSec() const { return m_strip.shownWindow; }
    // Follows the finger while dragging, else the player.
    double handleTime() const;
    QVariantList regions() const;
    QVariantList markers() const;
    const DvrStrip &strip() const { return m_strip; }

    // The handle is being dragged to v (strip time): show it there until released.
    Q_INVOKABLE void dragTo(double v);
    Q_INVOKABLE void cancelDrag();
    // Seeks to the point v of the strip (round(600 − v) s behind live, within the window).
    Q_INVOKABLE void seekTo(double v);

Q_SIGNALS:
    void inputsChanged();
    void stripChanged();
    // Local playback: the position (ms) the controller is asked to seek to.
    void localSeekRequested(qint64 positionMs);
    // Speaker rewind: the seconds back to ask the speaker for.
    void sonosSeekRequested(int seconds);

private:
    void recompute();
    void seekPlayer(qint64 positionMs);
    template<typename T> void assign(T &field, const T &value);

    bool m_sonosDvrActive = false;
    int m_sonosDvrBackSec = 0;
    int m_sonosDvrWindowSec = 0;
    bool m_liveSeekable = false;
    bool m_liveDvrAvailable = false;
    qint64 m_positionMs = -1;
    qint64 m_durationMs = -1;
    QColor m_accentColor { Qt::darkBlue };
    QColor m_dividerColor { Qt::lightGray };
    DvrStrip m_strip;
    std::optional<double> m_dragTime;
};

} // namespace wavelorn
