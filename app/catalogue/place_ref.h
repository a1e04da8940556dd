#pragma once

#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>
#include <utility>

namespace wavelorn {

// A place of the catalogue's tree: a country, a region of it (or "-" for no known region), or a
// city. The key of the place providers.
class PlaceRef
{
    Q_GADGET
    Q_PROPERTY(QString cc READ cc CONSTANT)
    Q_PROPERTY(QString region READ regionText CONSTANT)
    Q_PROPERTY(bool hasRegion READ hasRegion CONSTANT)
    Q_PROPERTY(QString city READ cityText CONSTANT)
    Q_PROPERTY(bool hasCity READ hasCity CONSTANT)
    Q_PROPERTY(bool isRegion READ isRegion CONSTANT)
    Q_PROPERTY(bool canDrill READ canDrill CONSTANT)

public:
    // Marks a city whose region is unknown.
    static constexpr QLatin1String noRegion{"-"};

    PlaceRef() = default;
    explicit PlaceRef(QString cc, std::optional<QString> region = std::nullopt, std::optional<QString> city = std::nullopt)
        : m_cc(std::move(cc)), m_region(std::move(region)), m_city(std::move(city))
    {
    }

    const QString &cc() const { return m_cc; }
    const std::optional<QString> &region() const { return m_region; }
    const std::optional<QString> &city() const { return m_city; }
    bool hasRegion() const { return m_region.has_value(); }
    bool hasCity() const { return m_city.has_value(); }
    QString regionText() const { return m_region.value_or(QString()); }
    QString cityText() const { return m_city.value_or(QString()); }

    // A real region (not "-") and not a city inside it.
    bool isRegion() const { return m_region && *m_region != noRegion && !m_city; }
    // Countries and regions have children; a city does not.
    bool canDrill() const { return (!m_region && !m_city) || isRegion(); }

    // Same country; the given region or else this one's; the given city (none when not given).
    PlaceRef child(std::optional<QString> region = std::nullopt, std::optional<QString> city = std::nullopt) const;

    // The query of station lists of this place, in this order: cc, region, city.
    QList<std::pair<QString, QString>> queryParams() const;

    // "PlaceRef(DE, DE-BE, null)"
    QString toString() const;

    // A place from a route such as "/browse/de/de-be/Berlin"; none when the route is not one.
    static std::optional<PlaceRef> fromRoute(const QString &routeName);

    friend bool operator==(const PlaceRef &, const PlaceRef &) = default;
    // Orders places as keys of a family.
    friend bool operator<(const PlaceRef &a, const PlaceRef &b)
    {
        return std::tie(a.m_cc, a.m_region, a.m_city) < std::tie(b.m_cc, b.m_region, b.m_city);
    }

private:
    QString m_cc;
    std::optional<QString> m_region;
    std::optional<QString> m_city;
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::PlaceRef)
