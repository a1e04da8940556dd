#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace wavelorn {

// The system keychain. Without one, secrets live in memory for this run only; they are never
// written to a file in clear.
class SecureStorage
{
public:
    virtual ~SecureStorage() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace wavelorn
