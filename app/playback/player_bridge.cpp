/*
 * Passes calls from QML to the playback controller and its state back to QML. Reads fall back to
 * an empty state, false or an empty list when there is no controller, and operations then do
 * nothing. One change signal from the controller is forwarded for the exposed properties together,
 * so bindings refresh as a group. The jump arithmetic and the choice of play control are static
 * functions that depend only on their arguments.
 */
#include "playback/player_bridge.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/qml_registry.h"

namespace wavelorn {

PlayerBridge::PlayerBridge(AudioNotifier *player, QObject *parent) : QObject(parent), m_player(player)
{
    if (player)
        connect(player, &AudioNotifier::stateChanged, this, &PlayerBridge::stateChanged);
}

PlayerBridge *PlayerBridge::create(QQmlEngine *, QJSEngine *jsEngine)
{
    AudioNotifier *player = nullptr;
    try {
        player = requireRegistry(jsEngine).read(audioPlayerProvider.notifier());
    } catch (...) {
        // A failed lookup is logged and leaves the pointer null, so the screens still get a
        // working bridge, only without playback.
        qCWarning(lcPlayback).noquote() << QStringLiteral("no playback on screen: %1").arg(errorText(std::current_exception()));
    }
    return new PlayerBridge(player);
}

PlayerState PlayerBridge::state() const
{
    // The pointer is a QPointer and turns null when the controller is destroyed, so this check
    // also covers a controller that goes away later.
    return m_player ? m_player->state() : PlayerState();
}

bool PlayerBridge::canSkip() const
{
    return m_player && m_player->canSkip();
}

bool PlayerBridge::canSkipNext() const
{
    return m_player && m_player->canSkipNext();
}

bool PlayerBridge::canSkipPrevious() const
{
    return m_player && m_player->canSkipPrevious();
}

QVariantList PlayerBridge::stationContext() const
{
    return m_player ? RadioStation::toVariants(m_player->stationContext()) : QVariantList();
}

bool PlayerBridge::isCurrent(const QString &stationuuid) const
{
    // Binding a reference to a member of the returned temporary keeps that whole state alive until
    // the function ends. An empty id never matches, even against a station whose own id is empty.
    const auto &station = state().station;
    return station && !stationuuid.isEmpty() && station->stationuuid == stationuuid;
}

void PlayerBridge::play(const RadioStation &station, const QVariantList &context)
{
    if (!m_player)
        return;
    // An empty list from QML is passed on as no list at all, not as a list without entries.
    std::optional<QList<RadioStation>> list;
    if (!context.isEmpty())
        list = RadioStation::listFromVariants(context);
    m_player->play(station, list);
}

void PlayerBridge::pause()
{
    if (m_player)
        m_player->pause();
}

void PlayerBridge::resume()
{
    if (m_player)
        m_player->resume();
}

void PlayerBridge::togglePlayPause()
{
    if (m_player)
        m_player->togglePlayPause();
}

void PlayerBridge::stop()
{
    if (m_player)
        m_player->stop();
}

void PlayerBridge::setVolume(double volume)
{
    if (m_player)
        m_player->setVolume(volume);
}

void PlayerBridge::setSpeed(double speed)
{
    if (m_player)
        m_player->setSpeed(speed);
}

void PlayerBridge::toggleMute()
{
    // From 0.8 the first call gives 0 and the second 0.33.
    if (m_player)
        m_player->setVolume(state().volume > 0 ? 0.0 : 0.33);
}

void PlayerBridge::skipToNext()
{
    if (m_player)
        m_player->skipToNext();
}

void PlayerBridge::skipToPrevious()
{
    if (m_player)
        m_player->skipToPrevious();
}

void PlayerBridge::seek(qint64 positionMs)
{
    if (m_player)
        m_player->seek(std::chrono::milliseconds(positionMs));
}

void PlayerBridge::dvrNudge(int seconds)
{
    if (m_player)
        m_player->dvrNudge(seconds);
}

void PlayerBridge::sonosDvrSeek(int backSec)
{
    if (m_player)
        m_player->sonosDvrSeek(backSec);
}

qint64 PlayerBridge::seekByTarget(qint64 positionMs, qint64 durationMs, int seconds)
{
    // An unknown position arrives as -1 and counts as 0. The seconds are widened before
    // multiplying so that a large jump cannot overflow an int. From 5000 ms, a jump of -10 s gives
    // -5000 and is raised to 0.
    qint64 target = std::max<qint64>(0, std::max<qint64>(0, positionMs) + qint64(seconds) * 1000);
    // A negative duration means unknown and sets no upper limit. With 100000 ms known, 95000 plus
    // 10 s stops at 100000.
    if (durationMs >= 0)
        target = std::min(target, durationMs);
    return target;
}

void PlayerBridge::seekBy(int seconds)
{
    if (m_player)
        m_player->seek(std::chrono::milliseconds(seekByTarget(state().positionMs(), state().durationMs(), seconds)));
}

// A paused or stopped station shows Play, as does any station that is not the loaded one.
PlayerBridge::PlayControl PlayerBridge::playControl(const PlayerState &state, const QString &stationuuid)
{
    const bool current = state.station && state.station->stationuuid == stationuuid;
    if (current && state.status == PlayStatus::Playing)
        return PlayControl::Stop;
    if (current && state.status == PlayStatus::Loading)
        return PlayControl::Loading;
    return PlayControl::Play;
}

} // namespace wavelorn
