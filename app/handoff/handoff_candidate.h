#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace wavelorn {

struct NowPlayingRecord;

// What the listener last played on another of their devices, offered to continue here.
struct HandoffCandidate
{
    QJsonObject nowPlaying; // the service's record, as playFromNowPlaying takes it
    QString title;
    int positionSeconds = 0;
    QString deviceName;

    bool operator==(const HandoffCandidate &) const = default;
};

namespace handoff {

// A record older than this is history, not something to continue.
constexpr qint64 maxAgeSeconds = 12 * 60 * 60;

// The candidate a record makes for this device at `now` (UTC): none for a record without an
// item, one this device wrote, one without a readable time, or one older than twelve hours.
std::optional<HandoffCandidate> candidateFrom(const NowPlayingRecord &record, const QString &thisDeviceId,
                                              const QDateTime &now);
// "Continue “{title}” from {m}:{ss} — last played on {device}"; no time under a second.
QString bannerText(const HandoffCandidate &candidate);

} // namespace handoff
} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::HandoffCandidate)
