/*
 * Reads the discovery answer into plain values. fromJson() walks the stream list and the metadata,
 * and leaves each field to textOf() or bitrateOf(), which turn missing or wrong-typed values into
 * "" or 0 so that one bad field does not spoil the rest.
 */
#include "mystations/stream_candidate.h"

#include "core/errors.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace wavelorn {

namespace {

QString textOf(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

int bitrateOf(const QJsonObject &object)
{
    const QJsonValue value = object.value(QLatin1String("bitrate"));
    double number = 0;
    // The bitrate may come as a number or as text, so 128 and "128" read alike; text that is no
    // number gives 0.
    if (value.isDouble())
        number = value.toDouble();
    else if (value.isString())
        number = value.toString().trimmed().toDouble();
    // The range is checked before the cast because converting a double that does not fit an int is
    // undefined. 128.9 becomes 128, and 0.5 becomes 0.
    if (!std::isfinite(number) || number < 1 || number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

} // namespace

QString StreamCandidate::bitrateText() const
{
    return bitrate > 0 ? QStringLiteral("%1kbps").arg(bitrate) : QString();
}

StreamDiscoveryResult StreamDiscoveryResult::fromJson(const QJsonObject &json)
{
    StreamDiscoveryResult result;
    const QJsonValue streams = json.value(QLatin1String("streams"));
    // A missing or null list is let through and reads as empty below.
    if (!streams.isUndefined() && !streams.isNull() && !streams.isArray())
        throw FormatError(QStringLiteral("discovery answered with \"streams\" that is not a list"));
    for (const QJsonValue &entry : streams.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        StreamCandidate candidate;
        candidate.url = textOf(object, QLatin1String("url"));
        candidate.type = textOf(object, QLatin1String("type"));
        candidate.bitrate = bitrateOf(object);
        candidate.codec = textOf(object, QLatin1String("codec"));
        result.streams.append(candidate);
    }
    // toObject() gives an empty object for any other type, so name and icon then become "".
    const QJsonObject metadata = json.value(QLatin1String("metadata")).toObject();
    result.name = textOf(metadata, QLatin1String("name"));
    result.favicon = textOf(metadata, QLatin1String("favicon"));
    return result;
}

} // namespace wavelorn
