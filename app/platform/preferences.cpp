/*
 * Typed reads on top of the untyped value() lookup. A missing key and an unfitting value both give
 * nullopt, so a caller's value_or() covers both.
 */
#include "platform/preferences.h"

namespace wavelorn {

std::optional<QString> Preferences::string(const QString &key) const
{
    auto v = value(key);
    if (!v || !v->canConvert<QString>())
        return std::nullopt;
    return v->toString();
}

std::optional<double> Preferences::number(const QString &key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double d = v->toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<bool> Preferences::boolean(const QString &key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    // Settings files store booleans as text.
    if (v->typeId() == QMetaType::QString) {
        // The match is exact: "True" or "1" gives nullopt, not a guess.
        const QString s = v->toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
        return std::nullopt;
    }
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
    return std::nullopt;
}

} // namespace wavelorn
