/*
 * Separates the description of a value from the value itself. A provider holds a name, a lifetime
 * and a builder; createElement() makes the element that holds the value within one registry. An
 * element's buildValue() runs the builder with a Ref, and later changes go out through publish().
 * Ref's templates, defined at the end, link the element being built to the ones it uses. Elements
 * and overrides refer back to their provider by address, so a provider must outlive them.
 */
#pragma once

// The provider kinds: plain, state, notifier and future, each keep-alive or auto-dispose, and
// families of them keyed by value. Included by registry.h.

#include "core/registry.h"

#include <QLoggingCategory>

#include <map>
#include <type_traits>

namespace wavelorn {

// ---- plain --------------------------------------------------------------------------------

template<typename T>
class ValueElement final : public Element<T>
{
public:
    using Builder = std::function<T(Ref &)>;
    ValueElement(Registry &r, const ProviderBase &p, Builder builder) : Element<T>(r, p), m_builder(std::move(builder)) {}

protected:
    // Replaces whatever value an earlier build left.
    void buildValue(Ref &ref) override { this->m_value.emplace(m_builder(ref)); }

private:
    Builder m_builder;
};

// A value computed from other providers (a service client, a derived value).
template<typename T>
class Provider final : public ProviderBase
{
public:
    using Value = T;
    using ElementType = Element<T>;
    using Builder = std::function<T(Ref &)>;

    Provider(QString name, Builder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime), m_builder(std::move(builder))
    {
    }
    std::unique_ptr<ElementBase> createElement(Registry &r) const override
    {
        return std::make_unique<ValueElement<T>>(r, *this, m_builder);
    }
    // The override is keyed by this provider's address and changes only the builder, so code that
    // watches the provider needs no change. The closure keeps the bare pointer.
    Override overrideWith(Builder builder) const
    {
        return {this, [this, builder](Registry &r) { return std::make_unique<ValueElement<T>>(r, *this, builder); }};
    }
    // The closure owns the value and hands out a copy on each build.
    Override overrideWithValue(T value) const
    {
        return overrideWith([value](Ref &) { return value; });
    }

private:
    Builder m_builder;
};

// ---- state --------------------------------------------------------------------------------

template<typename T>
class StateElement;

// Sets the value of a state provider from outside.
template<typename T>
class StateController
{
public:
    // Keeps a bare reference, so a controller is usable only as long as its element lives.
    explicit StateController(StateElement<T> &element) : m_element(element) {}
    const T &state() const { return m_element.value(); }
    void setState(T value) { m_element.set(std::move(value)); }
    // The function gets the current value and returns the next one; it does not change the value
    // in place.
    template<typename F>
    void update(F &&fn)
    {
        setState(fn(state()));
    }

private:
    StateElement<T> &m_element;
};

template<typename T>
class StateElement final : public Element<T>
{
public:
    using Builder = std::function<T(Ref &)>;
    StateElement(Registry &r, const ProviderBase &p, Builder builder)
        : Element<T>(r, p), m_builder(std::move(builder)), m_controller(*this)
    {
    }
    // The build comes first: if it ran after the value was set, buildValue() would put the initial
    // value over the new one.
    void set(T value)
    {
        this->ensureBuilt();
        this->publish(std::move(value));
    }
    StateController<T> &controller()
    {
        this->ensureBuilt();
        return m_controller;
    }

protected:
    void buildValue(Ref &ref) override { this->m_value.emplace(m_builder(ref)); }

private:
    Builder m_builder;
    // Constructed from *this before the element is fully built, which works because the controller
    // only stores the reference.
    StateController<T> m_controller;
};

// One mutable value with a default.
template<typename T>
class StateProvider final : public ProviderBase
{
public:
    using Value = T;
    using ElementType = StateElement<T>;
    using Builder = std::function<T(Ref &)>;
    // Stands for the controller where the provider itself stands for the value. It holds a bare
    // pointer and owns nothing.
    struct Handle
    {
        const StateProvider *provider;
    };

    StateProvider(QString name, Builder initial, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime), m_builder(std::move(initial))
    {
    }
    std::unique_ptr<ElementBase> createElement(Registry &r) const override
    {
        return std::make_unique<StateElement<T>>(r, *this, m_builder);
    }
    Override overrideWithValue(T value) const
    {
        return {this, [this, value](Registry &r) {
                    return std::make_unique<StateElement<T>>(r, *this, [value](Ref &) { return value; });
                }};
    }
    Handle notifier() const { return {this}; }
    // Gives the controller of this provider's element in the given registry; another registry has
    // its own element and value.
    StateController<T> &controllerIn(Registry &r) const { return r.element(*this).controller(); }

private:
    Builder m_builder;
};

// ---- notifier -----------------------------------------------------------------------------

template<typename N>
class NotifierElement final : public Element<typename N::State>
{
public:
    using Builder = std::function<std::unique_ptr<N>(Ref &)>;
    NotifierElement(Registry &r, const ProviderBase &p, Builder builder)
        : Element<typename N::State>(r, p), m_builder(std::move(builder))
    {
    }
    // The destructor deletes the notifier directly, while disposeValue() hands it to the registry.
    ~NotifierElement() override { release(); }

    N *notifier()
    {
        this->ensureBuilt();
        return m_notifier;
    }

protected:
    void buildValue(Ref &ref) override
    {
        // Ownership moves from the unique_ptr to the raw m_notifier, which disposeValue() or
        // release() must later give up.
        std::unique_ptr<N> created = m_builder(ref);
        m_notifier = created.release();
        // The state is copied before the signal is connected, so changes made while the builder
        // ran are part of the first value and are not published separately.
        this->m_value.emplace(m_notifier->state());
        // The notifier is also the context object, so Qt drops the connection when the notifier is
        // destroyed.
        m_connection = QObject::connect(m_notifier, &NotifierBase::stateChanged, m_notifier, [this]() {
            if (m_notifier && m_notifier->mounted())
                this->publish(m_notifier->state());
        });
    }
    // The order matters. Disconnecting first keeps anything emitted during disposal from being
    // published, and clearing m_notifier before dispose() means a nested call finds nothing to
    // dispose of twice. The object then goes to the registry instead of being deleted here.
    void disposeValue() override
    {
        if (!m_notifier)
            return;
        QObject::disconnect(m_connection);
        N *old = std::exchange(m_notifier, nullptr);
        old->dispose();
        this->registry().retire(old);
    }

private:
    void release()
    {
        if (!m_notifier)
            return;
        QObject::disconnect(m_connection);
        m_notifier->dispose();
        delete std::exchange(m_notifier, nullptr);
    }

    Builder m_builder;
    N *m_notifier = nullptr;
    QMetaObject::Connection m_connection;
};

// Holds a controller object that publishes immutable states. Watching it gives the state;
// reading notifier() gives the controller.
template<typename N>
class NotifierProvider final : public ProviderBase
{
public:
    using Value = typename N::State;
    using ElementType = NotifierElement<N>;
    using Builder = std::function<std::unique_ptr<N>(Ref &)>;
    struct Handle
    {
        const NotifierProvider *provider;
    };

    NotifierProvider(QString name, Builder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime), m_builder(std::move(builder))
    {
    }
    std::unique_ptr<ElementBase> createElement(Registry &r) const override
    {
        return std::make_unique<NotifierElement<N>>(r, *this, m_builder);
    }
    Override overrideWith(Builder builder) const
    {
        return {this, [this, builder](Registry &r) { return std::make_unique<NotifierElement<N>>(r, *this, builder); }};
    }
    Handle notifier() const { return {this}; }
    N *controllerIn(Registry &r) const { return r.element(*this).notifier(); }

private:
    Builder m_builder;
};

// ---- future -------------------------------------------------------------------------------

template<typename T>
class FutureElement final : public Element<AsyncValue<T>>
{
public:
    using Builder = std::function<QCoro::Task<T>(Ref &)>;
    FutureElement(Registry &r, const ProviderBase &p, Builder builder)
        : Element<AsyncValue<T>>(r, p), m_builder(std::move(builder))
    {
    }

    // Gives the value or rethrows the error at once when the build has settled, and otherwise
    // waits for the result. The reference to the current value is not used after the wait, when it
    // may have changed.
    QCoro::Task<T> future()
    {
        const AsyncValue<T> &now = this->value();
        if (now.hasValue())
            co_return *now.valueOrNull();
        if (now.hasError())
            std::rethrow_exception(now.errorPtr());
        // The copy shares its result with m_pending, so this wait holds on to that result even if
        // the member is replaced later.
        Deferred<T> pending = m_pending;
        co_return co_await pending;
    }

protected:
    void buildValue(Ref &ref) override
    {
        // A build that never has to wait runs to its end inside the drive() call below and
        // publishes from there, so the loading value, the pending result and the generation must
        // all be in place first.
        this->m_value.emplace(AsyncValue<T>::loading());
        // An unsettled result is kept across a rebuild. If build 1 is still running when build 2
        // starts, those waiting since build 1 get the outcome of build 2.
        if (m_pending.isSettled())
            m_pending = Deferred<T>();
        const quint64 generation = ++m_generation;
        // The build may use its Ref after its waits: keep one alive for as long as it runs.
        auto keptRef = std::make_shared<Ref>(ref);
        drive(m_builder(*keptRef), keptRef, this, generation, this->registry().aliveWatch());
    }
    // Makes a build that is still running out of date, so drive() drops its outcome.
    void disposeValue() override { ++m_generation; }

private:
    // Waits for the build and publishes its outcome if it is still the current one. It is static
    // and takes the task and the Ref by value, so the coroutine frame keeps both alive through the
    // wait without relying on the element.
    static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<Ref>, FutureElement *self, quint64 generation,
                               AliveFlag::Watch alive)
    {
        std::optional<AsyncValue<T>> outcome;
        try {
            outcome = AsyncValue<T>::data(co_await task);
        } catch (...) {
            // Catches everything, including types not derived from std::exception, so that
            // future() can rethrow the original.
            outcome = AsyncValue<T>::error(std::current_exception());
        }
        // The registry watch must be tested first, because self may be read only while the
        // registry is alive. A build started as generation 1 stops here once a rebuild or disposal
        // has moved the counter to 2.
        if (!AliveFlag::alive(alive) || self->m_generation != generation)
            co_return;
        // The result is copied out before publishing, so nothing after publish() touches the
        // element. Publishing comes before settling, so a resumed waiter already finds the new
        // value in the element.
        Deferred<T> pending = self->m_pending;
        self->publish(*outcome);
        if (outcome->hasValue())
            pending.resolve(*outcome->valueOrNull());
        else
            pending.reject(outcome->errorPtr());
    }

    Builder m_builder;
    Deferred<T> m_pending;
    quint64 m_generation = 0;
};

// Runs an asynchronous computation and publishes loading, then data or error.
template<typename T>
class FutureProvider final : public ProviderBase
{
public:
    using Value = AsyncValue<T>;
    using ElementType = FutureElement<T>;
    using Builder = std::function<QCoro::Task<T>(Ref &)>;

    FutureProvider(QString name, Builder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime), m_builder(std::move(builder))
    {
    }
    std::unique_ptr<ElementBase> createElement(Registry &r) const override
    {
        return std::make_unique<FutureElement<T>>(r, *this, m_builder);
    }
    Override overrideWith(Builder builder) const
    {
        return {this, [this, builder](Registry &r) { return std::make_unique<FutureElement<T>>(r, *this, builder); }};
    }

private:
    Builder m_builder;
};

// ---- family -------------------------------------------------------------------------------

// Providers of kind P parameterised by a key: each key has its own provider, and so its own
// value in every registry. Keys need operator<.
template<typename P, typename Key>
class Family
{
    using Result = std::invoke_result_t<typename P::Builder, Ref &>;

public:
    using KeyedBuilder = std::function<Result(Ref &, const Key &)>;

    Family(QString name, KeyedBuilder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : m_name(std::move(name)), m_builder(std::move(builder)), m_lifetime(lifetime)
    {
    }

    // Creates the provider on the first call for a key and returns the same object afterwards: two
    // calls with key 7 share one provider, while key 8 gets another. An entry stays until the
    // family is destroyed, and the unique_ptr keeps its address fixed as the map grows.
    const P &operator()(const Key &key) const
    {
        auto it = m_instances.find(key);
        if (it == m_instances.end()) {
            // The closure copies the builder and the key, so it does not depend on the family or
            // on the caller's key. Providers of one family share the same name.
            auto provider = std::make_unique<P>(
                m_name, [builder = m_builder, key](Ref &ref) { return builder(ref, key); }, m_lifetime);
            it = m_instances.emplace(key, std::move(provider)).first;
        }
        return *it->second;
    }

private:
    QString m_name;
    KeyedBuilder m_builder;
    Lifetime m_lifetime;
    // Mutable because the const call operator fills it on demand. There is no lock around it, so
    // calls must not overlap across threads.
    mutable std::map<Key, std::unique_ptr<P>> m_instances;
};

// ---- Ref ----------------------------------------------------------------------------------

template<typename P>
auto Ref::watch(const P &provider) -> typename P::Value
{
    auto &el = registry().element(provider);
    el.ensureBuilt();
    // No change test is passed here, unlike in select(), which narrows the dependency to part of
    // the value.
    m_self->addDependency(&el, nullptr);
    return el.value();
}

template<typename P, typename Selector>
auto Ref::select(const P &provider, Selector selector) -> std::invoke_result_t<Selector, const typename P::Value &>
{
    using R = std::invoke_result_t<Selector, const typename P::Value &>;
    auto &el = registry().element(provider);
    // Remembers the last selected part. It is shared so that copies of the closure below compare
    // against the same value and update it together.
    auto last = std::make_shared<R>(selector(el.value()));
    auto *elp = &el;
    // Returns whether the selected part changed. If the selector takes a title out of a larger
    // state, a change elsewhere in that state gives an equal title and so false. An element with
    // no current value counts as changed.
    m_self->addDependency(&el, [elp, selector, last]() {
        if (!elp->current())
            return true;
        R now = selector(*elp->current());
        if (registryValuesEqual(now, *last))
            return false;
        *last = std::move(now);
        return true;
    });
    return *last;
}

// Takes the value without adding a dependency, unlike watch().
template<typename P>
auto Ref::read(const P &provider)
{
    return registry().read(provider);
}

// Hands the subscription to the element being built, so the caller has nothing to keep. The
// listener gets the previous value, which may be absent, and the new one.
template<typename P>
void Ref::listen(const P &provider,
                 std::function<void(const std::optional<typename P::Value> &, const typename P::Value &)> listener)
{
    m_self->addBuildSubscription(registry().listen(provider, std::move(listener)));
}

} // namespace wavelorn
