/*
 * Makes the installation's id on first use, keeps it in the preferences, and pairs it with the
 * platform's name, which is asked for anew at each load and not stored.
 */
#include "account/device_identity.h"

#include "platform/platform_name.h"
#include "core/errors.h"

#include <QUuid>

namespace wavelorn {

const QString DeviceIdentityService::kDeviceIdKey = QStringLiteral("device_id");

QJsonObject DeviceIdentity::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

DeviceIdentity DeviceIdentity::fromJson(const QJsonObject &json)
{
    return DeviceIdentity{json.value(QLatin1String("id")).toString(), json.value(QLatin1String("name")).toString()};
}

DeviceIdentityService::DeviceIdentityService(std::shared_ptr<Preferences> preferences)
    : m_preferences(std::move(preferences))
{
}

DeviceIdentity DeviceIdentityService::load() const
{
    if (!m_preferences)
        throw AppError(QStringLiteral("No preferences store for the device id"));
    // A missing entry and a stored empty text are treated alike: both get a new id, written back
    // before it is returned so that the next load finds it.
    QString id = m_preferences->string(kDeviceIdKey).value_or(QString());
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_preferences->setValue(kDeviceIdKey, id);
    }
    return DeviceIdentity{id, thisDeviceName()};
}

} // namespace wavelorn
