/*
 * Converts alarms to and from JSON, words their days and times for display, and works out when an
 * alarm rings next. Parsing is strict: a missing optional field gets its default, while a wrong
 * type or range raises FormatError. Day lists pass through normalisedDays() on the way in and out,
 * so the label code can compare them with fixed lists. The ring time is found by walking local
 * dates and turning each matching one into an instant that allows for clock changes.
 */
#include "alarm.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLocale>

#include <algorithm>

namespace wavelorn {

namespace {

// Absent and null both give the fallback; anything else must be a whole number within low and
// high, both included. For the hour, 23 passes, while 24, 6.5 and the string "6" raise
// FormatError.
int intField(const QJsonObject &json, const QString &key, int fallback, int low, int high)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    const double d = v.toDouble(-1e9);
    if (!v.isDouble() || d != double(qint64(d)) || d < low || d > high)
        throw FormatError(QStringLiteral("Field %1 is not a whole number from %2 to %3").arg(key).arg(low).arg(high));
    return int(d);
}

bool sameLocalTime(const QDateTime &instant, const QTimeZone &zone, QDate date, QTime time)
{
    const QDateTime local = instant.toTimeZone(zone);
    return local.date() == date && local.time() == time;
}

// The first instant at which the wall clock of `zone` reads `time` on `date`; for a time the
// clock skips, the instant it would have been without the change.
QDateTime localInstant(QDate date, QTime time, const QTimeZone &zone)
{
    const QDateTime asUtc(date, time, Qt::UTC);
    // The offsets at noon UTC on the day before and the day after lie on either side of a clock
    // change on this date. On an ordinary day they are equal and both candidates are the same
    // instant.
    const int before = zone.offsetFromUtc(QDateTime(date.addDays(-1), QTime(12, 0), Qt::UTC));
    const int after = zone.offsetFromUtc(QDateTime(date.addDays(1), QTime(12, 0), Qt::UTC));
    std::optional<QDateTime> best;
    for (const int offset : { before, after }) {
        const QDateTime candidate = asUtc.addSecs(-offset);
        // A candidate counts only if it converts back to the wanted wall time. When clocks go back
        // from UTC+2 to UTC+1, 02:30 matches as 00:30 UTC and as 01:30 UTC, and the earlier one
        // wins.
        if (sameLocalTime(candidate, zone, date, time) && (!best || candidate < *best))
            best = candidate;
    }
    // No match means the clock skips this time. Going from UTC+1 to UTC+2, 02:30 with the earlier
    // offset is 01:30 UTC, which the clock then shows as 03:30.
    return best ? *best : asUtc.addSecs(-before);
}

} // namespace

QList<int> normalisedDays(QList<int> days)
{
    days.erase(std::remove_if(days.begin(), days.end(), [](int d) { return d < 1 || d > 7; }), days.end());
    // std::unique drops only neighbouring repeats, so the list must be sorted first: 5, 0, 3, 5
    // becomes 3, 5.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

Alarm Alarm::fromJson(const QJsonObject &json)
{
    Alarm a;
    const QJsonValue id = json.value(QLatin1String("id"));
    // Checked here because intField() would turn a missing id into its fallback of 0 instead of
    // refusing the alarm.
    if (!id.isDouble())
        throw FormatError(QStringLiteral("Field id is missing"));
    a.id = intField(json, QStringLiteral("id"), 0, 0, 2'000'000'000);
    a.hour = intField(json, QStringLiteral("hour"), 0, 0, 23);
    a.minute = intField(json, QStringLiteral("minute"), 0, 0, 59);
    const QJsonValue days = json.value(QLatin1String("days"));
    if (!days.isUndefined() && !days.isNull()) {
        if (!days.isArray())
            throw FormatError(QStringLiteral("Field days is not a list"));
        for (const QJsonValue &d : days.toArray()) {
            const double n = d.toDouble(0);
            // One bad entry refuses the whole alarm; normalisedDays() below would silently drop an
            // 8, so the range is tested before it.
            if (!d.isDouble() || n != double(int(n)) || n < 1 || n > 7)
                throw FormatError(QStringLiteral("Field days holds something that is not a weekday"));
            a.days << int(n);
        }
        a.days = normalisedDays(a.days);
    }
    const QJsonValue station = json.value(QLatin1String("station"));
    if (!station.isObject())
        throw FormatError(QStringLiteral("Field station is missing"));
    a.station = RadioStation::fromJson(station.toObject());
    const QJsonValue enabled = json.value(QLatin1String("enabled"));
    if (!enabled.isUndefined() && !enabled.isNull()) {
        if (!enabled.isBool())
            throw FormatError(QStringLiteral("Field enabled is not a boolean"));
        a.enabled = enabled.toBool();
    }
    a.snoozeMinutes = intField(json, QStringLiteral("snoozeMinutes"), 9, 1, 24 * 60);
    a.rampSeconds = intField(json, QStringLiteral("rampSeconds"), 60, 0, 3600);
    return a;
}

QJsonObject Alarm::toJson() const
{
    QJsonArray dayArray;
    // Normalised again because days is a public member that callers can fill in any order.
    for (const int d : normalisedDays(days))
        dayArray.append(d);
    return QJsonObject { { QLatin1String("id"), id }, { QLatin1String("hour"), hour },
        { QLatin1String("minute"), minute }, { QLatin1String("days"), dayArray },
        { QLatin1String("station"), station.toJson() }, { QLatin1String("enabled"), enabled },
        { QLatin1String("snoozeMinutes"), snoozeMinutes }, { QLatin1String("rampSeconds"), rampSeconds } };
}

Alarm Alarm::copyWith(bool enabledValue) const
{
    Alarm copy = *this;
    copy.enabled = enabledValue;
    return copy;
}

QString Alarm::daysText() const
{
    return daysLabel(days);
}

QString dayName(int day)
{
    static const char *const names[] = { QT_TRANSLATE_NOOP("Alarms", "Mon"), QT_TRANSLATE_NOOP("Alarms", "Tue"),
        QT_TRANSLATE_NOOP("Alarms", "Wed"), QT_TRANSLATE_NOOP("Alarms", "Thu"), QT_TRANSLATE_NOOP("Alarms", "Fri"),
        QT_TRANSLATE_NOOP("Alarms", "Sat"), QT_TRANSLATE_NOOP("Alarms", "Sun") };
    // Guards the array index below; a day outside 1 to 7 gives an empty string.
    if (day < 1 || day > 7)
        return {};
    // The table holds only marked source texts. Translating at the call makes the name follow the
    // translator installed at that moment.
    return QCoreApplication::translate("Alarms", names[day - 1]);
}

QString timeOfDayText(QTime time)
{
    QLocale locale = QLocale::system();
    // No locale set at all (a bare session): the app's own, US English.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(time, QLocale::ShortFormat);
}

QString daysLabel(QList<int> days)
{
    // The comparisons below rely on a sorted list without repeats: only then does a size of 7 mean
    // each weekday, and 7, 6 equal the weekend list.
    days = normalisedDays(std::move(days));
    if (days.isEmpty())
        return QCoreApplication::translate("Alarms", "Once");
    if (days.size() == 7)
        return QCoreApplication::translate("Alarms", "Every day");
    if (days == QList<int> { 1, 2, 3, 4, 5 })
        return QCoreApplication::translate("Alarms", "Weekdays");
    if (days == QList<int> { 6, 7 })
        return QCoreApplication::translate("Alarms", "Weekends");
    QStringList names;
    for (const int d : days)
        names << dayName(d);
    return names.join(QStringLiteral(", "));
}

// Walks dates in `zone`, not in UTC, because the weekday and the wall time both belong to local
// time. An alarm for Mondays at 06:30, asked on a Monday at 07:00, fails at offset 0 and is found
// at offset 7.
QDateTime nextOccurrence(const Alarm &alarm, const QDateTime &after, const QTimeZone &zone)
{
    const QTime time(alarm.hour, alarm.minute);
    const QDate today = after.toTimeZone(zone).date();
    // Eight days: today's time may have passed, and the same weekday a week on is the last chance.
    for (int offset = 0; offset <= 8; ++offset) {
        const QDate date = today.addDays(offset);
        if (alarm.repeats() && !alarm.days.contains(date.dayOfWeek()))
            continue;
        const QDateTime at = localInstant(date, time, zone);
        // Strictly later, so asking with the very instant of a ring gives the following one and
        // not the same again.
        if (at > after)
            return at;
    }
    // An invalid QDateTime tells the caller that no ring was found, for example when days holds no
    // real weekday.
    return {};
}

} // namespace wavelorn
