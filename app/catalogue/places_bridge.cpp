#include "catalogue/places_bridge.h"

#include "catalogue/place_rules.h"

namespace wavelorn {

PlacesBridge::PlacesBridge(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine) {}

PlacesBridge *PlacesBridge::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return new PlacesBridge(qmlEngine);
}

QVariantMap PlacesBridge::targetFor(const RadioStation &station)
{
    const auto target = placeRules::openFor(station);
    if (!target)
        return {};
    return {{QStringLiteral("place"), QVariant::fromValue(target->place)},
            {QStringLiteral("title"), target->title},
            {QStringLiteral("trail"), target->trail}};
}

bool PlacesBridge::openFor(const RadioStation &station)
{
    const QVariantMap properties = targetFor(station);
    if (properties.isEmpty() || !m_engine)
        return false;
    // The router belongs to the shell; reach it as the module's singleton, by name.
    const int routerType = qmlTypeId("Wavelorn.App", 1, 0, "Router");
    auto *router = routerType >= 0 ? m_engine->singletonInstance<QObject *>(routerType) : nullptr;
    if (!router)
        return false;
    return QMetaObject::invokeMethod(router, "push", Q_ARG(QString, QStringLiteral("PlaceScreen")),
                                     Q_ARG(QVariantMap, properties));
}

} // namespace wavelorn
