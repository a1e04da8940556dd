#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace wavelorn {

class Registry;
class Ref;
class ElementBase;

enum class Lifetime { KeepAlive, AutoDispose };

// A provider is a description: name, lifetime and how to build its value. Its identity (its
// address) is the key of its value in each registry.
class ProviderBase
{
public:
    ProviderBase(QString name, Lifetime lifetime) : m_name(std::move(name)), m_lifetime(lifetime) {}
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;
    virtual ~ProviderBase() = default;

    const QString &name() const { return m_name; }
    bool isAutoDispose() const { return m_lifetime == Lifetime::AutoDispose; }
    virtual std::unique_ptr<ElementBase> createElement(Registry &registry) const = 0;

private:
    QString m_name;
    Lifetime m_lifetime;
};

// Replaces how one provider is built, for one registry (tests).
struct Override
{
    const ProviderBase *provider = nullptr;
    std::function<std::unique_ptr<ElementBase>(Registry &)> create;
};

// Closes a listener when it goes out of scope.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> close) : m_close(std::move(close)) {}
    Subscription(Subscription &&other) noexcept : m_close(std::exchange(other.m_close, nullptr)) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            close();
            m_close = std::exchange(other.m_close, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { close(); }

    void close()
    {
        if (auto fn = std::exchange(m_close, nullptr))
            fn();
    }

private:
    std::function<void()> m_close;
};

// The live value of one provider in one registry, with its dependency edges. Elements live as
// long as their registry; dropping a value only empties the element.
class ElementBase
{
public:
    ElementBase(Registry &registry, const ProviderBase &provider) : m_registry(registry), m_provider(provider) {}
    virtual ~ElementBase() = default;
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    const ProviderBase &provider() const { return m_provider; }
    Registry &registry() const { return m_registry; }
    bool isBuilt() const { return m_built; }
    bool isActive() const { return m_listenerCount > 0 || !m_dependents.empty(); }

    void ensureBuilt();
    // A watched dependency changed, or the value was invalidated: dispose, then rebuild now when
    // someone listens, else drop the value until it is next used.
    void invalidate();
    void maybeAutoDispose();
    // Drops the value for good (registry teardown).
    void teardown();

    void addDependency(ElementBase *dependency, std::function<bool()> selectorChanged);
    void addOnDispose(std::function<void()> fn) { m_onDispose.push_back(std::move(fn)); }
    void addBuildSubscription(Subscription subscription) { m_buildSubscriptions.push_back(std::move(subscription)); }
    void listenerAdded() { ++m_listenerCount; }
    void listenerRemoved();

protected:
    virtual void buildValue(Ref &ref) = 0;
    // Releases what the value owns (a notifier, a pending computation); runs on every drop.
    virtual void disposeValue() {}
    virtual void clearValue() = 0;
    // Builds again and tells listeners and dependents when the value differs.
    virtual void rebuild() = 0;

    void performBuild();
    void notifyDependents();

private:
    struct Edge
    {
        bool whole = false;
        std::vector<std::function<bool()>> selectors;
    };
    void runDispose();
    std::set<ElementBase *> detachDependencies();

    Registry &m_registry;
    const ProviderBase &m_provider;
    std::map<ElementBase *, Edge> m_dependents;
    std::set<ElementBase *> m_dependencies;
    std::vector<std::function<void()>> m_onDispose;
    std::vector<Subscription> m_buildSubscriptions;
    int m_listenerCount = 0;
    bool m_built = false;
    bool m_building = false;
};

template<typename V>
bool registryValuesEqual(const V &a, const V &b)
{
    if constexpr (requires(const V &x, const V &y) { bool(x == y); })
        return a == b;
    else
        return false;
}

// An element whose published value is a V; listeners receive the previous and next value.
template<typename V>
class Element : public ElementBase
{
public:
    using ElementBase::ElementBase;
    using Listener = std::function<void(const std::optional<V> &previous, const V &next)>;

    const V &value()
    {
        ensureBuilt();
        return *m_value;
    }
    const std::optional<V> &current() const { return m_value; }

    quint64 addListener(Listener listener)
    {
        const quint64 id = m_nextListenerId++;
        m_listeners.emplace(id, std::move(listener));
        listenerAdded();
        return id;
    }
    // Calls one listener with the current value and no previous one.
    void fireListener(quint64 id)
    {
        auto it = m_listeners.find(id);
        if (it == m_listeners.end() || !m_value)
            return;
        Listener listener = it->second;
        listener(std::nullopt, *m_value);
    }
    void removeListener(quint64 id)
    {
        if (m_listeners.erase(id))
            listenerRemoved();
    }

protected:
    // Sets a new value after the first build and tells everyone when it differs.
    void publish(V next)
    {
        std::optional<V> previous = std::move(m_value);
        m_value.emplace(std::move(next));
        if (previous && registryValuesEqual(*previous, *m_value))
            return;
        notify(previous);
    }

    void rebuild() override
    {
        std::optional<V> previous = std::move(m_value);
        m_value.reset();
        performBuild();
        if (previous && m_value && registryValuesEqual(*previous, *m_value))
            return;
        notify(previous);
    }

    void clearValue() override { m_value.reset(); }

    void notify(const std::optional<V> &previous)
    {
        std::vector<quint64> ids;
        ids.reserve(m_listeners.size());
        for (const auto &item : m_listeners)
            ids.push_back(item.first);
        for (quint64 id : ids) {
            auto it = m_listeners.find(id);
            if (it == m_listeners.end() || !m_value)
                continue;
            Listener listener = it->second; // a listener may close itself
            listener(previous, *m_value);
        }
        notifyDependents();
    }

    std::optional<V> m_value;

private:
    std::map<quint64, Listener> m_listeners;
    quint64 m_nextListenerId = 1;
};

} // namespace wavelorn
