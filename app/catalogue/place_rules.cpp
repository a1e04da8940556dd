/*
 * Holds the stateless decisions behind the place screens: where a station's label leads, whether a
 * node is drawn as a tree, which child rows pass the filter and what place each opens. Callers
 * pass in the node, the filter and the expanded key, and keep the results themselves.
 */
#include "catalogue/place_rules.h"
#include <QCoreApplication>

#include <QRegularExpression>

namespace wavelorn::placeRules {

std::optional<PlaceTarget> openFor(const RadioStation &station)
{
    const QString cc = station.countrycode.trimmed().toUpper();
    // Only the length is tested here, after trimming: " de " becomes DE and passes.
    if (cc.size() != 2)
        return std::nullopt;
    static const QRegularExpression subdivision(QStringLiteral("^[A-Z]{2}-[A-Z0-9]{1,3}$"));
    const QString region = station.iso_3166_2.trimmed().toUpper();
    const bool validRegion = subdivision.match(region).hasMatch();
    const QString city = station.city.trimmed();

    // A city counts only beside a valid region code; without one the target falls back to the
    // country. The key holds the city in lower case, so "Berlin" and "BERLIN" lead to the same
    // place, while the title keeps the station's spelling.
    if (validRegion && !city.isEmpty()) {
        QStringList trail;
        if (!station.region.isEmpty())
            trail << station.region;
        trail << station.country;
        return PlaceTarget{PlaceRef(cc, region, city.toLower()), city, trail};
    }
    if (validRegion)
        return PlaceTarget{PlaceRef(cc, region), station.region.isEmpty() ? region : station.region, {station.country}};
    return PlaceTarget{PlaceRef(cc), station.country, {}};
}

QString joinTrail(const QStringList &trail)
{
    return trail.join(QStringLiteral(" \u203A "));
}

bool showsTree(const PlaceNode &node)
{
    return node.children.size() >= 2 || (node.children.size() == 1 && node.other > 0);
}

QString nodeName(const PlaceNode &node, const QString &title, const QString &cc)
{
    if (!node.name.isEmpty())
        return node.name;
    return title.isEmpty() ? cc : title;
}

QString childSubtitle(const PlaceChild &child)
{
    const QString type = child.typeText();
    if (type == QLatin1String("State") || type == QLatin1String("Province"))
        return {};
    return type;
}

PlaceRef childPlace(const PlaceRef &parent, const PlaceChild &child)
{
    if (child.code)
        return parent.child(*child.code);
    // The name stands in as the city key when the child carries neither a code nor a city.
    return parent.child(std::nullopt, child.city.value_or(child.name));
}

std::optional<QString> toggled(const std::optional<QString> &expanded, const QString &key)
{
    // An empty optional equals no key, not even "", so the first tap on a row expands it.
    if (expanded == key)
        return std::nullopt;
    return key;
}

QList<PlaceChild> filterChildren(const QList<PlaceChild> &children, const QString &filter)
{
    const QString needle = filter.trimmed().toLower();
    if (needle.isEmpty())
        return children;
    QList<PlaceChild> kept;
    for (const PlaceChild &child : children) {
        if (child.name.toLower().contains(needle))
            kept.append(child);
    }
    return kept;
}

bool showsOther(const PlaceNode &node, const QString &filter)
{
    // Trims as filterChildren does, so a filter of spaces counts as none in both.
    return node.other >= 1 && filter.trimmed().isEmpty();
}

QString otherHeading(const PlaceRef &place)
{
    return place.isRegion() ? QCoreApplication::translate("PlaceScreen", "Other")
                            : QCoreApplication::translate("PlaceScreen", "Other places");
}

PlaceRef otherPlace(const PlaceRef &place)
{
    // Inside a region the marker takes the city slot, giving (DE, DE-BE, -); at country level it
    // takes the region slot, giving (DE, -, none).
    if (place.isRegion())
        return place.child(std::nullopt, QString(PlaceRef::noRegion));
    return place.child(QString(PlaceRef::noRegion));
}

QString leafTitle(const PlaceRef &place, const QString &title)
{
    if (!title.isEmpty())
        return title;
    if (place.hasCity() && !place.cityText().isEmpty())
        return place.cityText();
    return place.cc();
}

} // namespace wavelorn::placeRules
