#pragma once

#include "core/deferred.h"
#include "core/errors.h"
#include "core/scheduler.h"

#include <QCoro/QCoroTask>

namespace wavelorn {

// Waits for a task at most `limit` on the scheduler, then raises TimeoutError(message). The task
// itself runs on; its late outcome is dropped.
template<typename T>
QCoro::Task<T> withTimeLimit(Scheduler &scheduler, Duration limit, QCoro::Task<T> task, QString message)
{
    Deferred<T> outcome;
    const Timer timer = Timer::singleShot(scheduler, limit, nullptr, [outcome, message]() mutable {
        outcome.reject(std::make_exception_ptr(TimeoutError(message)));
    });
    [](QCoro::Task<T> running, Deferred<T> result) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(running);
                result.resolve();
            } else {
                result.resolve(co_await std::move(running));
            }
        } catch (...) {
            result.reject(std::current_exception());
        }
    }(std::move(task), outcome);
    co_return co_await outcome;
}

} // namespace wavelorn
