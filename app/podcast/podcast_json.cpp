#include "podcast/podcast_json.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace wavelorn::podcastjson {

QString text(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

std::optional<qint64> wholeNumber(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    // Out of range is as good as absent: nothing real lasts or counts that much.
    if (!std::isfinite(number) || std::abs(number) > double(std::numeric_limits<qint32>::max()) * 1000.0)
        return std::nullopt;
    return qint64(number);
}

std::optional<QDateTime> dateTime(const QJsonObject &object, QLatin1String key)
{
    QString value = text(object, key).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // Qt reads at most milliseconds: feeds and services may write more fraction digits.
    static const QRegularExpression extraFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    value.replace(extraFraction, QStringLiteral("\\1"));
    QDateTime time = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toUTC();
}

QString dateTimeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace wavelorn::podcastjson
