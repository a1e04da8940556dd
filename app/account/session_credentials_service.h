#pragma once

#include "core/clock.h"
#include "platform/secure_storage.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace wavelorn {

// Keeps the refresh token in secure storage and wipes every credential key at sign-out. Failures
// of the secure storage reach the caller; the token itself never appears in an error or a log.
class SessionCredentialsService
{
    Q_DECLARE_TR_FUNCTIONS(SessionCredentialsService)

public:
    static const QString kRefreshTokenKey;
    // Deleted at sign-out in this order.
    static const QStringList &credentialKeys();

    SessionCredentialsService(std::shared_ptr<SecureStorage> secureStorage, std::shared_ptr<const Clock> clock);

    // Stores {"refreshToken": token, "storedAt": ms since the epoch now}.
    QCoro::Task<> storeRefreshToken(QString token) const;
    // None when nothing is stored; a stored value without a "refreshToken" text raises FormatError.
    QCoro::Task<std::optional<QString>> loadRefreshToken() const;
    // Deletes every credential key one after the other, each awaited; written or not.
    QCoro::Task<> clearAll() const;

private:
    SecureStorage &storage() const;

    std::shared_ptr<SecureStorage> m_secureStorage;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace wavelorn
