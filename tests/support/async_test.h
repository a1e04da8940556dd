#pragma once

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>

namespace wavelorn::testing {

// How a task started by a test ended, for checks while the event loop or virtual time runs.
struct OutcomeBase
{
    bool done = false;
    std::exception_ptr error;

    QString errorMessage() const { return errorText(error); }
    template<typename E>
    bool failedWith() const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

template<typename T>
struct Outcome : OutcomeBase
{
    std::optional<T> value;
};

template<>
struct Outcome<void> : OutcomeBase
{
};

// Starts the task and records how it ends; the returned outcome fills in when it does.
template<typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<Outcome<T>> o) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await t;
            else
                o->value.emplace(co_await t);
        } catch (...) {
            o->error = std::current_exception();
        }
        o->done = true;
    }(std::move(task), outcome);
    return outcome;
}

// Runs the event loop until the task ends (at most timeoutMs) and gives its result or raises.
template<typename T>
T await(QCoro::Task<T> task, int timeoutMs = 20000)
{
    auto outcome = start(std::move(task));
    if (!QTest::qWaitFor([&]() { return outcome->done; }, timeoutMs))
        throw TimeoutError(QStringLiteral("the task did not finish in time"));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

} // namespace wavelorn::testing
