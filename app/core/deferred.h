#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <coroutine>
#include <coroutine>
#endif
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace wavelorn {

// A result that arrives later and that any number of coroutines can co_await.
// Copies share one result. Waiters are resumed directly, in the order they started waiting,
// when the result is set; waiting on a settled Deferred does not suspend.
template<typename T>
class Deferred
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State
    {
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool settled() const { return value.has_value() || error; }
    };

public:
    Deferred() : m_state(std::make_shared<State>()) {}

    bool isSettled() const { return m_state->settled(); }
    bool hasError() const { return bool(m_state->error); }

    template<typename U = T>
        requires(!std::is_void_v<U>)
    void resolve(U value)
    {
        if (isSettled())
            return;
        m_state->value.emplace(std::move(value));
        wake();
    }

    template<typename U = T>
        requires std::is_void_v<U>
    void resolve()
    {
        if (isSettled())
            return;
        m_state->value.emplace();
        wake();
    }

    void reject(std::exception_ptr error)
    {
        if (isSettled())
            return;
        m_state->error = std::move(error);
        wake();
    }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->settled(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };

    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void wake()
    {
        // Keep the state alive while waiters run: one of them may drop the last other copy.
        auto keep = m_state;
        auto waiters = std::exchange(keep->waiters, {});
        for (auto handle : waiters)
            handle.resume();
    }

    std::shared_ptr<State> m_state;
};

} // namespace wavelorn
