#pragma once

#include "core/async_value.h"
#include "core/deferred.h"
#include "core/generation.h"
#include "core/notifier.h"
#include "core/registry_element.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <unordered_map>

namespace wavelorn {

template<typename T> class Provider;
template<typename T> class StateProvider;
template<typename N> class NotifierProvider;
template<typename T> class FutureProvider;

// Handed to a provider's build: reads other providers, tracks what the build watches, and
// registers clean-up. A future provider's build may keep using it after its waits.
class Ref
{
public:
    explicit Ref(ElementBase &self) : m_self(&self) {}

    // The value of another provider; this provider is rebuilt when that value changes.
    template<typename P>
    auto watch(const P &provider) -> typename P::Value;
    // One derived part of another provider's value; rebuilt only when that part changes.
    template<typename P, typename Selector>
    auto select(const P &provider, Selector selector) -> std::invoke_result_t<Selector, const typename P::Value &>;
    // The current value once, without a dependency.
    template<typename P>
    auto read(const P &provider);
    // Calls back with the previous and next value until this provider's value is dropped.
    template<typename P>
    void listen(const P &provider,
                std::function<void(const std::optional<typename P::Value> &, const typename P::Value &)> listener);

    void onDispose(std::function<void()> fn) { m_self->addOnDispose(std::move(fn)); }
    void invalidateSelf() { m_self->invalidate(); }
    Registry &registry() const { return m_self->registry(); }

private:
    ElementBase *m_self;
};

// Holds the live value of every provider for one process (one per test). Not thread-safe: it
// lives on the UI thread's event loop like everything of the app.
class Registry
{
public:
    explicit Registry(std::vector<Override> overrides = {});
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    template<typename P>
    typename P::ElementType &element(const P &provider)
    {
        return static_cast<typename P::ElementType &>(elementBase(provider));
    }
    ElementBase &elementBase(const ProviderBase &provider);

    template<typename P>
    typename P::Value read(const P &provider)
    {
        auto &el = element(provider);
        typename P::Value value = el.value();
        scheduleDisposeCheck(el);
        return value;
    }
    // The controller of a state provider or the notifier of a notifier provider.
    template<typename Handle>
    auto read(const Handle &handle) -> decltype(handle.provider->controllerIn(std::declval<Registry &>()))
    {
        return handle.provider->controllerIn(*this);
    }

    template<typename P>
    Subscription listen(const P &provider,
                        std::function<void(const std::optional<typename P::Value> &, const typename P::Value &)> listener,
                        bool fireImmediately = false)
    {
        auto &el = element(provider);
        el.ensureBuilt();
        const quint64 id = el.addListener(std::move(listener));
        if (fireImmediately)
            el.fireListener(id);
        auto *elp = &el;
        return Subscription([alive = m_alive.watch(), elp, id]() {
            if (AliveFlag::alive(alive))
                elp->removeListener(id);
        });
    }

    // Listens to one derived part; the callback runs only when that part changes.
    template<typename P, typename Selector>
    Subscription listenSelect(const P &provider, Selector selector,
                              std::function<void(const std::optional<std::invoke_result_t<Selector, const typename P::Value &>> &,
                                                 const std::invoke_result_t<Selector, const typename P::Value &> &)>
                                  listener)
    {
        using R = std::invoke_result_t<Selector, const typename P::Value &>;
        auto last = std::make_shared<std::optional<R>>(selector(element(provider).value()));
        return listen(provider, [selector, last, listener](const std::optional<typename P::Value> &, const typename P::Value &next) {
            R now = selector(next);
            if (*last && registryValuesEqual(**last, now))
                return;
            std::optional<R> previous = std::exchange(*last, now);
            listener(previous, now);
        });
    }

    // Drops the value; it is rebuilt now if someone listens, else at its next use.
    void invalidate(const ProviderBase &provider);

    // Waits for the data of a future provider (raises its error).
    template<typename T>
    QCoro::Task<T> future(const FutureProvider<T> &provider)
    {
        auto &el = element(provider);
        return el.future();
    }

    AliveFlag::Watch aliveWatch() const { return m_alive.watch(); }

    // Keeps a disposed notifier until control returns to the event loop (it may be on the stack).
    void retire(QObject *object);

private:
    void scheduleDisposeCheck(ElementBase &element);

    std::unordered_map<const ProviderBase *, std::function<std::unique_ptr<ElementBase>(Registry &)>> m_overrides;
    std::unordered_map<const ProviderBase *, std::unique_ptr<ElementBase>> m_elements;
    std::vector<ElementBase *> m_creationOrder;
    std::vector<QPointer<QObject>> m_retired;
    QObject m_context;
    AliveFlag m_alive;
};

} // namespace wavelorn

#include "core/providers.h"
