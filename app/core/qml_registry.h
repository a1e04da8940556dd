#pragma once

#include "core/registry.h"

#include <QObject>
#include <QQmlParserStatus>

class QQmlEngine;
class QJSEngine;

namespace wavelorn {

// Makes the registry reachable from the QML objects of this engine. Call before loading QML;
// the registry must outlive the engine's objects.
void attachRegistry(QQmlEngine &engine, Registry &registry);
Registry *registryOf(const QJSEngine *engine);
// The registry of the engine that created this QML object; null outside such an engine.
Registry *registryOf(const QObject *qmlObject);
// Like registryOf, but a missing registry is a programming error: it aborts with a message.
Registry &requireRegistry(const QJSEngine *engine);

// Base of the C++ objects that screens declare (view models): bound to the registry once QML
// has set their properties. Subclasses subscribe in bind() and keep the subscriptions as members.
class RegistryBound : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    using QObject::QObject;

    void classBegin() override {}
    void componentComplete() override;
    // For objects made outside QML (tests, C++ owners).
    void bindTo(Registry &registry);

protected:
    virtual void bind(Registry &registry) = 0;
    Registry *registry() const { return m_registry; }
    bool isBound() const { return m_registry != nullptr; }

private:
    Registry *m_registry = nullptr;
};

} // namespace wavelorn
