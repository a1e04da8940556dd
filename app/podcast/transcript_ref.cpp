/*
 * Converts a transcript reference to and from JSON and hashes it.
 */
#include "podcast/transcript_ref.h"

#include "podcast/podcast_json.h"

#include <QHash>

namespace wavelorn {

TranscriptRef TranscriptRef::fromJson(const QJsonObject &json)
{
    return TranscriptRef{podcastjson::text(json, QLatin1String("url")), podcastjson::text(json, QLatin1String("type")),
                         podcastjson::text(json, QLatin1String("language"))};
}

QJsonObject TranscriptRef::toJson() const
{
    QJsonObject json{{QStringLiteral("url"), url}};
    // Left out when empty; fromJson() reads the missing key as "", so the value survives the round
    // trip.
    if (!type.isEmpty())
        json.insert(QStringLiteral("type"), type);
    if (!language.isEmpty())
        json.insert(QStringLiteral("language"), language);
    return json;
}

size_t qHash(const TranscriptRef &ref, size_t seed) noexcept
{
    // Covers the same three fields as operator==, so equal references hash alike.
    return qHashMulti(seed, ref.url, ref.type, ref.language);
}

} // namespace wavelorn
