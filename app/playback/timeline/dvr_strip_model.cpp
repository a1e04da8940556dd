/*
 * Keeps a computed DvrStrip in step with its inputs and turns a drag into a seek. The setters go
 * through assign(), which has recompute() rebuild the strip; regions() and markers() then describe
 * it to QML as maps. During a drag m_dragTime overrides the handle's place, until seekTo() or
 * cancelDrag() ends it or the strip turns inert. seekTo() signals a speaker seek, or signals a
 * local one and also passes it to the player.
 */
#include "playback/timeline/dvr_strip_model.h"

#include <QQmlEngine>

#include <algorithm>

namespace wavelorn {

DvrStripModel::DvrStripModel(QObject *parent) : QObject(parent)
{
    recompute();
}

// An unchanged value is dropped, so a repeated binding causes no signals. inputsChanged goes out
// while the former strip is still in place; stripChanged follows once it is rebuilt. Colours take
// this path as well, because regions() and markers() carry them.
template<typename T> void DvrStripModel::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT inputsChanged();
    recompute();
}

void DvrStripModel::setSonosDvrActive(bool v)
{
    assign(m_sonosDvrActive, v);
}
void DvrStripModel::setSonosDvrBackSec(int v)
{
    assign(m_sonosDvrBackSec, v);
}
void DvrStripModel::setSonosDvrWindowSec(int v)
{
    assign(m_sonosDvrWindowSec, v);
}
void DvrStripModel::setLiveSeekable(bool v)
{
    assign(m_liveSeekable, v);
}
void DvrStripModel::setLiveDvrAvailable(bool v)
{
    assign(m_liveDvrAvailable, v);
}
void DvrStripModel::setPositionMs(qint64 v)
{
    assign(m_positionMs, v);
}
void DvrStripModel::setDurationMs(qint64 v)
{
    assign(m_durationMs, v);
}
void DvrStripModel::setAccentColor(const QColor &c)
{
    assign(m_accentColor, c);
}
void DvrStripModel::setDividerColor(const QColor &c)
{
    assign(m_dividerColor, c);
}

void DvrStripModel::recompute()
{
    // Filled by position: the order must match DvrInputs, and two swapped neighbours of the same
    // type would still compile.
    m_strip = dvrStripFor({ m_sonosDvrActive, m_sonosDvrBackSec, m_sonosDvrWindowSec, m_liveSeekable,
        m_liveDvrAvailable, m_positionMs, m_durationMs });
    // A drag outlasts position reports, but not the loss of rewind, when markers() no longer
    // offers a handle.
    if (m_strip.inert)
        m_dragTime.reset();
    Q_EMIT stripChanged();
}

double DvrStripModel::handleTime() const
{
    // The drag time is stored as given and limited on reading, so the handle stays within a window
    // that changes during the drag.
    if (m_dragTime)
        return std::clamp(*m_dragTime, m_strip.regionStart(), kDvrSpanSec);
    return m_strip.handleTime();
}

QVariantList DvrStripModel::regions() const
{
    if (m_strip.source == DvrStrip::Source::None)
        return {};
    if (m_strip.inert)
        return { QVariantMap { { QStringLiteral("start"), 0.0 }, { QStringLiteral("end"), kDvrSpanSec },
            { QStringLiteral("color"), m_dividerColor } } };
    return { QVariantMap { { QStringLiteral("start"), m_strip.regionStart() }, { QStringLiteral("end"), kDvrSpanSec },
        { QStringLiteral("color"), m_accentColor } } };
}

QVariantList DvrStripModel::markers() const
{
    if (m_strip.source == DvrStrip::Source::None || m_strip.inert)
        return {};
    return { QVariantMap { { QStringLiteral("time"), handleTime() },
        { QStringLiteral("style"), QStringLiteral("handle") }, { QStringLiteral("color"), m_accentColor },
        { QStringLiteral("draggable"), true } } };
}

void DvrStripModel::dragTo(double v)
{
    if (m_strip.inert)
        return;
    m_dragTime = v;
    Q_EMIT stripChanged();
}

void DvrStripModel::cancelDrag()
{
    if (!m_dragTime)
        return;
    m_dragTime.reset();
    Q_EMIT stripChanged();
}

void DvrStripModel::seekTo(double v)
{
    // The drag ends even when no seek follows; the handle then shows the player's position again.
    m_dragTime.reset();
    Q_EMIT stripChanged();
    if (m_strip.inert)
        return;
    const auto seek = m_strip.seekFor(m_strip.behindForDrag(v));
    if (seek.source == DvrStrip::Source::Speaker) {
        Q_EMIT sonosSeekRequested(int(seek.value));
    } else if (seek.source == DvrStrip::Source::LocalHls) {
        Q_EMIT localSeekRequested(seek.value);
        seekPlayer(seek.value);
    }
}

void DvrStripModel::seekPlayer(qint64 positionMs)
{
    // Through the screens' Player singleton, like every other playback call of a screen.
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    // The id is negative when the type is not registered, and then no seek is made.
    const int type = qmlTypeId("Wavelorn.App", 1, 0, "Player");
    // The method is looked up by name and argument type at run time, so renaming seek() or
    // changing its qint64 breaks this call without a compile error.
    if (QObject *player = type >= 0 ? engine->singletonInstance<QObject *>(type) : nullptr)
        QMetaObject::invokeMethod(player, "seek", Q_ARG(qint64, positionMs));
}

} // namespace wavelorn
