#include "podcasts/podcast_time.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace wavelorn::devservice {

// Qt::UTC, not QTimeZone::utc(): only the former is written with a "Z".
std::string podcastIsoSeconds(std::int64_t secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC).toString(Qt::ISODate).toStdString();
}

std::string podcastIsoMillis(std::int64_t millisSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

std::optional<std::int64_t> parsePodcastIsoMillis(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Qt also reads a bare date or an hour alone; a saved position needs a full time.
    if (trimmed.size() < 19 || trimmed.size() > 40 || trimmed.at(10) != QLatin1Char('T'))
        return std::nullopt;
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    if (time.timeSpec() == Qt::LocalTime)
        time = QDateTime(time.date(), time.time(), QTimeZone::utc());
    return time.toMSecsSinceEpoch();
}

std::optional<std::int64_t> parseFeedDateSeconds(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 64)
        return std::nullopt;
    QDateTime time = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    if (!time.isValid()) {
        // "GMT" and "UT" are common in feeds; Qt wants a numeric offset.
        QString numeric = trimmed;
        for (const char *zone : {" GMT", " UTC", " UT", " Z"}) {
            if (numeric.endsWith(QLatin1String(zone))) {
                numeric.chop(qsizetype(qstrlen(zone)));
                numeric += QStringLiteral(" +0000");
                break;
            }
        }
        time = QDateTime::fromString(numeric, Qt::RFC2822Date);
    }
    if (!time.isValid()) {
        const auto iso = parsePodcastIsoMillis(trimmed);
        if (!iso)
            return std::nullopt;
        return *iso / 1000;
    }
    return time.toSecsSinceEpoch();
}

std::string rfc2822Date(std::int64_t secondsSinceEpoch)
{
    // English day and month names whatever the locale.
    return QLocale::c()
        .toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc()),
                  QStringLiteral("ddd, dd MMM yyyy HH:mm:ss '+0000'"))
        .toStdString();
}

} // namespace wavelorn::devservice
