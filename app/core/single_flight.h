#pragma once

#include "core/deferred.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace wavelorn {

// Runs at most one operation at a time: callers that arrive while one is pending wait for the
// same outcome (value or error) instead of starting another. The next call after it ends starts
// a fresh one.
template<typename T>
class SingleFlight
{
public:
    bool isPending() const { return m_slot->has_value(); }

    QCoro::Task<T> run(std::function<QCoro::Task<T>()> start)
    {
        // Copy before starting: the slot is cleared when the flight lands, possibly at once.
        Deferred<T> pending;
        if (m_slot->has_value()) {
            pending = **m_slot;
        } else {
            *m_slot = pending;
            std::optional<QCoro::Task<T>> task;
            try {
                task.emplace(start());
            } catch (...) {
                m_slot->reset();
                pending.reject(std::current_exception());
            }
            if (task)
                drive(std::move(*task), m_slot, pending);
        }
        co_return co_await pending;
    }

private:
    using Slot = std::shared_ptr<std::optional<Deferred<T>>>;

    static QCoro::Task<> drive(QCoro::Task<T> task, Slot slot, Deferred<T> outcome)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                slot->reset();
                outcome.resolve();
            } else {
                T value = co_await task;
                slot->reset();
                outcome.resolve(std::move(value));
            }
        } catch (...) {
            slot->reset();
            outcome.reject(std::current_exception());
        }
    }

    Slot m_slot = std::make_shared<std::optional<Deferred<T>>>();
};

} // namespace wavelorn
