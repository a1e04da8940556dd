#pragma once

#include "platform/preferences.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

namespace wavelorn {

// This installation as the service's device list knows it.
class DeviceIdentity
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
public:
    QString id;   // a version-4 UUID, 36 characters
    QString name; // the running platform's name

    QJsonObject toJson() const;
    static DeviceIdentity fromJson(const QJsonObject &json);

    friend bool operator==(const DeviceIdentity &, const DeviceIdentity &) = default;
};

// Gives this installation a device id that is made once and then kept in the preferences: it
// survives restarts and sign-outs, and only removing the preferences makes a new one.
class DeviceIdentityService
{
public:
    static const QString kDeviceIdKey;

    explicit DeviceIdentityService(std::shared_ptr<Preferences> preferences);

    // Raises when there is no preferences store: an id that changes every run would make every
    // start look like a new device.
    DeviceIdentity load() const;

private:
    std::shared_ptr<Preferences> m_preferences;
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::DeviceIdentity)
