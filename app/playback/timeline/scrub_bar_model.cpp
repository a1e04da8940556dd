/*
 * Derives what a timeline draws from millisecond values and a colour. Each setter ignores an equal
 * value and otherwise emits the one shared signal, so all derived properties are read again
 * together.
 */
#include "playback/timeline/scrub_bar_model.h"

#include <algorithm>
#include <cmath>

namespace wavelorn {

void ScrubBarModel::setPositionMs(qint64 v)
{
    if (m_positionMs == v)
        return;
    m_positionMs = v;
    Q_EMIT changed();
}

void ScrubBarModel::setPlayheadMs(qint64 v)
{
    if (m_playheadMs == v)
        return;
    m_playheadMs = v;
    Q_EMIT changed();
}

void ScrubBarModel::setDurationMs(qint64 v)
{
    if (m_durationMs == v)
        return;
    m_durationMs = v;
    Q_EMIT changed();
}

void ScrubBarModel::setAccentColor(const QColor &c)
{
    if (m_accentColor == c)
        return;
    m_accentColor = c;
    Q_EMIT changed();
}

double ScrubBarModel::playheadSec() const
{
    // A negative playhead counts as 0 and one past the end stops at the duration. Without a
    // duration both limits are 0, so the result is 0.
    return std::clamp(double(std::max<qint64>(m_playheadMs, 0)) / 1000.0, 0.0, durationSec());
}

QVariantList ScrubBarModel::regions() const
{
    return { QVariantMap { { QStringLiteral("start"), 0.0 }, { QStringLiteral("end"), playheadSec() },
        { QStringLiteral("color"), m_accentColor } } };
}

QVariantList ScrubBarModel::markers() const
{
    return { QVariantMap { { QStringLiteral("time"), playheadSec() },
        { QStringLiteral("style"), QStringLiteral("handle") }, { QStringLiteral("color"), m_accentColor },
        { QStringLiteral("draggable"), false } } };
}

qint64 ScrubBarModel::seekPositionMs(double seconds)
{
    // Rounds to the nearest millisecond: 1.2346 s gives 1235.
    return std::llround(std::max(seconds, 0.0) * 1000.0);
}

} // namespace wavelorn
