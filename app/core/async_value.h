/*
 * Holds the outcome of an asynchronous computation as one of three kinds. The factories set the
 * kind together with the member it needs, so a Data object has a value and an Error object has its
 * exception pointer. when() picks one handler by kind, and equality tells whether two outcomes
 * differ.
 */
#pragma once

#include "core/errors.h"

#include <exception>
#include <optional>

namespace wavelorn {

// The published value of a future provider: loading, data or error.
template<typename T>
class AsyncValue
{
public:
    enum class Kind { Loading, Data, Error };

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_kind = Kind::Data;
        v.m_value.emplace(std::move(value));
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v;
        v.m_kind = Kind::Error;
        v.m_error = std::move(error);
        return v;
    }

    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_kind == Kind::Loading; }
    bool hasValue() const { return m_kind == Kind::Data; }
    bool hasError() const { return m_kind == Kind::Error; }

    // The value, or nothing while loading or after an error.
    const T *valueOrNull() const { return m_value ? &*m_value : nullptr; }
    std::optional<T> value() const { return m_value; }
    std::exception_ptr errorPtr() const { return m_error; }
    QString errorMessage() const { return errorText(m_error); }

    // Calls exactly one handler. The return type is deduced, so all three handlers must return the
    // same type.
    template<typename OnData, typename OnLoading, typename OnError>
    auto when(OnData &&onData, OnLoading &&onLoading, OnError &&onError) const
    {
        switch (m_kind) {
        case Kind::Data:
            return onData(*m_value);
        case Kind::Error:
            return onError(m_error);
        case Kind::Loading:
            break;
        }
        return onLoading();
    }

    friend bool operator==(const AsyncValue &a, const AsyncValue &b)
    {
        if (a.m_kind != b.m_kind)
            return false;
        // Exception pointers are equal only when they refer to the same exception object; two
        // errors with equal messages still differ.
        if (a.m_kind == Kind::Error)
            return a.m_error == b.m_error;
        if (a.m_kind == Kind::Data) {
            // Values of a type without == cannot be compared, so two data results count as
            // different and no change is missed.
            if constexpr (requires(const T &x, const T &y) { bool(x == y); })
                return *a.m_value == *b.m_value;
            else
                return false;
        }
        return true;
    }

private:
    Kind m_kind = Kind::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

} // namespace wavelorn
