#pragma once

#include "platform/secure_storage.h"

#include <QHash>
#include <QStringList>

namespace wavelorn::testing {

// The keychain stands in as a map: no keyring answers in a headless test run.
class MemorySecureStorage : public SecureStorage
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        removed << key;
        values.remove(key);
        co_return;
    }

    QHash<QString, QString> values;
    QStringList removed;
};

} // namespace wavelorn::testing
