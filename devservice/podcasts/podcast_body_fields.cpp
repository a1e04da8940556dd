/*
 * Reads single fields out of a JSON body and throws a 400 naming the field when one does not fit.
 * The required number and text readers build on their optional counterparts, so both forms share
 * the same type and range checks and differ only in refusing absence.
 */
#include "podcasts/podcast_body_fields.h"

#include "http/api_error.h"

#include <cmath>

namespace wavelorn::devservice {

namespace {

// Ten years of seconds: more than any episode or position.
constexpr double kMaxBodyNumber = 10.0 * 365 * 24 * 3600;

// Returns the error instead of throwing it, so that the throw stays visible at each check.
ApiError badPodcastField(const char *name, const std::string &what)
{
    return ApiError(400, std::string("'") + name + "' " + what);
}

} // namespace

std::optional<std::int64_t> bodyOptionalWholeNumber(const QJsonObject &body, const char *name)
{
    const QJsonValue value = body.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble(-1.0);
    // The negated range test also turns away NaN. 12.0 passes, 12.5 does not, and the upper limit
    // of 315360000 keeps the cast below exact.
    if (!value.isDouble() || !(number >= 0 && number <= kMaxBodyNumber) || std::floor(number) != number)
        throw badPodcastField(name, "must be a whole number of seconds, 0 or more");
    return std::int64_t(number);
}

std::int64_t bodyWholeNumber(const QJsonObject &body, const char *name)
{
    const auto number = bodyOptionalWholeNumber(body, name);
    // Only absence is refused: a given 0 is a valid value.
    if (!number)
        throw badPodcastField(name, "is required");
    return *number;
}

bool bodyFlag(const QJsonObject &body, const char *name)
{
    const QJsonValue value = body.value(QLatin1String(name));
    // There is no conversion: 1 or "true" is refused, and so is a missing flag.
    if (!value.isBool())
        throw badPodcastField(name, "must be true or false");
    return value.toBool();
}

std::string bodyOptionalText(const QJsonObject &body, const char *name, qsizetype maxChars)
{
    const QJsonValue value = body.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw badPodcastField(name, "must be a text");
    const QString text = value.toString();
    // The length is in UTF-16 units, so an emoji usually counts as two or more.
    if (text.size() > maxChars)
        throw badPodcastField(name, "is longer than " + std::to_string(maxChars) + " characters");
    // Tabs and line breaks are control characters too.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            throw badPodcastField(name, "must not hold control characters");
    return text.toStdString();
}

std::string bodyText(const QJsonObject &body, const char *name, qsizetype maxChars)
{
    std::string text = bodyOptionalText(body, name, maxChars);
    // Absent, null and "" all end here. A text of spaces only passes, as nothing is trimmed.
    if (text.empty())
        throw badPodcastField(name, "is required");
    return text;
}

QJsonObject bodyObject(const QJsonObject &body, const char *name)
{
    const QJsonValue value = body.value(QLatin1String(name));
    if (!value.isObject())
        throw badPodcastField(name, "must be an object");
    return value.toObject();
}

} // namespace wavelorn::devservice
