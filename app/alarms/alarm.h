#pragma once

#include "catalogue/radio_station.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace wavelorn {

// An alarm that wakes the listener with a station. Days are 1 = Monday ... 7 = Sunday; none
// means it rings once.
class Alarm {
    Q_GADGET
    Q_PROPERTY(int id MEMBER id CONSTANT)
    Q_PROPERTY(int hour MEMBER hour CONSTANT)
    Q_PROPERTY(int minute MEMBER minute CONSTANT)
    Q_PROPERTY(QList<int> days MEMBER days CONSTANT)
    Q_PROPERTY(wavelorn::RadioStation station MEMBER station CONSTANT)
    Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
    Q_PROPERTY(int snoozeMinutes MEMBER snoozeMinutes CONSTANT)
    Q_PROPERTY(int rampSeconds MEMBER rampSeconds CONSTANT)
    Q_PROPERTY(QString daysText READ daysText CONSTANT)

public:
    int id = 0;
    int hour = 0;
    int minute = 0;
    QList<int> days; // ascending, no repeats
    RadioStation station;
    bool enabled = true;
    int snoozeMinutes = 9;
    int rampSeconds = 60;

    // Raises FormatError for anything that is not an alarm (no id, no station, out of range).
    static Alarm fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    Alarm copyWith(bool enabledValue) const;

    int minuteOfDay() const { return hour * 60 + minute; }
    bool repeats() const { return !days.isEmpty(); }
    QString daysText() const;

    friend bool operator==(const Alarm &a, const Alarm &b)
    {
        return a.id == b.id && a.hour == b.hour && a.minute == b.minute && a.days == b.days
            && a.station.identical(b.station) && a.enabled == b.enabled && a.snoozeMinutes == b.snoozeMinutes
            && a.rampSeconds == b.rampSeconds;
    }
};

// "Once", "Every day", "Weekdays", "Weekends", or the day names ("Mon, Sun").
QString daysLabel(QList<int> days);
QString dayName(int day);
// A wall-clock time in the listener's format ("6:30 AM" where no locale is set).
QString timeOfDayText(QTime time);
// Sorted, without repeats or days outside 1..7.
QList<int> normalisedDays(QList<int> days);

// The next time after `after` at which the alarm rings: its hour and minute of local time in
// `zone` on one of its days (any day when it has none). A time that a clock change skips rings
// when the clock has moved on (02:30 on a spring-forward night rings at 03:30); a time that
// happens twice rings the first time.
QDateTime nextOccurrence(
    const Alarm &alarm, const QDateTime &after, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::Alarm)
