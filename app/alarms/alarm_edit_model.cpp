/*
 * Holds the working copy of one alarm while the user edits it, and saves or deletes it through the
 * alarms notifier. setAlarm() copies the fields out, the setters change only these copies, and
 * runSave() builds a new Alarm from them. m_alarm decides the mode: when it is set, saving keeps
 * its id and deleting is possible; when it is empty, saving asks for a new id. Saving and deleting
 * share one busy flag, so neither starts while the other runs.
 */
#include "alarms/alarm_edit_model.h"

#include "alarms/alarms_notifier.h"
#include "alarms/alarms_screen_model.h"
#include "core/errors.h"

#include <QPointer>

namespace wavelorn {

QVariant AlarmEditModel::alarmValue() const
{
    return m_alarm ? QVariant::fromValue(*m_alarm) : QVariant();
}

// A value that is no Alarm, such as an undefined one from QML, switches to a new alarm: only
// m_alarm is cleared and the other fields stay as they are.
void AlarmEditModel::setAlarm(const QVariant &value)
{
    if (!value.canConvert<Alarm>()) {
        m_alarm.reset();
        Q_EMIT changed();
        return;
    }
    const Alarm a = value.value<Alarm>();
    m_alarm = a;
    m_hour = a.hour;
    m_minute = a.minute;
    m_days = a.days;
    m_station = a.station;
    m_snoozeMinutes = a.snoozeMinutes;
    m_rampSeconds = a.rampSeconds;
    Q_EMIT changed();
}

QString AlarmEditModel::title() const
{
    return editing() ? tr("Edit Alarm") : tr("New Alarm");
}

QString AlarmEditModel::timeText() const
{
    return AlarmsScreenModel::timeText(m_hour, m_minute);
}

QVariantList AlarmEditModel::days() const
{
    QVariantList list;
    for (const int d : m_days)
        list << d;
    return list;
}

// An empty day list gets a full sentence here instead of the short "Once" that daysLabel() would
// give.
QString AlarmEditModel::repeatNote() const
{
    if (m_days.isEmpty())
        return tr("No repeat \u2014 fires once, then turns itself off.");
    return daysLabel(m_days);
}

QString AlarmEditModel::stationName() const
{
    return m_station ? m_station->name : tr("Choose a station");
}

// The texts follow the order of snoozeMinutesChoices, because snoozeIndex() and setSnoozeIndex()
// use the same positions.
QStringList AlarmEditModel::snoozeChoices() const
{
    QStringList texts;
    for (const int n : snoozeMinutesChoices)
        texts << tr("%1 min").arg(n);
    return texts;
}

QStringList AlarmEditModel::rampChoices() const
{
    QStringList texts;
    // A ramp of 0 seconds reads "Off" and 30 would read "30s".
    for (const int n : rampSecondsChoices)
        texts << (n == 0 ? tr("Off") : tr("%1s").arg(n));
    return texts;
}

// A stored value that is not among the choices shows as index 0, while m_snoozeMinutes itself
// keeps that value.
int AlarmEditModel::snoozeIndex() const
{
    const auto *it = std::find(std::begin(snoozeMinutesChoices), std::end(snoozeMinutesChoices), m_snoozeMinutes);
    return it == std::end(snoozeMinutesChoices) ? 0 : int(it - std::begin(snoozeMinutesChoices));
}

int AlarmEditModel::rampIndex() const
{
    const auto *it = std::find(std::begin(rampSecondsChoices), std::end(rampSecondsChoices), m_rampSeconds);
    return it == std::end(rampSecondsChoices) ? 0 : int(it - std::begin(rampSecondsChoices));
}

// Times outside 00:00 to 23:59 are ignored without a signal; Alarm::fromJson() would refuse such a
// value when the alarm is read back.
void AlarmEditModel::setTime(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    m_hour = hour;
    m_minute = minute;
    Q_EMIT changed();
}

// A day already in the list is taken out, another is put in. Adding 3 to 1, 5 gives 1, 5, 3, which
// normalisedDays() sorts to 1, 3, 5, the ascending order that Alarm expects of its days.
void AlarmEditModel::toggleDay(int day)
{
    if (day < 1 || day > 7)
        return;
    if (m_days.contains(day))
        m_days.removeAll(day);
    else
        m_days = normalisedDays(m_days << day);
    Q_EMIT changed();
}

void AlarmEditModel::chooseStation(const QVariant &station)
{
    if (!station.canConvert<RadioStation>())
        return;
    m_station = station.value<RadioStation>();
    Q_EMIT changed();
}

void AlarmEditModel::setSnoozeIndex(int index)
{
    // Only a pick changes the value: a stored one that is not offered stays until then.
    if (index < 0 || index >= int(std::size(snoozeMinutesChoices)) || index == snoozeIndex())
        return;
    m_snoozeMinutes = snoozeMinutesChoices[index];
    Q_EMIT changed();
}

void AlarmEditModel::setRampIndex(int index)
{
    if (index < 0 || index >= int(std::size(rampSecondsChoices)) || index == rampIndex())
        return;
    m_rampSeconds = rampSecondsChoices[index];
    Q_EMIT changed();
}

// Sets both fields before the one signal, so a view never sees the new busy state with the old
// error.
void AlarmEditModel::setBusy(bool busy, const QString &error)
{
    m_busy = busy;
    m_error = error;
    Q_EMIT changed();
}

void AlarmEditModel::save()
{
    // Without a station there is nothing to wake with, so the call does nothing; the same goes for
    // a second call while one is running.
    if (m_busy || !m_station || !registry())
        return;
    runSave();
}

QCoro::Task<> AlarmEditModel::runSave()
{
    // The QPointer turns null when the model is destroyed, as when the screen closes during the
    // wait. After each co_await it must be tested before any member is used, in the catch block
    // too.
    QPointer<AlarmEditModel> self(this);
    setBusy(true);
    AlarmsNotifier *alarms = registry()->read(alarmsProvider.notifier());
    try {
        Alarm a;
        // An edited alarm keeps its id, so that it is still the same alarm to the notifier. The id
        // is allocated inside the try block, so an error there is reported like a failed save.
        a.id = m_alarm ? m_alarm->id : alarms->allocateId();
        a.hour = m_hour;
        a.minute = m_minute;
        a.days = m_days;
        a.station = *m_station;
        // Saving always switches an alarm on.
        a.enabled = true;
        a.snoozeMinutes = m_snoozeMinutes;
        a.rampSeconds = m_rampSeconds;
        co_await alarms->save(a);
        if (!self)
            co_return;
        setBusy(false);
        // Comes last because a handler may close the screen; nothing after it uses the model.
        Q_EMIT finished();
    } catch (...) {
        if (!self)
            co_return;
        // The screen stays open with what was entered, and Save works again.
        const QString message = tr("Save failed: %1").arg(errorText(std::current_exception()));
        // The text is stored for the view to show and also sent with failed() for listeners that
        // react once.
        setBusy(false, message);
        Q_EMIT failed(message);
    }
}

// Only an alarm that was handed in through setAlarm() can be deleted; for a new one there is no id
// to remove.
void AlarmEditModel::remove()
{
    if (m_busy || !m_alarm || !registry())
        return;
    runRemove();
}

// Ends like runSave(): busy is reset on success and on failure, and a failure leaves the model
// ready for another try.
QCoro::Task<> AlarmEditModel::runRemove()
{
    QPointer<AlarmEditModel> self(this);
    setBusy(true);
    try {
        co_await registry()->read(alarmsProvider.notifier())->removeAlarm(m_alarm->id);
        if (!self)
            co_return;
        setBusy(false);
        Q_EMIT finished();
    } catch (...) {
        if (!self)
            co_return;
        const QString message = tr("Delete failed: %1").arg(errorText(std::current_exception()));
        setBusy(false, message);
        Q_EMIT failed(message);
    }
}

} // namespace wavelorn
