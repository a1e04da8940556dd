#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace wavelorn::podcastjson {

// Podcast records come from feeds the service copies as it finds them: a field of the wrong
// type reads as absent instead of failing the record.

// "" when missing, null or not a text.
QString text(const QJsonObject &object, QLatin1String key);
// Any JSON number, truncated towards zero; none when missing or not a number.
std::optional<qint64> wholeNumber(const QJsonObject &object, QLatin1String key);
// ISO 8601; none when missing or unparsable. A time without an offset is taken as UTC.
std::optional<QDateTime> dateTime(const QJsonObject &object, QLatin1String key);
// ISO 8601 in UTC with "Z", as the records write their times.
QString dateTimeText(const QDateTime &time);

} // namespace wavelorn::podcastjson
