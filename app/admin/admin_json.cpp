/*
 * Reads single JSON values without raising: each function tests the type it expects and otherwise
 * gives a default or none. Record decoders can thus read field by field, and one odd field does
 * not spoil the rest.
 */
#include "admin/admin_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace wavelorn::adminjson {

// Fractions are cut off toward zero, so 3.7 and "3.7" both give 3.
qint64 integer(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Out of range would be undefined as a cast.
        if (!(number > -9.0e18 && number < 9.0e18))
            return 0;
        return qint64(number);
    }
    if (value.isString()) {
        bool ok = false;
        // The whole-number parse comes first because it keeps large ids exact, which a double
        // cannot do beyond 2^53. "12" ends here; "3.7" fails and goes on to the double.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
        const double real = value.toString().trimmed().toDouble(&ok);
        return ok && real > -9.0e18 && real < 9.0e18 ? qint64(real) : 0;
    }
    return 0;
}

QString text(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

std::optional<QString> anyText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return std::nullopt;
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are printed as integers, so 5000000 reads "5000000" and not "5e+06".
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

std::optional<QString> optionalText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

std::optional<QDateTime> time(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // The format with milliseconds is tried first, then the plain ISO one; a text that fits
    // neither gives none.
    QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<bool> optionalBool(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    return std::nullopt;
}

QStringList textList(const QJsonValue &value)
{
    QStringList items;
    // A value that is not an array yields no items. Null items are dropped, while numbers and
    // booleans are kept as text.
    for (const QJsonValue &item : value.toArray())
        if (const auto t = anyText(item))
            items << *t;
    return items;
}

} // namespace wavelorn::adminjson
