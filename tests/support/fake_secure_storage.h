#pragma once

#include "core/deferred.h"
#include "core/errors.h"
#include "platform/secure_storage.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace wavelorn::testing {

// Secure storage in memory that records every call as "read key", "write key" or "remove key".
// Keys in failing make that call raise; with holdRemoves each remove waits until the test
// releases it, so a test can see whether the next call starts before the previous one ended.
class FakeSecureStorage final : public SecureStorage
{
public:
    QMap<QString, QString> values;
    QStringList calls;
    QSet<QString> failing;
    bool holdRemoves = false;
    QList<Deferred<void>> heldRemoves;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        record("read", key);
        if (values.contains(key))
            co_return values.value(key);
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        record("write", key);
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        record("remove", key);
        if (holdRemoves) {
            Deferred<void> release;
            heldRemoves.append(release);
            co_await release;
        }
        values.remove(key);
    }

    // Lets the oldest held remove finish.
    void releaseOne()
    {
        if (!heldRemoves.isEmpty())
            heldRemoves.takeFirst().resolve();
    }

private:
    void record(const char *operation, const QString &key)
    {
        calls.append(QLatin1String(operation) + QLatin1Char(' ') + key);
        if (failing.contains(key))
            throw AppError(QStringLiteral("keychain refused %1").arg(key));
    }
};

} // namespace wavelorn::testing
