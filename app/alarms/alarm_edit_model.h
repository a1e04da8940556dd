/*
 * Declares the draft of one alarm, which a QML screen reads through properties and changes through
 * invokable calls. All the properties except the two constant choice lists share the changed
 * signal, so one emission makes QML read them all again. Saving and removing are plain void calls
 * for QML with private coroutines declared beside them, and finished and failed are the signals
 * for the outcome. Whether an alarm or a station is present is derived from optionals and not kept
 * in separate flags.
 */
#pragma once

#include "alarms/alarm.h"
#include "core/qml_registry.h"

#include <QQmlEngine>
#include <QVariantList>

namespace wavelorn {

// The alarm editor's state: time, days, station, snooze and ramp of a new or an existing
// alarm, and the save that closes the screen only when the alarm was kept.
class AlarmEditModel : public RegistryBound {
    Q_OBJECT
    QML_ELEMENT
    // The alarm to edit (set before the screen is complete); none makes a new one.
    Q_PROPERTY(QVariant alarm READ alarmValue WRITE setAlarm NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int hour READ hour NOTIFY changed)
    Q_PROPERTY(int minute READ minute NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(QString repeatNote READ repeatNote NOTIFY changed)
    Q_PROPERTY(bool hasStation READ hasStation NOTIFY changed)
    Q_PROPERTY(QString stationName READ stationName NOTIFY changed)
    Q_PROPERTY(QString stationFavicon READ stationFavicon NOTIFY changed)
    Q_PROPERTY(QStringList snoozeChoices READ snoozeChoices CONSTANT)
    Q_PROPERTY(QStringList rampChoices READ rampChoices CONSTANT)
    Q_PROPERTY(int snoozeIndex READ snoozeIndex NOTIFY changed)
    Q_PROPERTY(int rampIndex READ rampIndex NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    // In minutes: the scheduler multiplies an alarm's snoozeMinutes by 60 to get seconds. The
    // starting value 9 of m_snoozeMinutes is the entry at position 1.
    static constexpr int snoozeMinutesChoices[] = { 5, 9, 10, 15 };
    // In seconds. The starting value 60 of m_rampSeconds is the entry at position 2.
    static constexpr int rampSecondsChoices[] = { 0, 30, 60, 120 };

    using RegistryBound::RegistryBound;

    QVariant alarmValue() const;
    void setAlarm(const QVariant &value);
    bool editing() const { return m_alarm.has_value(); }
    QString title() const;
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    QString timeText() const;
    QVariantList days() const;
    QString repeatNote() const;
    bool hasStation() const { return m_station.has_value(); }
    QString stationName() const;
    // Empty while no station is chosen, so a binding can read it at any time.
    QString stationFavicon() const { return m_station ? m_station->favicon : QString(); }
    QStringList snoozeChoices() const;
    QStringList rampChoices() const;
    int snoozeIndex() const;
    int rampIndex() const;
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    int snoozeMinutes() const { return m_snoozeMinutes; }
    int rampSeconds() const { return m_rampSeconds; }

    Q_INVOKABLE void setTime(int hour, int minute);
    Q_INVOKABLE void toggleDay(int day);
    // A call and not a property: a QML binding on it alone is not evaluated again when changed is
    // emitted.
    Q_INVOKABLE bool hasDay(int day) const { return m_days.contains(day); }
    Q_INVOKABLE void chooseStation(const QVariant &station);
    Q_INVOKABLE void setSnoozeIndex(int index);
    Q_INVOKABLE void setRampIndex(int index);
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void changed();
    // The alarm was kept (or removed): the screen closes.
    void finished();
    void failed(const QString &message);

protected:
    // Binding adds no listeners, so a change in the stored list does not overwrite the draft.
    void bind(Registry &) override { }

private:
    QCoro::Task<> runSave();
    QCoro::Task<> runRemove();
    // Leaving out the error passes an empty text.
    void setBusy(bool busy, const QString &error = {});

    // Holds a value only while an existing alarm is edited; editing() is derived from it.
    std::optional<Alarm> m_alarm;
    // A new draft starts at 07:00 with no days and no station.
    int m_hour = 7;
    int m_minute = 0;
    QList<int> m_days;
    std::optional<RadioStation> m_station;
    int m_snoozeMinutes = 9;
    int m_rampSeconds = 60;
    bool m_busy = false;
    QString m_error;
};

} // namespace wavelorn
