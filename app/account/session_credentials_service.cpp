/*
 * Wraps the refresh token in a small JSON record under one secure storage key, reads it back, and
 * deletes the whole set of credential keys on request. The operations are coroutines that take the
 * storage from storage(), which raises when there is none.
 */
#include "account/session_credentials_service.h"

#include "account/account_logging.h"
#include "core/errors.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace wavelorn {

const QString SessionCredentialsService::kRefreshTokenKey = QStringLiteral("vaultline-refresh-token");

const QStringList &SessionCredentialsService::credentialKeys()
{
    // Built on the first call with a copy of kRefreshTokenKey, so that constant must be
    // initialized by then: do not call this from another file's static initializer.
    static const QStringList keys{
        QStringLiteral("vaultline-passphrase"),
        kRefreshTokenKey,
        QStringLiteral("vaultline-device-key"),
        QStringLiteral("vaultline-device-wrapped-master"),
        QStringLiteral("vaultline-auth-in-progress"),
    };
    return keys;
}

SessionCredentialsService::SessionCredentialsService(std::shared_ptr<SecureStorage> secureStorage,
                                                     std::shared_ptr<const Clock> clock)
    : m_secureStorage(std::move(secureStorage)), m_clock(std::move(clock))
{
}

SecureStorage &SessionCredentialsService::storage() const
{
    if (!m_secureStorage)
        throw AppError(tr("Secure storage is not available"));
    return *m_secureStorage;
}

QCoro::Task<> SessionCredentialsService::storeRefreshToken(QString token) const
{
    SecureStorage &secure = storage();
    // The reference above owns nothing. This copy keeps the storage alive while the coroutine is
    // suspended, even if the service goes away; after the wait no member is used.
    const std::shared_ptr<SecureStorage> keep = m_secureStorage;
    const QJsonObject record{{QStringLiteral("refreshToken"), token},
                             {QStringLiteral("storedAt"), m_clock->nowMs()}};
    const QString json = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    co_await secure.write(kRefreshTokenKey, json);
}

QCoro::Task<std::optional<QString>> SessionCredentialsService::loadRefreshToken() const
{
    SecureStorage &secure = storage();
    const std::shared_ptr<SecureStorage> keep = m_secureStorage;
    const std::optional<QString> stored = co_await secure.read(kRefreshTokenKey);
    if (!stored)
        co_return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    // Text that does not parse, or a document such as [1], gives a null value here and fails the
    // test below, as does {"refreshToken": 5}. An empty text still counts as a token.
    const QJsonValue token =
        document.isObject() ? document.object().value(QLatin1String("refreshToken")) : QJsonValue();
    if (error.error == QJsonParseError::NoError && token.isString())
        co_return token.toString();
    // A damaged record is no credential: dropped, so the listener is simply signed out. The line
    // names what is wrong, never what was stored.
    qCWarning(lcAccount) << "the stored refresh token was unreadable and has been removed";
    // If the removal itself fails, its exception reaches the caller instead of an empty result.
    co_await secure.remove(kRefreshTokenKey);
    co_return std::nullopt;
}

QCoro::Task<> SessionCredentialsService::clearAll() const
{
    SecureStorage &secure = storage();
    const std::shared_ptr<SecureStorage> keep = m_secureStorage;
    const QStringList keys = credentialKeys();
    // The first failing removal ends the loop and is raised; a further call starts again from the
    // first key.
    for (const QString &key : keys)
        co_await secure.remove(key);
}

} // namespace wavelorn
