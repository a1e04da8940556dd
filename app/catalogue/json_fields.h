#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace wavelorn::json {

// The catalogue's reading rules for one field of a service object. Absent and null mean "not
// given"; a value of the wrong JSON type fails the whole record with a FormatError.

// A text; "" when absent or null.
QString text(const QJsonObject &object, QLatin1String key);
// A text that may be absent (or null).
std::optional<QString> optionalText(const QJsonObject &object, QLatin1String key);
// A whole number; 0 when absent or null. A fractional or out-of-range number is the wrong type.
int integer(const QJsonObject &object, QLatin1String key);
// A count the service is careless about: whatever it is, read as decimal text; 0 when that fails.
int lenientCount(const QJsonObject &object, QLatin1String key);

} // namespace wavelorn::json
