#pragma once

#include "core/deferred.h"
#include "core/errors.h"
#include "core/scheduler.h"
#include "cast/cast_format.h"
#include "koru.h"
#include "wakeup.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <memory>

namespace wavelorn {

// Waits for a speaker command at most `limit` on koru's time (the app's scheduler while speakers
// are in use), then raises TimeoutError. The
// command runs on after a timeout and its outcome is dropped. Its coroutine is released from
// the event loop, not from inside its own last step: koru's commands are chains of coroutines
// that end one inside another, and freeing the chain while it unwinds would free it twice.
template<typename T>
QCoro::Task<T> speakerCall(Duration limit, QCoro::Task<T> task)
{
    Deferred<T> outcome;
    // koru's timers outlive any scheduler: a command that ends after the app's scheduler went
    // away cancels nothing that is gone.
    const koru::Deadline deadline(limit, [outcome]() mutable {
        outcome.reject(std::make_exception_ptr(TimeoutError(QStringLiteral("the speaker did not answer in time"))));
    });
    auto running = std::make_shared<QCoro::Task<T>>(std::move(task));
    [](std::shared_ptr<QCoro::Task<T>> command, Deferred<T> result) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await *command;
                result.resolve();
            } else {
                result.resolve(co_await *command);
            }
        } catch (...) {
            result.reject(std::current_exception());
        }
        QTimer::singleShot(0, [command]() {});
    }(running, outcome);
    running.reset();
    co_return co_await outcome;
}

// The speaker's Seek, with the target written here: a QString handed to a coroutine by value
// and sent on (as Koru::seek does) is freed twice by this compiler (seen under AddressSanitizer).
inline QCoro::Task<> speakerSeek(koru::Koru &speaker, qint64 positionMs)
{
    koru::Arguments args;
    args.append({QStringLiteral("InstanceID"), QStringLiteral("0")});
    args.append({QStringLiteral("Unit"), QStringLiteral("REL_TIME")});
    args.append({QStringLiteral("Target"), cast::trackTime(Duration(positionMs))});
    const QString action = QStringLiteral("Seek");
    co_await speaker.avTransport().sendCommand(action, args);
}

} // namespace wavelorn
