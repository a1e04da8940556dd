/*
 * Runs the life cycle of provider values: build on first use, rebuild or drop on invalidation,
 * clean up when nobody needs them. Elements keep edges both ways, so a change travels through
 * notifyDependents to invalidate on the dependents, while a dropped value lets go of its
 * dependencies, which may then drop theirs. The registry creates elements on demand and keeps them
 * until its destructor, which tears values down in reverse creation order.
 */
#include "core/registry.h"

#include "core/logging.h"

#include <stdexcept>

namespace wavelorn {

// ---- ElementBase --------------------------------------------------------------------------

void ElementBase::ensureBuilt()
{
    if (m_built)
        return;
    // If A's build reads B's value and B's build reads A's, the second ensureBuilt on A ends here
    // instead of recursing forever.
    if (m_building)
        throw std::logic_error("circular dependency on provider " + m_provider.name().toStdString());
    performBuild();
}

void ElementBase::performBuild()
{
    m_building = true;
    m_built = false;
    try {
        Ref ref(*this);
        buildValue(ref);
    } catch (...) {
        m_building = false;
        throw;
    }
    m_building = false;
    m_built = true;
}

void ElementBase::runDispose()
{
    // Lists are moved out before they run, so clean-up code that reaches this element again finds
    // them empty.
    auto subscriptions = std::exchange(m_buildSubscriptions, {});
    subscriptions.clear();
    auto callbacks = std::exchange(m_onDispose, {});
    for (auto &fn : callbacks)
        fn();
    disposeValue();
}

std::set<ElementBase *> ElementBase::detachDependencies()
{
    auto old = std::exchange(m_dependencies, {});
    for (auto *dependency : old)
        dependency->m_dependents.erase(this);
    return old;
}

void ElementBase::invalidate()
{
    if (!m_built || m_building)
        return;
    runDispose();
    // Detached before the rebuild, which collects its dependencies afresh. Their auto-dispose
    // check waits until the end: if the old set was {A, B} and the new build watches only B, then
    // only A is checked and B keeps its value.
    const auto oldDependencies = detachDependencies();
    if (isActive()) {
        m_built = false;
        try {
            rebuild();
        } catch (const std::exception &e) {
            // Readers get the error when they next read; dependents learn of it now.
            qCWarning(lcCore) << "rebuilding" << m_provider.name() << "failed:" << e.what();
            // With m_built false, the next ensureBuilt tries the build again.
            clearValue();
            m_built = false;
            notifyDependents();
        }
    } else {
        clearValue();
        m_built = false;
    }
    for (auto *dependency : oldDependencies)
        if (!m_dependencies.count(dependency))
            dependency->maybeAutoDispose();
}

void ElementBase::maybeAutoDispose()
{
    if (!m_provider.isAutoDispose() || isActive() || !m_built || m_building)
        return;
    runDispose();
    const auto oldDependencies = detachDependencies();
    clearValue();
    m_built = false;
    // Dropping cascades: if A watched B and B watched C, dropping A can leave B idle, and dropping
    // B can then do the same to C.
    for (auto *dependency : oldDependencies)
        dependency->maybeAutoDispose();
}

void ElementBase::teardown()
{
    if (!m_built)
        return;
    runDispose();
    detachDependencies();
    clearValue();
    m_built = false;
}

void ElementBase::addDependency(ElementBase *dependency, std::function<bool()> selectorChanged)
{
    m_dependencies.insert(dependency);
    // One edge can hold a whole watch and several selectors; the whole watch makes every
    // notification count as a change.
    auto &edge = dependency->m_dependents[this];
    if (selectorChanged)
        edge.selectors.push_back(std::move(selectorChanged));
    else
        edge.whole = true;
}

void ElementBase::listenerRemoved()
{
    --m_listenerCount;
    maybeAutoDispose();
}

void ElementBase::notifyDependents()
{
    // Walks a copy of the keys, because invalidate removes and re-adds edges in m_dependents; the
    // lookup below skips a dependent whose edge has gone meanwhile.
    std::vector<ElementBase *> targets;
    targets.reserve(m_dependents.size());
    for (const auto &item : m_dependents)
        targets.push_back(item.first);
    for (auto *dependent : targets) {
        auto it = m_dependents.find(dependent);
        if (it == m_dependents.end())
            continue;
        bool changed = it->second.whole;
        for (auto &selectorChanged : it->second.selectors)
            changed = selectorChanged() || changed; // every selector updates its last value
        if (changed)
            dependent->invalidate();
    }
}

// ---- Registry -----------------------------------------------------------------------------

Registry::Registry(std::vector<Override> overrides)
{
    for (auto &item : overrides)
        m_overrides[item.provider] = std::move(item.create);
}

Registry::~Registry()
{
    // Comes first so that a Subscription closed during or after teardown no longer touches its
    // element.
    m_alive.kill();
    // Dependants were created after what they depend on: drop them first.
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it)
        (*it)->teardown();
    m_elements.clear();
    // The pointer is null where the deferred deletion has already run, so nothing is deleted
    // twice.
    for (auto &object : m_retired)
        delete object.data();
}

ElementBase &Registry::elementBase(const ProviderBase &provider)
{
    auto it = m_elements.find(&provider);
    if (it != m_elements.end())
        return *it->second;
    auto overridden = m_overrides.find(&provider);
    std::unique_ptr<ElementBase> created =
        overridden != m_overrides.end() ? overridden->second(*this) : provider.createElement(*this);
    ElementBase &ref = *created;
    m_elements.emplace(&provider, std::move(created));
    m_creationOrder.push_back(&ref);
    return ref;
}

void Registry::invalidate(const ProviderBase &provider)
{
    auto it = m_elements.find(&provider);
    if (it != m_elements.end())
        it->second->invalidate();
}

void Registry::retire(QObject *object)
{
    std::erase_if(m_retired, [](const QPointer<QObject> &p) { return p.isNull(); });
    m_retired.emplace_back(object);
    object->deleteLater();
}

void Registry::scheduleDisposeCheck(ElementBase &element)
{
    if (!element.provider().isAutoDispose() || element.isActive())
        return;
    // Queued, so a value that was only read stays until the event loop runs again; by then someone
    // may have started to watch it, and maybeAutoDispose checks that anew.
    QMetaObject::invokeMethod(
        &m_context,
        [alive = m_alive.watch(), el = &element]() {
            if (AliveFlag::alive(alive))
                el->maybeAutoDispose();
        },
        Qt::QueuedConnection);
}

} // namespace wavelorn
