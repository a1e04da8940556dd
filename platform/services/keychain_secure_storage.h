#pragma once

#include "core/scheduler.h"
#include "platform/secure_storage.h"

#include <QHash>

namespace wavelorn {

// Secrets in the desktop keyring (Secret Service through qtkeychain). A keyring that fails or
// does not answer within the time limit switches this run to memory only: secrets are then
// kept in this process and never written to a file in clear.
class KeychainSecureStorage final : public SecureStorage
{
public:
    KeychainSecureStorage(Scheduler &scheduler, QString service, Duration timeLimit = 3s);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    bool isMemoryOnly() const { return m_memoryOnly; }

private:
    void fallBackToMemory(const QString &why);

    Scheduler &m_scheduler;
    QString m_service;
    Duration m_timeLimit;
    bool m_memoryOnly = false;
    QHash<QString, QString> m_memory;
};

} // namespace wavelorn
