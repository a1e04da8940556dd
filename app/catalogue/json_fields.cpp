/*
 * Reads one field at a time out of a QJsonObject as a QString or an int. The strict readers treat
 * absent and null first, then hand a wrong type to wrongType, which throws a FormatError naming
 * the key. Both number readers pass JSON numbers through wholeNumber, so they agree on which ones
 * fit an int.
 */
#include "catalogue/json_fields.h"

#include "core/errors.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace wavelorn::json {

namespace {

[[noreturn]] void wrongType(QLatin1String key, const char *expected)
{
    throw FormatError(QStringLiteral("Field %1 is not %2").arg(key, QLatin1String(expected)));
}

// A JSON number that is a whole number in int range, as int.
std::optional<int> wholeNumber(double value)
{
    // The range is tested before the cast, because converting a double outside int's range is
    // undefined behaviour. 3.0 gives 3; 3.5, 2147483648 and NaN give nullopt.
    if (!std::isfinite(value) || value != std::trunc(value) || value < double(std::numeric_limits<int>::min())
        || value > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(value);
}

} // namespace

QString text(const QJsonObject &object, QLatin1String key)
{
    return optionalText(object, key).value_or(QString());
}

std::optional<QString> optionalText(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        wrongType(key, "a text");
    return value.toString();
}

int integer(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        wrongType(key, "a number");
    const auto whole = wholeNumber(value.toDouble());
    if (!whole)
        wrongType(key, "a whole number");
    return *whole;
}

int lenientCount(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    // Negative whole numbers pass as they are; fractions and numbers too large become 0.
    if (value.isDouble())
        return wholeNumber(value.toDouble()).value_or(0);
    if (!value.isString())
        return 0; // absent, null, booleans, lists and objects never read as a number
    bool ok = false;
    // toInt rejects overflow and any text that is not an integer: " 42 " gives 42, "4.0" and ""
    // give 0.
    const int parsed = value.toString().trimmed().toInt(&ok, 10);
    return ok ? parsed : 0;
}

} // namespace wavelorn::json
