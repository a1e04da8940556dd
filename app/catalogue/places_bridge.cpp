/*
 * Hands placeRules::openFor to QML as a property map, turning a missing target into an empty map
 * the caller can test.
 */
#include "catalogue/places_bridge.h"

#include "catalogue/place_rules.h"

namespace wavelorn {

QVariantMap PlacesBridge::openFor(const RadioStation &station)
{
    const auto target = placeRules::openFor(station);
    if (!target)
        return {};
    return {{QStringLiteral("place"), QVariant::fromValue(target->place)},
            {QStringLiteral("title"), target->title},
            {QStringLiteral("trail"), target->trail}};
}

} // namespace wavelorn
