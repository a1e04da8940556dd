/*
 * Owns the list of alarms and carries each one from storage to ringing and back to rest. Every
 * change is written to the preferences first, then published, then planned with the scheduler. A
 * fired id, from the scheduler or the port, reaches ring(), which fills ringingAlarmProvider,
 * shows the notification and starts the sound. Snooze, dismiss and a stopped player all clear that
 * provider, and it alone decides whether anything is ringing.
 */
#include "alarms/alarms_notifier.h"

#include "alarms/alarms_logging.h"
#include "core/core_providers.h"
#include "core/errors.h"
#include "platform/platform_providers.h"
#include "playback/audio_notifier.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>

namespace wavelorn {

const StateProvider<std::optional<Alarm>> ringingAlarmProvider { QStringLiteral("ringingAlarm"),
    [](Ref &) { return std::optional<Alarm>(); } };

const NotifierProvider<AlarmsNotifier> alarmsProvider { QStringLiteral("alarms"),
    [](Ref &ref) { return std::make_unique<AlarmsNotifier>(ref.registry()); } };

namespace {

// Stable, so alarms set for the same minute keep their order in the list.
QList<Alarm> byTimeOfDay(QList<Alarm> alarms)
{
    std::stable_sort(
        alarms.begin(), alarms.end(), [](const Alarm &a, const Alarm &b) { return a.minuteOfDay() < b.minuteOfDay(); });
    return alarms;
}

} // namespace

AlarmsNotifier::AlarmsNotifier(Registry &registry)
    : Notifier(AlarmsState {}), m_registry(registry), m_preferences(registry.read(preferencesProvider))
{
    const auto platform = registry.read(platformProvider);
    m_port = platform->alarmPort;
    m_notifications = platform->alarmNotifications;
    // No timers from the platform leaves this null, and the scheduler then keeps the times in the
    // app.
    std::unique_ptr<AlarmTimers> timers = platform->createAlarmTimers ? platform->createAlarmTimers() : nullptr;
    m_scheduler = std::make_unique<AlarmScheduler>(*registry.read(schedulerProvider), std::move(timers), m_port.get());
    qCInfo(lcAlarms) << (m_scheduler->ringsWhenClosed() ? "alarms ring through the desktop's timers"
                                                        : "alarms ring while the app runs");
    connect(m_scheduler.get(), &AlarmScheduler::fired, this, [this](int id) { ring(id); });
    // Without an audio engine m_audio stays null, and an alarm rings with the screen and the
    // notification only.
    if (platform->createAudioEngine) {
        m_audio = registry.read(audioPlayerProvider.notifier());
        m_subscriptions.push_back(registry.listenSelect(
            audioPlayerProvider, [](const PlayerState &s) { return s.status; },
            [this](const std::optional<PlayStatus> &before, const PlayStatus &now) { onPlayerState(before, now); }));
    }
    if (m_notifications) {
        connect(m_notifications.get(), &AlarmNotifications::snoozeRequested, this, [this]() { snooze(); });
        connect(m_notifications.get(), &AlarmNotifications::dismissRequested, this, [this]() { dismiss(); });
    }
    load();
    // Must follow load(): planning an empty list would drop the timers already set for the saved
    // alarms.
    m_scheduler->plan(state().alarms);
    // Ids that came before the list (with the program's start) ring once construction is over.
    if (m_port)
        QMetaObject::invokeMethod(
            this, [this]() { m_port->setReceiver([this](int id) { ring(id); }); }, Qt::QueuedConnection);
}

AlarmsNotifier::~AlarmsNotifier()
{
    dispose();
}

// Cuts each path that could call back into this object: waiting coroutines through the flag, then
// the port, the notifications and the player.
void AlarmsNotifier::onDispose()
{
    m_alive.kill();
    if (m_port)
        m_port->setReceiver({});
    if (m_notifications)
        m_notifications->disconnect(this);
    m_subscriptions.clear();
}

// No saved text gives an empty list that still counts as loaded. An unreadable list is not written
// back here, so the stored text stays until the next save.
void AlarmsNotifier::load()
{
    const std::optional<QString> text = m_preferences ? m_preferences->string(listKey) : std::nullopt;
    QList<Alarm> alarms;
    if (text) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &parseError);
        QStringList errors;
        int entries = 0;
        if (!doc.isArray()) {
            errors << (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                    : QStringLiteral("not a list"));
        } else {
            // One entry that does not decode must not cost the listener the others.
            for (const QJsonValue &entry : doc.array()) {
                ++entries;
                try {
                    if (!entry.isObject())
                        throw FormatError(QStringLiteral("an entry is not an object"));
                    const Alarm alarm = Alarm::fromJson(entry.toObject());
                    // The first entry with an id wins; a later duplicate is left out without
                    // counting as an error.
                    if (std::none_of(alarms.cbegin(), alarms.cend(), [&](const Alarm &a) { return a.id == alarm.id; }))
                        alarms << alarm;
                } catch (...) {
                    errors << errorText(std::current_exception());
                }
            }
        }
        if (!errors.isEmpty()) {
            qCWarning(lcAlarms).noquote()
                << QStringLiteral("alarms: failed to parse saved list, kept %1 of %2 alarms: %3; "
                                  "the saved text is kept under \"%4\"")
                       .arg(alarms.size())
                       .arg(entries)
                       .arg(errors.join(QStringLiteral("; ")), backupKey);
            keepUnreadable(*text);
        }
    }
    setState(AlarmsState { byTimeOfDay(alarms), true });
}

// The first unreadable text goes under backupKey, and a different later one under backupKey with a
// dot and the current milliseconds added.
void AlarmsNotifier::keepUnreadable(const QString &text)
{
    if (!m_preferences)
        return;
    const std::optional<QString> kept = m_preferences->string(backupKey);
    // The same text is loaded again at each start until a save replaces it, so it is not stored
    // twice.
    if (kept == text)
        return;
    // An earlier unreadable text stays where it is.
    const QString key
        = kept ? QStringLiteral("%1.%2").arg(backupKey).arg(QDateTime::currentMSecsSinceEpoch()) : backupKey;
    // Failing to keep the copy must not stop the program from starting with the alarms that could
    // be read.
    try {
        m_preferences->store(key, text);
    } catch (...) {
        qCWarning(lcAlarms).noquote() << "the unreadable alarms could not be kept:"
                                      << errorText(std::current_exception());
    }
}

std::optional<Alarm> AlarmsNotifier::alarm(int id) const
{
    for (const Alarm &a : state().alarms) {
        if (a.id == id)
            return a;
    }
    return std::nullopt;
}

// Ids go up in steps of two, 5000, 5002, 5004, which leaves the odd number after each one free for
// its snooze. The counter does not go back when an alarm is removed, so its id is not given out
// again.
int AlarmsNotifier::allocateId()
{
    const int n = m_preferences ? int(m_preferences->number(nextIdKey).value_or(0)) : 0;
    if (m_preferences)
        m_preferences->store(nextIdKey, n + 1);
    return 5000 + 2 * n;
}

void AlarmsNotifier::write(const QList<Alarm> &alarms)
{
    // Thrown before anything is published, so save() and removeAlarm() leave the shown list as it
    // was.
    if (!m_preferences)
        throw AppError(tr("There is nowhere to keep alarms on this computer."));
    QJsonArray array;
    for (const Alarm &a : alarms)
        array.append(a.toJson());
    m_preferences->store(listKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

void AlarmsNotifier::publishList(QList<Alarm> alarms)
{
    AlarmsState next = state();
    next.alarms = std::move(alarms);
    setState(std::move(next));
    // A ringing alarm that was edited rings on with what it is now.
    auto &ringing = m_registry.read(ringingAlarmProvider.notifier());
    if (ringing.state()) {
        // Set only when something differs, so saving an unrelated alarm does not disturb the ring
        // screen.
        if (const auto now = alarm(ringing.state()->id); now && !(*now == *ringing.state()))
            ringing.setState(*now);
    }
}

// Adds the alarm or replaces the one with the same id. An exception from write() reaches the
// caller, and then neither the list nor the plan has changed.
QCoro::Task<> AlarmsNotifier::save(Alarm alarm)
{
    alarm.days = normalisedDays(alarm.days);
    QList<Alarm> next = state().alarms;
    const auto it = std::find_if(next.begin(), next.end(), [&](const Alarm &a) { return a.id == alarm.id; });
    if (it != next.end())
        *it = alarm;
    else
        next << alarm;
    next = byTimeOfDay(next);
    // Written before it is shown: a list the store refused is not the listener's list.
    write(next);
    publishList(next);
    // Planning keeps the snoozes of known alarms, even disabled ones, so switching an alarm off
    // has to cancel its snooze here.
    if (!alarm.enabled)
        co_await m_scheduler->cancelSnooze(alarm.id);
    // Reads the state again after the wait, so a change made meanwhile is planned too.
    co_await m_scheduler->plan(state().alarms);
}

QCoro::Task<> AlarmsNotifier::removeAlarm(int id)
{
    QList<Alarm> next = state().alarms;
    const auto removed = std::remove_if(next.begin(), next.end(), [id](const Alarm &a) { return a.id == id; });
    // An unknown id ends here, with nothing written or planned.
    if (removed == next.end())
        co_return;
    next.erase(removed, next.end());
    write(next);
    publishList(next);
    // Also clears the recorded snooze end, which a plan alone would leave behind.
    co_await m_scheduler->cancelSnooze(id);
    co_await m_scheduler->plan(state().alarms);
}

QCoro::Task<> AlarmsNotifier::ring(int scheduledId)
{
    // A snooze carries the odd id: 5001 gives alarm 5000 with isSnooze true, while 5000 gives
    // itself.
    const int id = AlarmScheduler::alarmIdOf(scheduledId);
    const bool isSnooze = scheduledId != id;
    const std::optional<Alarm> found = alarm(id);
    if (!found) {
        qCWarning(lcAlarms) << "alarm" << scheduledId << "fired but is no longer set";
        co_return;
    }
    // A snooze rings even when its alarm is off, because a one-time alarm is switched off as soon
    // as it first rings.
    if (!found->enabled && !isSnooze) {
        qCInfo(lcAlarms) << "alarm" << id << "fired while switched off: not ringing";
        co_return;
    }
    if (isSnooze)
        m_scheduler->snoozeRang(id);
    qCInfo(lcAlarms).noquote() << QStringLiteral("alarm %1 rings%2 with %3")
                                      .arg(id)
                                      .arg(isSnooze ? QStringLiteral(" again after its snooze") : QString())
                                      .arg(found->station.name);
    // Snooze and dismiss do nothing until this holds an alarm, so it is set before the
    // notification offers them.
    m_registry.read(ringingAlarmProvider.notifier()).setState(*found);
    if (m_notifications) {
        const QString time = timeOfDayText(QTime(found->hour, found->minute));
        m_notifications->show(
            tr("Alarm"), QStringLiteral("%1 \u00b7 %2").arg(time, found->station.name), found->snoozeMinutes);
    }
    if (m_audio)
        m_audio->playAlarm(found->station, found->rampSeconds);
    if (!isSnooze && !found->repeats()) {
        // Fires once, then turns itself off.
        try {
            // Saving also plans again, and publishList puts the switched-off copy in the ringing
            // provider, so the alarm rings on.
            co_await save(found->copyWith(false));
        } catch (...) {
            // The sound has already started; a failed save is logged and does not end the ringing.
            qCWarning(lcAlarms).noquote()
                << "the rung alarm could not be switched off:" << errorText(std::current_exception());
        }
    } else if (!isSnooze) {
        // A repeating alarm has used up its planned time and needs the next one. A snooze left the
        // alarm's own plan alone, so it needs nothing.
        co_await m_scheduler->plan(state().alarms);
    }
}

void AlarmsNotifier::endRinging()
{
    m_registry.read(ringingAlarmProvider.notifier()).setState(std::nullopt);
    if (m_notifications)
        m_notifications->cancel();
}

QCoro::Task<> AlarmsNotifier::stopRinging(bool thenSnooze)
{
    // A copy, since endRinging() empties the provider and the snooze still needs the id and the
    // minutes.
    const std::optional<Alarm> ringing = m_registry.read(ringingAlarmProvider);
    if (!ringing)
        co_return;
    // Cleared before the player stops, so onPlayerState finds nothing ringing when that stop is
    // reported. A second press during the wait returns early for the same reason.
    endRinging();
    const auto alive = m_alive.watch();
    if (m_audio)
        co_await m_audio->stop();
    // Checked after the wait, because the scheduler goes away together with this object.
    if (!AliveFlag::alive(alive) || !thenSnooze)
        co_return;
    co_await m_scheduler->scheduleSnooze(*ringing);
}

QCoro::Task<> AlarmsNotifier::snooze()
{
    co_await stopRinging(true);
}

QCoro::Task<> AlarmsNotifier::dismiss()
{
    co_await stopRinging(false);
}

void AlarmsNotifier::onPlayerState(const std::optional<PlayStatus> &before, PlayStatus now)
{
    // The listener stopped the radio (player bar, media keys): that ends the ringing too. A
    // stop the controller makes as part of the alarm (its fallback) does not.
    if (now != PlayStatus::Stopped || before == PlayStatus::Stopped || !m_audio || m_audio->alarmActive())
        return;
    // The player has already stopped, so only the ring state and the notification are left to
    // clear; no snooze is planned.
    if (m_registry.read(ringingAlarmProvider))
        endRinging();
}

} // namespace wavelorn
