/*
 * Turns a recording's length, its two trim edges and an optional playhead time into coloured
 * regions and markers, and turns drags on those markers back into signals. drag() and release()
 * leave the fields alone: they clamp the time and emit, and the picture moves once a setter
 * receives the new value. A marker is known only by its index, so markers() and roleAt() must
 * agree on the order.
 */
#include "playback/timeline/trim_range_model.h"

#include <algorithm>
#include <cmath>

namespace wavelorn {

namespace {

// Clamps without asserting when the bounds cross (a trim end before its start while editing).
double bound(double low, double v, double high)
{
    // The low bound wins when the two cross: bound(5, 7, 3) takes min(7, 3) = 3, then max(5, 3) =
    // 5.
    return std::max(low, std::min(v, high));
}

QVariantMap region(double start, double end, const QColor &color)
{
    return { { QStringLiteral("start"), start }, { QStringLiteral("end"), end }, { QStringLiteral("color"), color } };
}

QVariantMap marker(double time, const QString &style, const QColor &color)
{
    return { { QStringLiteral("time"), time }, { QStringLiteral("style"), style }, { QStringLiteral("color"), color },
        { QStringLiteral("draggable"), true } };
}

} // namespace

void TrimRangeModel::assign(double &field, double v)
{
    // NaN is not equal to itself, so without the second test storing NaN again would emit
    // changed() each time.
    if (field == v || (std::isnan(field) && std::isnan(v)))
        return;
    field = v;
    Q_EMIT changed();
}

void TrimRangeModel::setTrimStart(double v)
{
    assign(m_trimStart, v);
}
void TrimRangeModel::setTrimEnd(double v)
{
    assign(m_trimEnd, v);
}
void TrimRangeModel::setTotalLength(double v)
{
    assign(m_total, v);
}
void TrimRangeModel::setPosition(double v)
{
    // NaN is stored as -1, which hasPosition() reads as no playhead.
    assign(m_position, std::isnan(v) ? -1.0 : v);
}

void TrimRangeModel::setTrimColor(const QColor &c)
{
    if (m_trimColor == c)
        return;
    m_trimColor = c;
    Q_EMIT changed();
}

void TrimRangeModel::setPlayheadColor(const QColor &c)
{
    if (m_playheadColor == c)
        return;
    m_playheadColor = c;
    Q_EMIT changed();
}

QVariantList TrimRangeModel::regions() const
{
    QColor cut = m_trimColor;
    cut.setAlpha(70);
    // With a trim of 10..50 in a length of 60, the faint parts are 0..10 and 50..60 and the full
    // colour covers 10..50.
    return { region(0, m_trimStart, cut), region(m_trimEnd, m_total, cut),
        region(m_trimStart, m_trimEnd, m_trimColor) };
}

QVariantList TrimRangeModel::markers() const
{
    QVariantList list;
    if (hasPosition())
        list << marker(m_position, QStringLiteral("playhead"), m_playheadColor);
    list << marker(m_trimStart, QStringLiteral("handle"), m_trimColor);
    list << marker(m_trimEnd, QStringLiteral("handle"), m_trimColor);
    return list;
}

TrimRangeModel::Role TrimRangeModel::roleAt(int index) const
{
    // The playhead shifts the handles by one: they sit at 1 and 2 with it, at 0 and 1 without.
    const int first = hasPosition() ? 1 : 0;
    if (hasPosition() && index == 0)
        return Role::Playhead;
    if (index == first)
        return Role::StartHandle;
    if (index == first + 1)
        return Role::EndHandle;
    return Role::None;
}

void TrimRangeModel::drag(int index, double t)
{
    switch (roleAt(index)) {
    case Role::Playhead:
        Q_EMIT scrubbed(clampPlayhead(t, m_total));
        break;
    case Role::StartHandle:
        // The untouched edge goes along, so the receiver gets a whole range. With the end at 50,
        // dragging the start to 60 requests (50, 50).
        Q_EMIT trimChangeRequested(clampTrimStart(t, m_trimEnd), m_trimEnd);
        break;
    case Role::EndHandle:
        Q_EMIT trimChangeRequested(m_trimStart, clampTrimEnd(t, m_trimStart, m_total));
        break;
    case Role::None:
        break;
    }
}

// Letting go matters for the playhead alone; a handle has already requested its range during the
// drag.
void TrimRangeModel::release(int index, double t)
{
    if (roleAt(index) == Role::Playhead)
        Q_EMIT scrubEnded(clampPlayhead(t, m_total));
}

double TrimRangeModel::clampTrimStart(double t, double trimEnd)
{
    return bound(0, t, trimEnd);
}

double TrimRangeModel::clampTrimEnd(double t, double trimStart, double total)
{
    return bound(trimStart, t, total);
}

double TrimRangeModel::clampPlayhead(double t, double total)
{
    return bound(0, t, total);
}

} // namespace wavelorn
