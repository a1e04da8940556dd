/*
 * Derives places from other places, writes them out as query pairs or text, and reads them from
 * route strings. Codes are upper-cased and checked against patterns in fromRoute; the constructor
 * and child take what they are given. A missing region or city stays distinct from an empty one.
 */
#include "catalogue/place_ref.h"

#include <QRegularExpression>
#include <QUrl>

namespace wavelorn {

PlaceRef PlaceRef::child(std::optional<QString> region, std::optional<QString> city) const
{
    // The city is not inherited: child() on (DE, DE-BE, berlin) gives (DE, DE-BE, none).
    return PlaceRef(m_cc, region ? std::move(region) : m_region, std::move(city));
}

QList<std::pair<QString, QString>> PlaceRef::queryParams() const
{
    QList<std::pair<QString, QString>> params{{QStringLiteral("cc"), m_cc}};
    if (m_region)
        params.append({QStringLiteral("region"), *m_region});
    if (m_city)
        params.append({QStringLiteral("city"), *m_city});
    return params;
}

QString PlaceRef::toString() const
{
    const QString null = QStringLiteral("null");
    return QStringLiteral("PlaceRef(%1, %2, %3)").arg(m_cc, m_region.value_or(null), m_city.value_or(null));
}

std::optional<PlaceRef> PlaceRef::fromRoute(const QString &routeName)
{
    static const QRegularExpression country(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z]{2}")));
    static const QRegularExpression subdivision(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z]{2}-[A-Z0-9]{1,3}")));

    const QUrl url(routeName);
    if (!url.isValid())
        return std::nullopt;
    // Split before decoding, so that an encoded "/" stays inside its segment.
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // A trailing slash yields an empty last segment, so "/browse/de/" has three segments and fails
    // the region pattern.
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toUtf8());

    // The size test comes first because it guards the reads of segments 0 and 1.
    if (segments.size() < 2 || segments.size() > 4 || segments[0] != QLatin1String("browse"))
        return std::nullopt;
    const QString cc = segments[1].toUpper();
    if (!country.match(cc).hasMatch())
        return std::nullopt;
    std::optional<QString> region;
    if (segments.size() >= 3) {
        region = segments[2].toUpper();
        if (*region != noRegion && !subdivision.match(*region).hasMatch())
            return std::nullopt;
    }
    std::optional<QString> city;
    // Unlike the codes, the city keeps the case the route gave it.
    if (segments.size() == 4)
        city = segments[3];
    return PlaceRef(cc, region, city);
}

} // namespace wavelorn
