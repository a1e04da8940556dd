#include "alarms/alarm_ring_model.h"

#include "alarms/alarms_notifier.h"
#include "core/core_providers.h"

#include <QLocale>

namespace wavelorn {

void AlarmRingModel::bind(Registry &registry)
{
    m_subscriptions.push_back(registry.listen(ringingAlarmProvider, [this](const auto &, const auto &) { update(); }));
    m_clock = Timer::periodic(*registry.read(schedulerProvider), clockRefresh, this, [this]() { tick(); });
    update();
    tick();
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
    if (registry())
        registry()->read(alarmsProvider.notifier())->snooze();
}

void AlarmRingModel::dismiss()
{
    if (registry())
        registry()->read(alarmsProvider.notifier())->dismiss();
}

} // namespace wavelorn
