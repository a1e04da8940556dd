/*
 * Turns a now-playing record into an offer to continue on this device, and words that offer for
 * the banner. candidateFrom rejects unsuitable records before it fills the candidate, with
 * fallback words where a name is missing; bannerText builds its sentence from those fields alone.
 */
#include "handoff/handoff_candidate.h"

#include "podcast/podcast_api.h"
#include "podcast/podcast_json.h"

#include <QCoreApplication>

namespace wavelorn::handoff {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HandoffBanner", text);
}

QString itemTitle(const QJsonObject &item)
{
    const QString type = item.value(QLatin1String("type")).toString();
    // A podcast whose episode object has no string title reads "episode"; without the object it
    // falls through to "last played".
    if (type == QLatin1String("podcast")) {
        const QJsonValue episode = item.value(QLatin1String("episode"));
        if (episode.isObject()) {
            const QJsonValue title = episode.toObject().value(QLatin1String("title"));
            return title.isString() ? title.toString() : tr("episode");
        }
    } else if (type == QLatin1String("radio")) {
        const QJsonValue station = item.value(QLatin1String("station"));
        if (station.isObject()) {
            const QJsonValue name = station.toObject().value(QLatin1String("name"));
            return name.isString() ? name.toString() : tr("station");
        }
    }
    return tr("last played");
}

} // namespace

std::optional<HandoffCandidate> candidateFrom(const NowPlayingRecord &record, const QString &thisDeviceId,
                                              const QDateTime &now)
{
    if (!record.item)
        return std::nullopt;
    if (record.deviceId.isEmpty() || record.deviceId == thisDeviceId)
        return std::nullopt;
    // The age check below takes the absolute difference, so a time up to twelve hours ahead of now
    // passes too.
    if (!record.updatedAt)
        return std::nullopt;
    // Exactly twelve hours still counts.
    if (qAbs(record.updatedAt->secsTo(now)) > maxAgeSeconds)
        return std::nullopt;
    HandoffCandidate candidate;
    candidate.nowPlaying = record.json;
    candidate.title = itemTitle(*record.item);
    // A missing or negative position becomes 0, which bannerText leaves out.
    candidate.positionSeconds = int(qMax<qint64>(0, podcastjson::wholeNumber(record.json, QLatin1String("position_seconds")).value_or(0)));
    const QString name = record.deviceName.trimmed();
    candidate.deviceName = name.isEmpty() ? tr("another device") : name;
    return candidate;
}

QString bannerText(const HandoffCandidate &candidate)
{
    QString from;
    // 125 seconds gives " from 2:05"; minutes are not split into hours, so 3725 gives " from
    // 62:05".
    if (candidate.positionSeconds >= 1)
        from = tr(" from %1:%2")
                   .arg(candidate.positionSeconds / 60)
                   .arg(candidate.positionSeconds % 60, 2, 10, QLatin1Char('0'));
    // The three-argument arg() replaces in one pass, so a "%2" inside a title stays as it is.
    return tr("Continue “%1”%2 — last played on %3").arg(candidate.title, from, candidate.deviceName);
}

} // namespace wavelorn::handoff
