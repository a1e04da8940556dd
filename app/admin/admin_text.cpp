/*
 * Formats numbers and times for the admin screens and translates their texts, all under the one
 * context "Admin".
 */
#include "admin/admin_text.h"

#include <QCoreApplication>
#include <QLocale>

namespace wavelorn::admintext {

QString tr(const char *text)
{
    return QCoreApplication::translate("Admin", text);
}

QString count(qint64 value)
{
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value);
    // Works from the right so that inserted commas do not shift the positions still to come:
    // 1234567 becomes "1234,567", then "1,234,567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString ago(const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time || !time->isValid())
        return QCoreApplication::translate("Admin", "never");
    // A time ahead of now counts as 0 minutes ago, never as a negative age.
    const qint64 minutes = std::max<qint64>(0, time->secsTo(now) / 60);
    if (minutes < 60)
        return QCoreApplication::translate("Admin", "%1 min ago").arg(minutes);
    const qint64 hours = minutes / 60;
    // Hours run up to 47, and 48 becomes "2 days ago", so "1 days ago" cannot occur. Each division
    // rounds down: 119 minutes is "1 h ago".
    if (hours < 48)
        return QCoreApplication::translate("Admin", "%1 h ago").arg(hours);
    return QCoreApplication::translate("Admin", "%1 days ago").arg(hours / 24);
}

QString localMinute(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QString();
    return time->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString number(double value)
{
    // Whole values are printed as integers, which keeps large ones such as 12345678 out of
    // exponent notation.
    if (value == double(qint64(value)))
        return QString::number(qint64(value));
    return QString::number(value);
}

} // namespace wavelorn::admintext
