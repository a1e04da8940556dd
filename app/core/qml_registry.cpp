/*
 * Carries a Registry pointer on a QQmlEngine as a dynamic property, so code holding only an engine
 * or a QML object can get back to it. When QML finishes an object, componentComplete looks the
 * registry up through that object's engine and hands it to bindTo.
 */
#include "core/qml_registry.h"

#include "core/logging.h"

#include <QQmlEngine>

namespace wavelorn {

namespace {
constexpr const char *registryProperty = "_wavelorn_registry";
}

void attachRegistry(QQmlEngine &engine, Registry &registry)
{
    engine.setProperty(registryProperty, QVariant::fromValue(static_cast<void *>(&registry)));
}

Registry *registryOf(const QJSEngine *engine)
{
    if (!engine)
        return nullptr;
    return static_cast<Registry *>(engine->property(registryProperty).value<void *>());
}

Registry *registryOf(const QObject *qmlObject)
{
    return registryOf(qmlEngine(qmlObject));
}

Registry &requireRegistry(const QJSEngine *engine)
{
    Registry *registry = registryOf(engine);
    if (!registry)
        qFatal("QML engine without a provider registry: call attachRegistry before loading QML");
    return *registry;
}

void RegistryBound::componentComplete()
{
    if (Registry *found = registryOf(this))
        bindTo(*found);
    else
        qCWarning(lcShell) << metaObject()->className() << "created outside an engine with a registry";
}

void RegistryBound::bindTo(Registry &registry)
{
    // The first registry wins: componentComplete after a manual bindTo does not run bind a second
    // time.
    if (m_registry)
        return;
    m_registry = &registry;
    bind(registry);
}

} // namespace wavelorn
