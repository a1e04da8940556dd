/*
 * Presents the player's sleep timer state as display text and forwards the user's choices to the
 * player. It keeps no copy of the timer: getters read the player's state on each call, and
 * changed() tells bindings to read again. That signal comes from player state changes and, while
 * ticking is set and an end time exists, from a one-second ticker. Until bind() finds a player,
 * getters report nothing set and actions do nothing.
 */
#include "playback/sleep_timer_model.h"

#include "core/core_providers.h"
#include "core/errors.h"
#include "core/logging.h"
#include "playback/audio_notifier.h"
#include "playback/playback_format.h"

namespace wavelorn {

SleepTimerModel::SleepTimerModel(QObject *parent) : RegistryBound(parent) {}

SleepTimerModel::~SleepTimerModel() = default;

void SleepTimerModel::bind(Registry &registry)
{
    // Set before the player, so a non-null m_player implies a scheduler; remainingText() relies on
    // this when it reads the clock.
    m_scheduler = registry.read(schedulerProvider).get();
    try {
        m_player = registry.read(audioPlayerProvider.notifier());
    } catch (...) {
        // No playback on this platform: nothing to time.
        qCDebug(lcPlayback).noquote() << "no sleep timer:" << errorText(std::current_exception());
        return;
    }
    connect(m_player, &AudioNotifier::stateChanged, this, [this]() {
        updateTicker();
        Q_EMIT changed();
    });
    // Ticking may have been set before binding, and a timer may already be running, so neither
    // would trigger a start here.
    updateTicker();
    Q_EMIT changed();
}

void SleepTimerModel::setTicking(bool ticking)
{
    if (ticking == m_ticking)
        return;
    m_ticking = ticking;
    updateTicker();
    Q_EMIT tickingChanged();
}

void SleepTimerModel::updateTicker()
{
    if (!m_scheduler || !m_ticking || !timerRunning()) {
        m_ticker.cancel();
        return;
    }
    // An active ticker is left alone, so frequent state changes cannot keep restarting its second
    // and delay the countdown.
    if (!m_ticker.isActive())
        m_ticker = Timer::periodic(*m_scheduler, 1s, this, [this]() { Q_EMIT changed(); });
}

bool SleepTimerModel::timerRunning() const
{
    return m_player && m_player->state().sleepTimerEndsAt.has_value();
}

bool SleepTimerModel::atEndOfEpisode() const
{
    return m_player && m_player->state().sleepAtEndOfEpisode;
}

bool SleepTimerModel::episodeLoaded() const
{
    return m_player && m_player->state().episode.has_value();
}

QString SleepTimerModel::remainingText() const
{
    // A timed end wins over end of episode if both are set. With the end 90 s ahead, msecsTo
    // yields 90000; past the end it is negative.
    if (timerRunning())
        return formatSleepRemaining(Duration(m_scheduler->clock().now().msecsTo(*m_player->state().sleepTimerEndsAt)));
    return atEndOfEpisode() ? QStringLiteral("ep") : QString();
}

QString SleepTimerModel::heading() const
{
    if (timerRunning())
        return tr("Sleep in %1").arg(remainingText());
    if (atEndOfEpisode())
        return tr("Sleeping after this episode");
    return tr("Sleep timer");
}

QString SleepTimerModel::choiceLabel(int minutes)
{
    return tr("%1 minutes").arg(minutes);
}

void SleepTimerModel::choose(int minutes)
{
    if (m_player)
        m_player->setSleepTimer(std::chrono::minutes(minutes));
}

void SleepTimerModel::extend()
{
    if (m_player)
        m_player->extendSleepTimer();
}

void SleepTimerModel::cancel()
{
    if (m_player)
        m_player->cancelSleepTimer();
}

void SleepTimerModel::endOfEpisode()
{
    if (m_player)
        m_player->setSleepAtEndOfEpisode();
}

} // namespace wavelorn
