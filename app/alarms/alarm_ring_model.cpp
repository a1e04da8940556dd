/*
 * Feeds the ring screen from three sources: the ringing alarm, the audio player and a periodic
 * clock. Binding subscribes to them and then fills in each text once, and later changes come
 * through the same three update methods. Snooze and Dismiss only pass the request to the alarms
 * notifier, which clears the ringing alarm.
 */
#include "alarms/alarm_ring_model.h"

#include "alarms/alarms_notifier.h"
#include "core/core_providers.h"
#include "platform/platform_providers.h"
#include "playback/audio_notifier.h"

#include <QLocale>

namespace wavelorn {

void AlarmRingModel::bind(Registry &registry)
{
    m_subscriptions.push_back(registry.listen(ringingAlarmProvider, [this](const auto &, const auto &) { update(); }));
    // Without an audio engine the player provider is not touched at all; updateTone keeps to the
    // same condition.
    if (registry.read(platformProvider)->createAudioEngine)
        m_subscriptions.push_back(
            registry.listen(audioPlayerProvider, [this](const auto &, const auto &) { updateTone(); }));
    m_clock = Timer::periodic(*registry.read(schedulerProvider), clockRefresh, this, [this]() { tick(); });
    // Filled in at once, so the screen need not wait for a first change or 20 seconds for the
    // first tick.
    update();
    updateTone();
    tick();
}

void AlarmRingModel::updateTone()
{
    if (!registry()->read(platformProvider)->createAudioEngine)
        return;
    const bool tone = registry()->read(audioPlayerProvider.notifier())->backupTonePlaying();
    const QString note = tone ? tr("The station can't be reached: the backup tone is playing.") : QString();
    // The player reports many changes; QML hears only of those that alter the note.
    if (note == m_toneNote)
        return;
    m_toneNote = note;
    Q_EMIT toneChanged();
}

void AlarmRingModel::tick()
{
    const QDateTime now = registry()->read(schedulerProvider)->clock().now().toLocalTime();
    const QString text = timeOfDayText(now.time());
    if (text == m_clockText)
        return;
    m_clockText = text;
    Q_EMIT clockChanged();
}

// Also runs when the ringing alarm is edited, so the station and the snooze length follow the
// edit.
void AlarmRingModel::update()
{
    const std::optional<Alarm> alarm = registry()->read(ringingAlarmProvider);
    // The last alarm stays on the screen while it goes away.
    if (!alarm)
        return;
    m_stationName = alarm->station.name;
    m_favicon = alarm->station.favicon;
    m_snoozeText = tr("Snooze %1 min").arg(alarm->snoozeMinutes);
    Q_EMIT alarmChanged();
}

void AlarmRingModel::snooze()
{
    // Before binding there is no registry, and the press does nothing.
    if (registry())
        registry()->read(alarmsProvider.notifier())->snooze();
}

void AlarmRingModel::dismiss()
{
    if (registry())
        registry()->read(alarmsProvider.notifier())->dismiss();
}

} // namespace wavelorn
